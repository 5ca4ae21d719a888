#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace Vantor::Testing {

/// Held by a test while it drags between programs on its X display: a display
/// has one XDND selection, so two tests dropping at once read each other's
/// data. Waits for the test before it on the same display. The lock file,
/// one per display, stays in /tmp for the next run.
class DisplayDragLock {
 public:
  DisplayDragLock() : mFile(open(Path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (mFile >= 0) flock(mFile, LOCK_EX);
  }
  ~DisplayDragLock() {
    if (mFile >= 0) close(mFile);
  }
  DisplayDragLock(const DisplayDragLock&) = delete;
  DisplayDragLock& operator=(const DisplayDragLock&) = delete;

 private:
  static std::string Path() {
    const char* display = std::getenv("DISPLAY");
    std::string name = display ? display : "";
    for (char& c : name)
      if (c == '/' || c == ':') c = '_';
    return "/tmp/kerf-xdnd" + name + ".lock";
  }

  int mFile;
};

}  // namespace Vantor::Testing
