#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace Vantor::Testing {

/// Held while it lives: one test process at a time past it, across
/// programs, for what several share (a display's drag selection, a fixed
/// folder). Waits for the holder before it. Whoever lets go of the file last
/// removes it, so none stays behind after the run.
class LockFile {
 public:
  explicit LockFile(std::string path) : mPath(std::move(path)) {
    for (;;) {
      mFile = open(mPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (mFile < 0) return;
      if (flock(mFile, LOCK_EX) != 0) break;
      // The holder before removes the file as it lets go; a waiter that locked
      // the removed file locks the one the path names now.
      struct stat held = {}, named = {};
      if (fstat(mFile, &held) == 0 && stat(mPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
          held.st_ino == named.st_ino)
        return;
      close(mFile);
    }
    close(mFile);
    mFile = -1;
  }
  ~LockFile() {
    if (mFile < 0) return;
    unlink(mPath.c_str());
    close(mFile);
  }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  /// False when the file could not be made or locked.
  bool IsHeld() const noexcept { return mFile >= 0; }

 private:
  std::string mPath;
  int mFile = -1;
};

}  // namespace Vantor::Testing
