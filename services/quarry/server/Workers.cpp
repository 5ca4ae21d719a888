#include "services/quarry/server/Workers.h"

#include <thread>
#include <utility>

namespace Quarry::Server {

void Workers::enqueue(std::function<void()> job) {
  std::unique_lock<std::mutex> lock(mMutex);
  mJobs.push_back(std::move(job));
  if (mIdle >= mJobs.size() || mThreads >= mLimit) {
    lock.unlock();
    mWork.notify_one();
    return;
  }
  ++mThreads;
  ++mIdle;
  lock.unlock();
  // Detached: a thread that ends on its own has nobody to join it. shutdown
  // waits for the count of them instead, and no thread touches this object
  // after it has counted itself out.
  std::thread([this] { Serve(); }).detach();
}

void Workers::Serve() {
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    const bool given = mWork.wait_for(lock, kIdle, [this] { return !mJobs.empty() || mStopping; });
    if (mJobs.empty() && (mStopping || (!given && mThreads > kKept))) break;
    if (mJobs.empty()) continue;
    std::function<void()> job = std::move(mJobs.front());
    mJobs.pop_front();
    --mIdle;
    lock.unlock();
    job();
    job = nullptr;
    lock.lock();
    ++mIdle;
  }
  --mIdle;
  --mThreads;
  // Under the lock: shutdown cannot see the count at 0 and end the object
  // before this notification is done.
  mEnded.notify_all();
}

void Workers::shutdown() {
  std::unique_lock<std::mutex> lock(mMutex);
  mStopping = true;
  mWork.notify_all();
  mEnded.wait(lock, [this] { return mThreads == 0; });
}

}  // namespace Quarry::Server
