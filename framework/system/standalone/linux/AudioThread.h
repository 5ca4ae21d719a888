#pragma once

#include <pthread.h>

#include <atomic>

namespace Vantor::System::Linux {

/// The I/O thread of an audio device. It starts with real-time priority where
/// the system grants it (plain priority otherwise) and in flush-to-zero mode;
/// its body loops while ShouldRun holds. Not copyable; Stop before the end.
class AudioThread {
 public:
  using Body = void (*)(void* user) noexcept;

  AudioThread() = default;
  AudioThread(const AudioThread&) = delete;
  AudioThread& operator=(const AudioThread&) = delete;
  ~AudioThread();

  /// False when the thread could not be made, or one is already running.
  bool Start(Body body, void* user) noexcept;
  /// Asks the body to end and waits for it: milliseconds, then at most
  /// waits polls that far apart, printing waitingText to the "System" log
  /// before each. False when the thread is still running afterwards; it is
  /// then left to end on its own.
  bool Stop(const char* waitingText, unsigned int waits, unsigned int milliseconds) noexcept;

  /// For the body: false once Stop has been called.
  bool ShouldRun() const noexcept { return mRun.load(std::memory_order_acquire); }
  /// The thread exists and has not ended.
  bool IsRunning() const noexcept { return mStarted && !mEnded.load(std::memory_order_acquire); }

 private:
  static void* Main(void* self) noexcept;
  /// Joins an ended thread; false while it still runs.
  bool Join() noexcept;

  Body mBody = nullptr;
  void* mUser = nullptr;
  pthread_t mThread{};
  bool mStarted = false;
  std::atomic<bool> mRun{false};
  std::atomic<bool> mEnded{false};
};

}  // namespace Vantor::System::Linux
