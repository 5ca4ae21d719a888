#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/ViewPort.h"

namespace Vantor::GLX {

/// A plain (unzoomed) scrolling view port around a new T, its content: the
/// usual way to show a list that may be longer than its place. Styling the
/// scroller gives the T the style's "content" child; keys the scroller does
/// not use reach the T.
template <class T>
class ScrollerType : public ViewPort {
 public:
  ScrollerType() : ScrollerType(false, false, false) {}
  /// The view port's flags: zoomable, x inverted, y inverted.
  ScrollerType(bool zoomable, bool invertX, bool invertY)
      : ViewPort(zoomable, invertX, invertY), mScrolled(new (Vantor::Heap{}) T()) {
    SetContent(*mScrolled);
  }

  /// The T made at construction, also while another content is set.
  T& GetScrolled() const noexcept { return *mScrolled; }

 private:
  Reference<T> mScrolled;
};

}  // namespace Vantor::GLX
