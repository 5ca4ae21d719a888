#pragma once

#include "framework/core/ArrayView.h"

namespace Vantor::System {

/// An exclusive advisory lock on a folder, held from construction to the
/// end of the object. Code that reads a file of the folder, changes it and
/// puts the new file in its place takes it first, so two such writers, of
/// one process or of two, never lose each other's change. It waits until
/// the lock is free. Readers need none when writers replace files whole.
class FolderLock {
 public:
  explicit FolderLock(WStringView folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  /// Whether the lock is held: false when the folder could not be opened.
  bool IsLocked() const noexcept { return mHandle >= 0; }

 private:
  int mHandle = -1;
};

}  // namespace Vantor::System
