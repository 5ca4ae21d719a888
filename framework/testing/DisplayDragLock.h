#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace Vantor::Testing {

/// Held by a test while it drags between programs on its X display: a display
/// has one XDND selection, so two tests dropping at once read each other's
/// data. Waits for the test before it on the same display. The lock file, one
/// per display, is removed by whoever lets go of it last.
class DisplayDragLock {
 public:
  DisplayDragLock() : mPath(Path()) {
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
  ~DisplayDragLock() {
    if (mFile < 0) return;
    unlink(mPath.c_str());
    close(mFile);
  }
  DisplayDragLock(const DisplayDragLock&) = delete;
  DisplayDragLock& operator=(const DisplayDragLock&) = delete;

  /// The lock file of the display the environment names.
  static std::string Path() {
    const char* display = std::getenv("DISPLAY");
    std::string name = display ? display : "";
    for (char& c : name)
      if (c == '/' || c == ':') c = '_';
    return "/tmp/kerf-xdnd" + name + ".lock";
  }

 private:
  std::string mPath;
  int mFile = -1;
};

}  // namespace Vantor::Testing
