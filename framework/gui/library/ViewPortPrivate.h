#pragma once

#include "framework/gui/library/ViewPort.h"

namespace Vantor::GLX {

/// The view port's own animation and clock objects, each in a file of its own.
struct ViewPort::Private {
  class AutoScroll;
  template <class Axis>
  class ScrollTo;
};

}  // namespace Vantor::GLX
