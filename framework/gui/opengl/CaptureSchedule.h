#pragma once

#include "framework/system/Geometry.h"

namespace Vantor::System::Common {

/// Which frames of a captured window canvas draw into its capture copy
/// (FrameCopy), what of each the window is shown anew, and when the copy
/// holds a frame to read. It owns no GL object: the canvas asks it at each
/// step of a frame and does what it answers.
///
/// Only a frame drawn whole fills a new copy: one drawn in part goes to the
/// window and asks for a whole one. A frame drawn in part draws every pixel
/// inside its clips, so only they are shown anew. Until a whole frame is in
/// a copy of the canvas's size, a capture reads the window.
class CaptureSchedule {
 public:
  /// Where a frame that begins draws.
  enum Target : unsigned char {
    kWindow,
    /// Into the window, and the next frame is to be drawn whole.
    kWindowAskingWhole,
    kCopy,
    /// Into a copy of the canvas's size, made now.
    kNewCopy,
  };

  /// Turned off, the copy is of no more use.
  void SetCapturing(bool on) noexcept;
  bool IsCapturing() const noexcept { return mCapturing; }
  /// The frame that begins is drawn whole when lost.
  void NoteLostFrame(bool lost) noexcept { mFilling = lost && mCapturing; }
  /// Where the frame draws, with copyFits whether a copy of the canvas's size
  /// is made; the same answer again once it draws into a copy.
  Target BeginFrame(bool copyFits) noexcept;
  /// No copy could be made: the capture reads the window from now on.
  void CopyFailed() noexcept { mCapturing = mDrawing = false; }
  bool IsDrawingCopy() const noexcept { return mDrawing; }
  /// The frame set a clip; shown, what of it lies in the copy (in pixels from
  /// the top-left corner).
  void AddClip(const Rect<int>& shown) noexcept;
  /// What the window shows anew of a copy of pixels: a frame drawn whole or
  /// without a clip may have drawn anywhere.
  Rect<int> PresentedPart(const Size<int>& pixels) const noexcept;
  /// After the frame's present.
  void EndFrame() noexcept;
  /// Whether a capture reads the copy, with copyFits as for BeginFrame.
  bool ReadsCopy(bool copyFits) const noexcept { return mWhole && copyFits; }
  /// The copy is gone.
  void Reset() noexcept;

 private:
  /// The view is captured and framebuffers can draw the copy.
  bool mCapturing = false;
  /// A whole frame has been drawn into the copy since it was made.
  bool mWhole = false;
  /// This frame is lost, so drawn whole.
  bool mFilling = false;
  /// This frame draws into the copy.
  bool mDrawing = false;
  /// What this frame's clips showed of the copy; empty when it set none.
  Rect<int> mChanged;
};

}  // namespace Vantor::System::Common
