#include "framework/gui/opengl/linux/CanvasFrameSource.h"

#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"

namespace Vantor::System::Linux {

using Common::gl;

// A capture comes from the GUI clock, inside the graphics access that holds
// the shared context current for the frame's other work.
bool CanvasFrameSource::ReadFrame(ExportedBitmap& bitmap) const {
  const OpenGL::Binding current = OpenGL::GetCurrentBinding();
  mPlatform.MakeCurrent(mContext.draw, mContext.context);
  bool read = false;
  if (mSchedule.ReadsCopy(CopyFits())) {
    mCopy.BindForReading();
    read = mCanvas.ReadBuffer(bitmap, Common::GL::kColorAttachment0);
    gl.glBindFramebuffer(Common::GL::kReadFramebuffer, 0);
  } else {
    // The window holds the frame presented; drawing binds the multisampled framebuffer again.
    if (mPlatform.GetSamples() > 1) mPlatform.BindFramebuffer(Common::GL::kFramebuffer, 0);
    read = mCanvas.ReadFront(bitmap);
  }
  mPlatform.Restore(current);
  return read;
}

void CanvasFrameSource::SetCapturing(bool capturing) noexcept {
  mSchedule.SetCapturing(capturing && (mPlatform.flags & Common::OpenGL::kFramebufferFlag) != 0);
  mLost = true;
  if (!mSchedule.IsCapturing()) ReleaseCopy();
}

bool CanvasFrameSource::TakeLostFrame() noexcept {
  const bool lost = mLost;
  mLost = false;
  mSchedule.NoteLostFrame(lost);
  return lost;
}

bool CanvasFrameSource::CopyFits() const noexcept {
  const int density = mCanvas.GetPixelDensity();
  const Size<int>& size = mCanvas.GetSize();
  return mCopy.Holds() && mCopy.GetPixels() == Size<int>{size.width * density, size.height * density};
}

// The copy's framebuffers are the canvas's context's; its buffers are shared, so a canvas whose window has gone
// frees them in the renderer's context, and its framebuffers go with its own context.
void CanvasFrameSource::ReleaseCopy() noexcept {
  mSchedule.Reset();
  if (!mCopy.Holds()) return;
  const OpenGL::Binding current = OpenGL::GetCurrentBinding();
  if (!mPlatform.MakeCurrent(mContext.draw, mContext.context)) mPlatform.OpenGL::BeginAccess();
  mCopy.Release();
  mPlatform.Restore(current);
}

}  // namespace Vantor::System::Linux
