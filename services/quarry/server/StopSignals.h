#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace Quarry::Server {

/// SIGTERM and SIGINT as a call on a thread of its own, whenever they come:
/// one that comes before the call is wanted waits for it, so that no signal
/// is lost between a server's start and its listening.
///
///   StopSignals signals;           // before any other thread is made
///   ...                            // make the server; a signal now waits
///   signals.OnStop([&] { server.Close(); });
///   server.Run();
///   signals.EndOnStop();            // before the server goes
class StopSignals {
 public:
  /// Holds SIGTERM and SIGINT back from this thread and from every thread
  /// made after it, for the rest of the process.
  StopSignals();
  /// EndOnStop.
  ~StopSignals() { EndOnStop(); }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  /// Calls stop once, on a thread of its own, at the first signal (at once
  /// when one came already). Once at most.
  void OnStop(std::function<void()> stop);
  /// Ends the thread of OnStop: after this the call is not made, or made
  /// and returned.
  void EndOnStop();

 private:
  std::thread mWaiter;
  std::atomic<bool> mEnding{false};
};

}  // namespace Quarry::Server
