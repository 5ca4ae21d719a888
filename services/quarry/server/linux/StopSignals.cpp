/*
 * Turns SIGTERM and SIGINT into a call on an ordinary thread. The constructor blocks both in its
 * thread, and threads started afterwards inherit that mask, so it must run before they start;
 * OnStop then waits for a signal with sigwait.
 */
#include "services/quarry/server/StopSignals.h"

#include "services/quarry/server/Log.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace Quarry::Server {

namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

StopSignals::StopSignals() {
  const sigset_t set = StopSet();
  if (const int error = pthread_sigmask(SIG_BLOCK, &set, nullptr); error != 0)
    Log(std::string("cannot hold the stop signals back: ") + std::strerror(error), LogLevel::kError);
}

void StopSignals::EndOnStop() {
  if (!mWaiter.joinable()) return;
  // Set before the wake-up signal, so the waiter takes that signal without calling stop.
  mEnding = true;
  // Wakes the waiter when no signal came; one that has come and gone leaves it be.
  pthread_kill(mWaiter.native_handle(), SIGTERM);
  mWaiter.join();
}

void StopSignals::OnStop(std::function<void()> stop) {
  mWaiter = std::thread([this, stop = std::move(stop)] {
    const sigset_t set = StopSet();
    int signal = 0;
    if (sigwait(&set, &signal) == 0 && !mEnding) stop();
  });
}

}  // namespace Quarry::Server
