// A file of a lower floor that names a higher floor's header by a path
// relative to itself: the build must refuse it.
#include "../archive/sync_decision.hpp"
