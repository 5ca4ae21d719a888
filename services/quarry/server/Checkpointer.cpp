/*
 * Runs a thread that opens its own Store and checkpoints it each period until the destructor wakes
 * and joins it.
 */
#include "services/quarry/server/Checkpointer.h"

#include "services/quarry/server/Store.h"

namespace Quarry::Server {

Checkpointer::Checkpointer(const std::string& path, std::size_t logLimit)
    : mThread([this, path, logLimit] { Run(path, logLimit); }) {}

Checkpointer::~Checkpointer() {
  {
    const std::lock_guard<std::mutex> lock(mMutex);
    mStopping = true;
  }
  mWake.notify_one();
  mThread.join();
}

void Checkpointer::Run(const std::string& path, std::size_t logLimit) {
  Store store(path, logLimit);
  std::unique_lock<std::mutex> lock(mMutex);
  // A timeout yields false and runs the body; mStopping yields true and ends the loop without
  // waiting out the period.
  while (!mWake.wait_for(lock, kPeriod, [this] { return mStopping; }))
    if (store.IsOpen()) store.Checkpoint();
}

}  // namespace Quarry::Server
