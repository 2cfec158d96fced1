// Runs a host name look-up on a thread of its own, so that waiting for it
// keeps to a deadline and can be given up: a look-up that is given up
// finishes on its own and its result is dropped. Shared by both systems'
// sockets; `Lookup` is the system's getaddrinfo and freeaddrinfo, wrapped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "link/net/tcp_socket.hpp"

namespace journex::net_detail {

// What waiting for the look-up came to: its result, or why there is none.
template <typename Result>
struct Waited {
  std::optional<Result> result;
  ConnectFailure failure = ConnectFailure::kNone;  // kTimedOut or kCancelled without a result
};

template <typename Result>
Waited<Result> LookUpWithin(std::function<Result()> lookup,
                            std::chrono::steady_clock::time_point deadline,
                            const std::function<bool()>& cancelled) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Result> result;
  };
  auto shared = std::make_shared<Shared>();
  std::thread([shared, lookup = std::move(lookup)]() mutable {
    Result result = lookup();
    const std::lock_guard lock(shared->mutex);
    shared->result.emplace(std::move(result));
    shared->done.notify_all();
  }).detach();
  std::unique_lock lock(shared->mutex);
  for (;;) {
    if (shared->result)
      return {.result = std::move(shared->result), .failure = ConnectFailure::kNone};
    if (cancelled && cancelled())
      return {.result = std::nullopt, .failure = ConnectFailure::kCancelled};
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline)
      return {.result = std::nullopt, .failure = ConnectFailure::kUnknownHost};
    shared->done.wait_until(lock, std::min(deadline, now + kCancelCheckInterval));
  }
}

}  // namespace journex::net_detail
