#include "framework/gui/opengl/linux/Canvas.h"

#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"
#include "framework/system/linux/View.h"

#include <X11/Xlib.h>

namespace Vantor::System::Linux {

using Common::gl;

namespace {

/// X window sides are 16-bit.
constexpr long long kMaxPixels = 32767;

/// The capture's mark: a red square of this side, this far from the window's top and right edges, in points,
/// over the end of the header bar.
constexpr int kMarkSide = 6;
constexpr int kMarkInset = 2;
constexpr float kMarkColour[4] = {0.9f, 0.12f, 0.12f, 1.0f};

unsigned int ToPixels(int units, int density) {
  const long long pixels = static_cast<long long>(units) * density;
  return static_cast<unsigned int>(pixels < 1 ? 1 : pixels > kMaxPixels ? kMaxPixels : pixels);
}

}  // namespace

OpenGL::Canvas::Canvas(OpenGL& renderer, View* view)
    : Common::OpenGL::Canvas(renderer, true),
      mPlatform(renderer),
      mWindow(view ? Cast<System::Window>(&view->GetOwner()) : nullptr),
      mSurface(renderer.MakeSurface(view ? view->GetXWindow() : 0)),
      mParented(view && view->GetXWindow()),
      mContext(renderer.MakeContext()),
      mSamples(renderer),
      mFrames(renderer, *this, {mSurface.drawable, mSurface.drawable, mContext}, mCopy, mSchedule) {
  if (mSurface.drawable) renderer.SetSwapInterval(mSurface.drawable);
  if (mSurface.window) renderer.GetConnection().AddHandler(mSurface.window, *this);
  // A host may have the window drawn before it is first sized, and what that frame draws into bitmaps stays:
  // the context starts with the drawing state. It is set on the hidden window, so the child is first made
  // current after it has its size.
  if (renderer.MakeCurrent(renderer.mHidden.drawable, mContext)) SetFixedState();
  renderer.OpenGL::BeginAccess();
  renderer.GetConnection().Flush();
}

OpenGL::Canvas::~Canvas() {
  if (View* view = GetView(); view && view->GetFrameSource() == &mFrames) view->SetFrameSource(nullptr);
  mFrames.ReleaseCopy();
  // The framebuffer belongs to the canvas's context.
  if (mSamples.Holds()) {
    MakeCurrent();
    mSamples.Delete();
  }
  // Neither the context nor its window may be current while they go.
  mPlatform.OpenGL::BeginAccess();
  if (mSurface.window) mPlatform.GetConnection().RemoveHandler(mSurface.window);
  mPlatform.DestroyContext(mContext);
  mPlatform.DestroySurface(mSurface);
  mPlatform.GetConnection().Flush();
}

// The child takes its new size before the context is made current on it: made current on the old 1 × 1
// window, the software rasteriser would lose the first frame drawn after the resize.
bool OpenGL::Canvas::SetSize(const Size<int>& size, int density) {
  if (size.width != 0 && size.height != 0) {
    Display* display = mPlatform.GetConnection().GetDisplay();
    if (mSurface.window) {
      XResizeWindow(display, mSurface.window, ToPixels(size.width, density), ToPixels(size.height, density));
      if (mParented) XMapWindow(display, mSurface.window);
      XSync(display, False);
    }
    MakeCurrent();
    SetFixedState();
    mSamples.Make(static_cast<int>(ToPixels(size.width, density)), static_cast<int>(ToPixels(size.height, density)));
  }
  return CanvasBase::SetSize(size, density);
}

void OpenGL::Canvas::SetFixedState() const {
  gl.glEnableClientState(Common::GL::kVertexArray);
  SetDrawingState();
  // After SetCurrent the textured program is in use without a switch, and a switch is what enables the
  // positions for the untextured one: without this a window's first texture would draw nothing.
  if (GetRenderer().flags & kShaderFlag) gl.glEnableVertexAttribArray(0);
}

void OpenGL::Canvas::MakeCurrent() const { mPlatform.MakeCurrent(mSurface.drawable, mContext); }

void OpenGL::Canvas::SetCurrent() {
  MakeCurrent();
  Common::OpenGL::Canvas::SetCurrent();
  // While the window is captured the frame draws into the copy, which stands in for the framebuffer.
  if (BeginsCopyFrame())
    mCopy.Bind();
  else if (mSamples.Holds())
    mSamples.Bind();
}

// A frame drawn in part draws every pixel inside a clip: only those are shown anew.
void OpenGL::Canvas::SetClip(int x, int y, int width, int height) {
  Common::OpenGL::Canvas::SetClip(x, y, width, height);
  const Size<int>& pixels = mCopy.GetPixels();
  mSchedule.AddClip(Intersection(GetClip(), Rect<int>{0, 0, pixels.width, pixels.height}));
}

// The window is single-buffered: glFlush puts the frame on it, and GL_FRONT reads it back. While the window is
// captured, the frame drawn off screen is copied onto it first, with the capture's mark.
void OpenGL::Canvas::Flush() {
  const bool drawingCopy = mSchedule.IsDrawingCopy();
  if (mSamples.Holds() && !drawingCopy) {
    const int density = GetPixelDensity();
    mSamples.Resolve(mCleared, mClearedCount, {GetSize().width * density, GetSize().height * density});
  }
  Common::OpenGL::Canvas::Flush();
  if (drawingCopy) mCopy.Present(mSchedule.PresentedPart(mCopy.GetPixels()), MarkRect(), kMarkColour);
  mSchedule.EndFrame();
  gl.glFlushRender();
  // Of several canvases in one view, the one that draws is the one to read.
  if (View* view = GetView()) view->SetFrameSource(&mFrames);
  ++st_presents;
}

void OpenGL::Canvas::OnEvent(XEvent& event) {
  if (event.type == Expose) mFrames.MarkLost();
}

bool OpenGL::Canvas::BeginsCopyFrame() {
  switch (mSchedule.BeginFrame(mFrames.CopyFits())) {
    case Common::CaptureSchedule::kWindow:
      return false;
    case Common::CaptureSchedule::kWindowAskingWhole:
      mFrames.MarkLost();
      return false;
    case Common::CaptureSchedule::kCopy:
      return true;
    case Common::CaptureSchedule::kNewCopy:
      break;
  }
  const int density = GetPixelDensity();
  if (mCopy.Make({GetSize().width * density, GetSize().height * density}, mPlatform.GetSamples())) return true;
  Debug::Detail::Print(log, Debug::kLogFailure, "OpenGL::Canvas: no framebuffer to capture the window from");
  mSchedule.CopyFailed();
  return false;
}

Rect<int> OpenGL::Canvas::MarkRect() const noexcept {
  const int density = GetPixelDensity();
  const int side = kMarkSide * density;
  const int inset = kMarkInset * density;
  return {GetSize().width * density - inset - side, inset, side, side};
}

ExportedBitmap OpenGL::Canvas::ExportBitmap() const {
  MakeCurrent();
  // The child holds the frame presented; drawing binds the multisampled framebuffer again.
  if (mSamples.Holds()) mPlatform.BindFramebuffer(Common::GL::kFramebuffer, 0);
  return Common::OpenGL::Canvas::ExportBitmap();
}

}  // namespace Vantor::System::Linux
