#pragma once

#include "framework/testing/LockFile.h"

#include <cstdlib>
#include <string>

namespace Vantor::Testing {

/// Held by a test while it drags between programs on its X display: a display
/// has one XDND selection, so two tests dropping at once read each other's
/// data. Waits for the test before it on the same display; one lock file per
/// display.
class DisplayDragLock {
 public:
  DisplayDragLock() : mLock(Path()) {}

  /// The lock file of the display the environment names.
  static std::string Path() {
    const char* display = std::getenv("DISPLAY");
    std::string name = display ? display : "";
    for (char& c : name)
      if (c == '/' || c == ':') c = '_';
    return "/tmp/kerf-xdnd" + name + ".lock";
  }

 private:
  LockFile mLock;
};

}  // namespace Vantor::Testing
