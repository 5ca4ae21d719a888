#pragma once

#include "framework/gui/tree/Geometry.h"
#include "framework/gui/tree/MouseOver.h"
#include "framework/gui/tree/Window.h"
#include "framework/system/Window.h"

namespace Vantor::GLX::Core {

/// The mouse state all windows of the process share: whether a press holds
/// the mouse or an in-window drag runs, which capture is in force, where the
/// press happened. The windows' platform reports change it at once; what
/// movement means (hover, drag offsets, drop targets) the frame works out
/// once per frame with UpdateMouse. It also runs the in-window drag and
/// drop of nodes onto nodes of any window. Main thread.
///
/// Mouse modes and what moves between them:
///
///   from      to        by
///   free      captured  a press whose capture request is drag or incremental
///   captured  free      the release, EndMouseCapture, a file drag, an external drop
///   any       dragging  StartDrag (ending a capture first: OnMouseRelease)
///   dragging  free      PerformDrop (the release), CancelDrag (Escape, focus
///                       loss, a file drag), an external drop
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
  /// The offset last delivered by OnMouseDrag; all ones (not a number) after
  /// a press, so the first offset always counts as new.
  Point lastDragOffset{};
  /// Shown while a drop target accepts the drag, and while none does.
  System::MouseCursor dragCursor = System::kMouseCursorNone;
  System::MouseCursor noDropCursor = System::kMouseCursorNone;
  bool incrementalEnabled = true;
  /// The capture kind each capture request turns into; the last entry is
  /// incremental only while that is enabled and possible, otherwise a drag.
  CaptureKind captureTable[4] = {kCaptureNone, kCaptureClick, kCaptureDrag, kCaptureIncremental};

  // In-window drag and drop.

  /// Starts dragging source in the current window; a capture ends first
  /// (the pressed node gets OnMouseRelease). The desktop holds source until
  /// the drag ends; hover tracking stops meanwhile.
  static void StartDrag(Core::Object& source, System::MouseCursor dragCursor, System::MouseCursor noDropCursor);
  /// Drops the running drag on the current target (the null object when
  /// there is none) and restores the hover; nothing when no drag runs.
  static void PerformDrop();
  /// Ends the running drag without a drop; nothing when no drag runs.
  static void CancelDrag();
  /// The first node from the one under window's pointer up that accepts the
  /// drag source; the null object when none does.
  static Core::Object& FindDropTarget(Window& window);
  /// Makes node the drop target: the old one gets OnDragLeave, the new one
  /// OnDragEnter, the OnDragOver signal tells and the drag cursor follows.
  static void ChangeDropTarget(Core::Object& node);
  /// The drag cursor (or the no-drop cursor) in window.
  static void UpdateDragCursor(Window& window);

  // The sequences the input reports, the drag and the frame share.

  /// The node of window under its mouse position for reason, below the
  /// root; the null object when there is none.
  static Core::Object& HitTest(Window& window, MouseOver reason, unsigned char buttons);
  /// Makes node the desktop's mouse-over object: the old one gets
  /// OnMouseLeave, the one the handlers left OnMouseEnter, then the
  /// OnMouseOver signal tells. Nothing when node is the mouse-over object.
  static void ChangeMouseOver(Core::Object& node);
  /// Shows the mouse-over object's cursor in its window (none during an
  /// incremental capture); when that object is in no window, in under, the
  /// window the pointer is in (the null window once it left every window).
  static void UpdateCursor(Window& under);

  /// The frame's mouse update, one routine per (changed, captured, dragging):
  ///
  ///   index  changed  captured  dragging  work
  ///   0 2 4 6  no     any       any       nothing
  ///   1        yes    no        no        hover: hit test, mouse-over change, cursor
  ///   3        yes    yes       no        OnMouseDrag with the offset from the
  ///                                       press when its bits changed
  ///   5        yes    no        yes       drop target search and change
  ///   7        yes    yes       yes       nothing (the modes exclude it)
  ///
  /// Every routine with the changed flag clears the desktop's mouse-state
  /// dirty flag. They work on the current window.
  template <bool... kFlags>
  static void UpdateMouse(Processor& processor);
  using UpdateMouseFn = void (*)(Processor& processor);
  struct UpdateMouseBinder {
    using Function = UpdateMouseFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &UpdateMouse<kFlags...>;
    }
  };
  static constexpr unsigned int kUpdateMouseFlags = 3;
  /// Index bits: 0 changed, 1 captured, 2 dragging.
  static const UpdateMouseFn* const kUpdateMouseFns;
};

}  // namespace Vantor::GLX::Core
