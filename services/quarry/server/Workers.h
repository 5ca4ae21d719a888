#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace Quarry::Server {

/// The threads that serve the connections, as many as there are
/// connections at once up to a limit: a new connection finds a thread of
/// its own however many others wait on slow clients, so a client is never
/// queued behind them while the limit is not reached. A thread past the
/// kKept first ends after kIdle without work. Made by the HTTP server for
/// its run, which ends with Shutdown.
class Workers final : public httplib::TaskQueue {
 public:
  /// The threads kept however long they wait.
  static constexpr std::size_t kKept = 8;
  static constexpr std::chrono::seconds kIdle{30};

  explicit Workers(std::size_t limit) : mLimit(limit) {}
  /// Shutdown first.
  ~Workers() override = default;

  /// Runs job on an idle thread, a new one when none is idle and the limit
  /// allows it; else it waits for the first thread that comes free.
  void enqueue(std::function<void()> job) override;
  /// Runs the jobs already given, then ends every thread and waits for them.
  void shutdown() override;

 private:
  void Serve();

  const std::size_t mLimit;
  std::mutex mMutex;
  std::condition_variable mWork;
  std::condition_variable mEnded;
  std::deque<std::function<void()>> mJobs;
  std::size_t mThreads = 0;
  std::size_t mIdle = 0;
  bool mStopping = false;
};

}  // namespace Quarry::Server
