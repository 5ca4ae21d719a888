#pragma once

#include "framework/gui/opengl/Canvas.h"
#include "framework/gui/opengl/CaptureSchedule.h"
#include "framework/gui/opengl/FrameCopy.h"
#include "framework/gui/opengl/linux/CanvasFrameSource.h"
#include "framework/gui/opengl/linux/OpenGL.h"
#include "framework/gui/opengl/linux/SampleBuffer.h"
#include "framework/system/linux/View.h"

namespace Vantor::System::Linux {

/// The canvas of a platform window: a child X window of the renderer's
/// visual inside the view's window, drawn through a GL context of its own
/// that shares the renderer's objects (textures, buffers, programs,
/// framebuffers). It selects no input, so the view keeps receiving the
/// pointer and the keys. The child is 1 × 1 and unmapped until the first
/// non-empty SetSize; a canvas without a view gets a child of the root that
/// is never mapped, so its drawing shows nowhere.
///
/// A frame: SetCurrent (the canvas's context current), drawing, Flush, which
/// presents the frame. The context stays current after Flush. The window
/// keeps the frame presented until the next is drawn over it, so a frame may
/// draw a part of it only; the server keeps no copy of the child's pixels,
/// though: an expose marks the frame lost.
///
/// With anti-aliasing the child is single-sampled and the canvas draws into a
/// multisampled framebuffer of its own, which keeps the frame too: Flush
/// resolves only where the frame cleared, each pass's rectangle, into the
/// child. A multisampled child would have the GL resolve all of it at every
/// present, and llvmpipe's present of a partly drawn multisampled window left
/// a column of the server's picture behind the GL's.
///
/// The canvas that presented last in a view gives the view its frame source
/// (CanvasFrameSource), which a capture of the window reads. While the view
/// is captured, frames are drawn off screen (FrameCopy), copied onto the
/// window with a small red mark at the end of its header, and read from the
/// copy: the window's own buffer has no pixels for what lies past the screen
/// or under another window, and the mark is never captured. CaptureSchedule
/// says which frames go into the copy and when it can be read; without
/// framebuffer objects, a capture reads GL's front buffer. Main thread.
class OpenGL::Canvas final : public Common::OpenGL::Canvas, private Connection::Handler {
 public:
  /// Leaves the renderer's shared context current.
  Canvas(OpenGL& renderer, View* view);
  /// Destroys the child window and the context; the shared context is
  /// current afterwards.
  ~Canvas() override;

  /// A non-empty size resizes the child to size × density pixels, shows it
  /// and makes the context current with its fixed state; any size is stored.
  bool SetSize(const Size<int>& size, int density) override;
  /// Makes the context current, then the window canvas's SetCurrent.
  void SetCurrent() override;
  /// The window canvas's SetClip; while the frame draws into the copy, the
  /// clip joins what it shows anew.
  void SetClip(int x, int y, int width, int height) override;
  /// Resolves what the frame drew into the child (or, captured, puts the
  /// copy onto it), then the window canvas's Flush, then glFlush presents the
  /// frame.
  void Flush() override;
  /// Makes the context current, then reads the frame last presented.
  ExportedBitmap ExportBitmap() const override;
  bool TakeLostFrame() noexcept override { return mFrames.TakeLostFrame(); }
  bool KeepsFrame() const noexcept override { return true; }

  /// Frames presented by all window canvases of the process.
  static unsigned long GetPresentCount() noexcept { return st_presents; }

  /// The child X window.
  unsigned long GetXWindow() const noexcept { return mSurface.window; }

 private:
  void OnEvent(_XEvent& event) override;
  /// Whether this frame draws into the copy, made or resized for it.
  bool BeginsCopyFrame();
  /// Where the capture's mark goes, in pixels from the top-left corner.
  Rect<int> MarkRect() const noexcept;
  /// The view of the platform window the canvas draws into, while it exists.
  View* GetView() const noexcept { return static_cast<View*>(mWindow->GetSystemWindow()); }
  void MakeCurrent() const;
  /// The GL state a context does not share with the renderer's.
  void SetFixedState() const;

  OpenGL& mPlatform;
  /// The platform window of the view; the null window once it is gone.
  Vantor::Detail::WeakReference<System::Window> mWindow;
  Surface mSurface;
  /// Shown once it has a size: it lies in a view's window.
  bool mParented = false;
  __GLXcontextRec* mContext = nullptr;
  /// With anti-aliasing, what frames are drawn into; else drawing goes to
  /// the child directly.
  SampleBuffer mSamples;
  Common::FrameCopy mCopy;
  /// Which frames draw into mCopy while the view is captured.
  Common::CaptureSchedule mSchedule;
  CanvasFrameSource mFrames;
  static inline unsigned long st_presents = 0;
};

}  // namespace Vantor::System::Linux
