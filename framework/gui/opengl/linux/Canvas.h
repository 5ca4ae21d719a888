#pragma once

#include "framework/gui/opengl/Canvas.h"
#include "framework/gui/opengl/linux/OpenGL.h"

namespace Vantor::System::Linux {

class View;

/// The canvas of a platform window: a child X window of the renderer's
/// visual inside the view's window, drawn through a GL context of its own
/// that shares the renderer's objects (textures, buffers, programs,
/// framebuffers). It selects no input, so the view keeps receiving the
/// pointer and the keys. The child is 1 × 1 and unmapped until the first
/// non-empty SetSize; a canvas without a view gets a child of the root that
/// is never mapped, so its drawing shows nowhere.
///
/// A frame: SetCurrent (the canvas's context current), drawing, Flush, which
/// presents the frame. The context stays current after Flush. Main thread.
class OpenGL::Canvas final : public Common::OpenGL::Canvas {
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
  /// The window canvas's Flush, then glFlush presents the frame.
  void Flush() override;
  /// Makes the context current, then reads the frame last presented.
  ExportedBitmap ExportBitmap() const override;

  /// The child X window.
  unsigned long GetXWindow() const noexcept { return mSurface.window; }

 private:
  void MakeCurrent() const;
  /// The GL state a context does not share with the renderer's.
  void SetFixedState() const;

  OpenGL& mPlatform;
  Surface mSurface;
  /// Shown once it has a size: it lies in a view's window.
  bool mParented = false;
  __GLXcontextRec* mContext = nullptr;
};

}  // namespace Vantor::System::Linux
