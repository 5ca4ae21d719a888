#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Quarry::Server {

/// Events that come too often to log one by one (connections cut, requests
/// refused), counted by what happened and logged as one line per kind each
/// interval, naming a few of the addresses they came from:
///
///     connections cut, too slow: 12 in 60 s, from 127.0.0.2 127.0.0.3 127.0.0.4
///
/// An interval without events logs nothing; what is counted when it ends is
/// logged then, over the part of the interval it had. Safe from every thread.
class LogSummary {
 public:
  using Seconds = std::chrono::seconds;

  /// The addresses a line names at most.
  static constexpr std::size_t kNamedAddresses = 3;

  explicit LogSummary(Seconds interval);
  ~LogSummary();
  LogSummary(const LogSummary&) = delete;
  LogSummary& operator=(const LogSummary&) = delete;

  /// One event of kind what (the start of its line) from address.
  void Count(std::string_view what, std::string_view address);

 private:
  struct Tally {
    std::size_t count = 0;
    std::vector<std::string> named;
  };

  void Watch();
  /// Logs the tallies and starts them over; the lock held.
  void Flush();

  const Seconds mInterval;
  /// When the interval being counted began.
  std::chrono::steady_clock::time_point mBegun = std::chrono::steady_clock::now();
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mEnding = false;
  std::map<std::string, Tally, std::less<>> mTallies;
  std::thread mWatcher;
};

}  // namespace Quarry::Server
