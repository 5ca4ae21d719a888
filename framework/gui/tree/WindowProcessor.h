#pragma once

#include "framework/gui/tree/Geometry.h"
#include "framework/gui/tree/Window.h"
#include "framework/system/Window.h"

namespace Vantor::GLX::Core {

/// The mouse state all windows of the process share: whether a press holds
/// the mouse, which capture is in force, where the press happened.
class Window::Processor {
 public:
  enum MouseMode : unsigned char {
    kMouseFree = 0,
    kMouseCaptured = 1,  ///< a press asked for a drag or incremental capture, the button is down
    kMouseDragging = 2,  ///< an in-window drag runs
  };
  enum CaptureKind : unsigned char {
    kCaptureNone = 0,
    kCaptureClick = 1,
    kCaptureDrag = 2,
    kCaptureIncremental = 3,  ///< the pointer is hidden and kept at the anchor
    kCaptureWarping = 4,      ///< incremental, while the pointer is put back on the anchor
  };

  /// The mouse mode each capture request leaves behind.
  static constexpr unsigned char kReturnToMouseMode[4] = {kMouseFree, kMouseFree, kMouseCaptured, kMouseCaptured};

  static Processor self;

  MouseMode mouseMode = kMouseFree;
  CaptureKind captureKind = kCaptureNone;
  /// The window's mouse position at the last press.
  Point anchor{};
  /// The offset last delivered by OnMouseDrag.
  Point lastDragOffset{};
  System::MouseCursor dragCursor = System::kMouseCursorNone;
  System::MouseCursor noDropCursor = System::kMouseCursorNone;
  bool incrementalEnabled = true;
  /// The capture kind each capture request turns into; the last entry is
  /// incremental only while that is enabled and possible, otherwise a drag.
  CaptureKind captureTable[4] = {kCaptureNone, kCaptureClick, kCaptureDrag, kCaptureIncremental};
};

}  // namespace Vantor::GLX::Core
