// A point inside the safe writer for tests of an interrupted write. Nothing
// in the program sets it; it costs one test of a null pointer per file
// written.
#pragma once

#include <filesystem>

namespace journex::testing {

// Called by the safe writer once the temporary file is written and flushed
// to the disk, just before it replaces `target`. A test sets it in a child
// process and stops the process there.
inline void (*before_replacing_file)(const std::filesystem::path& target) = nullptr;

}  // namespace journex::testing
