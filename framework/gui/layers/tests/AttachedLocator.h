#pragma once

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"

namespace Vantor::GLX::Testing {

/// A locator of the pool's file system while it lives, so that what the library opens by name comes from it.
class AttachedLocator {
 public:
  AttachedLocator(File::ResourcePool& pool, File::FileSystem::Locator& locator) : mPool(pool), mLocator(locator) {
    const File::FileSystem::Lock lock(mPool.GetFileSystem());
    mLocator.Attach(lock, false);
  }
  ~AttachedLocator() {
    const File::FileSystem::Lock lock(mPool.GetFileSystem());
    mLocator.Detach(lock);
  }
  AttachedLocator(const AttachedLocator&) = delete;
  AttachedLocator& operator=(const AttachedLocator&) = delete;

 private:
  File::ResourcePool& mPool;
  File::FileSystem::Locator& mLocator;
};

}  // namespace Vantor::GLX::Testing
