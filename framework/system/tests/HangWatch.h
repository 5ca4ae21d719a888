#pragma once

#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

// Present in sanitizer builds only, where it prints a symbolised stack.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace Vantor::System::Linux {

/// Prints the stack of the thread that made it when that thread is still
/// inside the watched scope after a time, so that a test the runner kills
/// for hanging leaves behind where it hung. It never ends the test.
class HangWatch {
 public:
  explicit HangWatch(std::chrono::seconds patience) : mWatched(pthread_self()) {
    struct sigaction action {};
    action.sa_handler = PrintStack;
    sigemptyset(&action.sa_mask);
    sigaction(kSignal, &action, nullptr);
    mThread = std::thread([this, patience] { Watch(patience); });
  }
  ~HangWatch() {
    {
      const std::lock_guard lock(mMutex);
      mDone = true;
    }
    mWake.notify_one();
    mThread.join();
  }
  HangWatch(const HangWatch&) = delete;
  HangWatch& operator=(const HangWatch&) = delete;

 private:
  static constexpr int kSignal = SIGURG;

  void Watch(std::chrono::seconds patience) {
    std::unique_lock lock(mMutex);
    if (mWake.wait_for(lock, patience, [this] { return mDone; })) return;
    static constexpr char kLine[] = "\nThe test still runs after its patience ran out; it is here:\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    pthread_kill(mWatched, kSignal);
  }

  static void PrintStack(int) {
    if (__sanitizer_print_stack_trace) {
      __sanitizer_print_stack_trace();
      return;
    }
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
  }

  pthread_t mWatched;
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mDone = false;
  std::thread mThread;
};

}  // namespace Vantor::System::Linux
