#include "framework/core/file/Lock.h"

#include "framework/system/Files.h"

namespace Vantor::File::Detail {

namespace {

/// Rounds of clearing a stale folder before a writer gives up; only a
/// process that keeps recreating the folder meanwhile uses them all.
constexpr unsigned int kClearingRounds = 4;

}  // namespace

Lock::Lock(WStringView path, bool writing) {
  if (path.Empty()) return;
  mFolder = path;
  mFolder.Append(WStringView(L"~/", 2));
  mLockFile = mFolder;
  mLockFile.Append(WStringView(L"lock", 4));
  locked = writing ? TakeForWriting() : TakeForReading();
}

Lock::~Lock() {
  // Closing the lock file drops its advisory lock; both deletions fail while
  // another holder remains, so only the last one removes the folder.
  mFile = nullptr;
  if (mFolder.Empty()) return;
  System::Delete(mLockFile);
  System::Delete(mFolder);
}

bool Lock::TakeForWriting() {
  for (unsigned int round = 0; round < kClearingRounds; ++round) {
    if (System::CreateDirectory(mFolder)) {
      mFile = System::File::CreateWrite(mLockFile, true);
      return mFile->Status();
    }
    // A missing folder means its parent is missing: nothing to guard.
    if (!System::Exists(mFolder)) return false;
    // The lock file goes only when nobody holds it, that is when a process
    // ended without releasing it; then the folder is stale and goes too.
    System::Delete(mLockFile);
    if (!System::Delete(mFolder)) return false;
  }
  return false;
}

bool Lock::TakeForReading() {
  if (!System::CreateDirectory(mFolder)) {
    if (!System::Exists(mFolder)) return false;
    // A folder without its lock file was left by a holder that ended between
    // making the two; the reader then makes the file as if it made the folder.
    if (System::Exists(mLockFile)) {
      mFile = System::File::CreateRead(mLockFile, true);
      return mFile->Status();
    }
  }
  // Only a writing open creates a file; it is dropped at once for the shared one.
  System::File::CreateWrite(mLockFile, true);
  mFile = System::File::CreateRead(mLockFile, true);
  return mFile->Status();
}

}  // namespace Vantor::File::Detail
