#pragma once

#include "framework/gui/opengl/Canvas.h"
#include "framework/gui/opengl/CaptureSchedule.h"
#include "framework/gui/opengl/FrameCopy.h"
#include "framework/gui/opengl/linux/OpenGL.h"
#include "framework/system/linux/View.h"

namespace Vantor::System::Linux {

/// A window canvas as its view's frame source: what a capture of the view
/// reads, and whether the frame the window keeps is lost. A capture reads
/// the capture copy once it holds a whole frame of the canvas's pixel size
/// (CaptureSchedule), else GL's front buffer of the window, in the canvas's
/// context, and puts back the context that was current. The canvas owns it
/// beside the copy and the schedule it reads. Main thread.
class CanvasFrameSource final : public View::FrameSource {
 public:
  /// context is the canvas's, current on its window.
  CanvasFrameSource(OpenGL& platform, const Common::OpenGL::Canvas& canvas, const OpenGL::Binding& context,
                    Common::FrameCopy& copy, Common::CaptureSchedule& schedule) noexcept
      : mPlatform(platform), mCanvas(canvas), mContext(context), mCopy(copy), mSchedule(schedule) {}
  CanvasFrameSource(const CanvasFrameSource&) = delete;
  CanvasFrameSource& operator=(const CanvasFrameSource&) = delete;

  bool ReadFrame(ExportedBitmap& bitmap) const override;
  /// Only with framebuffer objects; the next frame is drawn whole, into the
  /// copy or without the mark, and the copy goes once capturing ends.
  void SetCapturing(bool capturing) noexcept override;
  /// The window lost its frame (an expose), or the next is to be drawn whole.
  void MarkLost() noexcept { mLost = true; }
  /// True once after MarkLost: the frame that begins is drawn whole, so
  /// while capturing it fills the copy.
  bool TakeLostFrame() noexcept;
  /// Whether the copy is of the canvas's pixel size.
  bool CopyFits() const noexcept;
  /// The copy goes (in the canvas's context) and the schedule starts again.
  void ReleaseCopy() noexcept;

 private:
  OpenGL& mPlatform;
  const Common::OpenGL::Canvas& mCanvas;
  const OpenGL::Binding mContext;
  Common::FrameCopy& mCopy;
  Common::CaptureSchedule& mSchedule;
  bool mLost = false;
};

}  // namespace Vantor::System::Linux
