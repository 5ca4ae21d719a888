#pragma once

#include "services/quarry/server/Store.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quarry::Server {

/// Connections to one store file, lent to the requests one at a time: the
/// requests served at once are many more than those that need the store at
/// the same moment, and each connection keeps its page cache and prepared
/// statements. Opened on first need, up to a limit; a request that finds
/// none free waits for one. Safe from every thread.
class StorePool {
 public:
  /// At most limit connections to the file at path, each starting the log over at logLimit (Store).
  StorePool(std::string path, std::size_t logLimit, std::size_t limit)
      : mPath(std::move(path)), mLogLimit(logLimit), mLimit(limit) {}

  /// A connection lent while the object lives; Get is null when the file cannot be opened.
  class Lent {
   public:
    Lent(StorePool& pool, std::unique_ptr<Store> store) : mPool(pool), mStore(std::move(store)) {}
    ~Lent() { mPool.GiveBack(std::move(mStore)); }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;

    Store* Get() const noexcept { return mStore && mStore->IsOpen() ? mStore.get() : nullptr; }

   private:
    StorePool& mPool;
    std::unique_ptr<Store> mStore;
  };

  Lent Lend();

 private:
  void GiveBack(std::unique_ptr<Store> store);

  const std::string mPath;
  const std::size_t mLogLimit;
  const std::size_t mLimit;
  std::mutex mMutex;
  std::condition_variable mFreed;
  std::vector<std::unique_ptr<Store>> mFree;
  std::size_t mOpened = 0;
};

}  // namespace Quarry::Server
