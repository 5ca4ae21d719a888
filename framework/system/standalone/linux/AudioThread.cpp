#include "framework/system/standalone/linux/AudioThread.h"

#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"
#include "framework/system/Vec.h"
#include "framework/system/primitives/Thread.h"

#include <errno.h>
#include <sched.h>

namespace Vantor::System::Linux {

namespace {

/// Above ordinary real-time work, below the system's own interrupt threads.
constexpr int kRealTimePriority = 70;

bool CreateRealTime(pthread_t& thread, void* (*main)(void*), void* user) noexcept {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  sched_param parameters{};
  const int highest = sched_get_priority_max(SCHED_FIFO);
  parameters.sched_priority = kRealTimePriority < highest ? kRealTimePriority : highest;
  const bool created = pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED) == 0 &&
                       pthread_attr_setschedpolicy(&attributes, SCHED_FIFO) == 0 &&
                       pthread_attr_setschedparam(&attributes, &parameters) == 0 &&
                       pthread_create(&thread, &attributes, main, user) == 0;
  pthread_attr_destroy(&attributes);
  return created;
}

}  // namespace

AudioThread::~AudioThread() {
  // A thread that did not stop keeps its device alive, so only an ended one gets here.
  if (mStarted) pthread_join(mThread, nullptr);
}

bool AudioThread::Start(Body body, void* user) noexcept {
  if (mStarted) return false;
  mBody = body;
  mUser = user;
  mRun.store(true, std::memory_order_release);
  mEnded.store(false, std::memory_order_release);
  // Without the right to real-time scheduling the thread still runs, at normal priority.
  mStarted = CreateRealTime(mThread, Main, this) || pthread_create(&mThread, nullptr, Main, this) == 0;
  if (!mStarted) mRun.store(false, std::memory_order_release);
  return mStarted;
}

bool AudioThread::Stop(const char* waitingText, unsigned int waits, unsigned int milliseconds) noexcept {
  if (!mStarted) return true;
  mRun.store(false, std::memory_order_release);
  // A body ends within a period or so; look often at first, and only start
  // reporting once the first interval has passed.
  for (unsigned int quick = 0; quick < milliseconds; ++quick) {
    if (Join()) return true;
    SuspendThread(1);
  }
  for (unsigned int poll = 0; poll < waits; ++poll) {
    if (Join()) return true;
    Debug::Detail::Print(System::log, Debug::kLogTrace, waitingText);
    SuspendThread(milliseconds);
  }
  return Join();
}

bool AudioThread::Join() noexcept {
  if (pthread_tryjoin_np(mThread, nullptr) != 0) return false;
  mStarted = false;
  return true;
}

void* AudioThread::Main(void* self) noexcept {
  AudioThread& thread = *static_cast<AudioThread*>(self);
  Vec::InitThread();
  thread.mBody(thread.mUser);
  thread.mEnded.store(true, std::memory_order_release);
  return nullptr;
}

}  // namespace Vantor::System::Linux
