// How the system's errors of making a connection are told, on each system.
#pragma once

#include "link/net/tcp_socket.hpp"

namespace journex {

// The failure an error code of connect (errno, or a Winsock error) means.
ConnectFailure ConnectFailureOfError(int error);

// Of two addresses' failures, the one to report: a refusal says most
// (something is there), then no route, then no answer, then anything else.
inline ConnectFailure MoreTellingFailure(ConnectFailure a, ConnectFailure b) {
  auto rank = [](ConnectFailure f) {
    switch (f) {
      case ConnectFailure::kRefused:
        return 4;
      case ConnectFailure::kUnreachable:
        return 3;
      case ConnectFailure::kTimedOut:
        return 2;
      case ConnectFailure::kOther:
        return 1;
      default:
        return 0;
    }
  };
  return rank(b) > rank(a) ? b : a;
}

}  // namespace journex
