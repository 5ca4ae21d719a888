/*
 * Lends connections under one mutex, reusing a free one before counting a new one against the
 * limit; a Lent's destructor returns it through GiveBack.
 */
#include "services/quarry/server/StorePool.h"

#include <utility>

namespace Quarry::Server {

StorePool::Lent StorePool::Lend() {
  std::unique_lock<std::mutex> lock(mMutex);
  mFreed.wait(lock, [this] { return !mFree.empty() || mOpened < mLimit; });
  if (!mFree.empty()) {
    std::unique_ptr<Store> store = std::move(mFree.back());
    mFree.pop_back();
    return Lent(*this, std::move(store));
  }
  ++mOpened;
  lock.unlock();
  // Opened outside the lock: it may wait for the file.
  return Lent(*this, std::make_unique<Store>(mPath, mLogLimit));
}

void StorePool::GiveBack(std::unique_ptr<Store> store) {
  {
    const std::lock_guard<std::mutex> lock(mMutex);
    // A connection that never opened gives up its count, so a later Lend can try again.
    if (store && store->IsOpen())
      mFree.push_back(std::move(store));
    else
      --mOpened;
  }
  mFreed.notify_one();
}

}  // namespace Quarry::Server
