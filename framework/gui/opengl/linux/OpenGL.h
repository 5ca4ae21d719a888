#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/opengl/OpenGL.h"
#include "framework/system/linux/Connection.h"

// GLX's handles by their tags, so that no GLX header leaks (GLXFBConfig and
// GLXContext are pointers to these).
struct __GLXFBConfigRec;
struct __GLXcontextRec;

namespace Vantor::System::Linux {

/// The OpenGL renderer on X11: the core (Common::OpenGL) on a GLX frame-buffer
/// configuration of the process's X connection, with a context of its own,
/// current on a hidden 1 × 1 window, whose GL objects every window canvas's
/// context shares. Renderer::Create makes it once OpenGL::Register has run;
/// a renderer that could not start (no display, no GLX, no configuration or
/// context) is never handed out: Create gives the null renderer instead.
///
/// The configuration is RGBA, for windows, single-buffered, with 8 stencil
/// bits; with anti-aliasing it asks for one sample buffer of 2 samples on a
/// high-density display (4 otherwise) and falls back to none. Main thread only.
class OpenGL final : public Common::OpenGL {
 public:
  /// The canvas of one platform window (linux/Canvas.h).
  class Canvas;

  /// An X window of the configuration's visual and its GLX drawable.
  struct Surface {
    unsigned long window = 0;
    unsigned long drawable = 0;
  };

  /// Renderer::Create's maker: a started renderer, or the null renderer.
  static Renderer& Make(bool retina, bool shader, bool antialias, bool rendertotexture);
  /// The first configuration GLX offers of the renderer's kind on the screen,
  /// multisampled with at least samples samples when samples is above 1; null
  /// when there is none.
  static __GLXFBConfigRec* ChooseConfiguration(_XDisplay* display, int screen, int samples);

  /// Chooses the configuration, makes the shared context current, binds the
  /// GL functions and runs Init. IsStarted tells whether it got that far.
  OpenGL(bool retina, bool shader, bool antialias, bool rendertotexture);
  /// With the shared context current: Deinit, then the context, the hidden
  /// window and the connection go, and no context is current.
  ~OpenGL() override;

  bool IsStarted() const noexcept { return mStarted; }
  /// The samples of the window canvases' framebuffers: 1 without
  /// anti-aliasing, and without framebuffer objects to hold them.
  int GetSamples() const noexcept { return mSamples; }
  /// glBindFramebuffer for the window canvases' multisampled framebuffers,
  /// also where the bitmaps draw without framebuffers; while GetSamples > 1.
  void BindFramebuffer(unsigned int target, unsigned int framebuffer) const noexcept {
    mBindFramebuffer(target, framebuffer);
  }
  /// The five options in force: retina, anti-aliasing, shaders, render to
  /// texture and true full screen.
  Configuration GetConfiguration() const override;
  /// A renderer that exists has started.
  bool Status() const override { return true; }
  /// Makes the shared context current.
  void BeginAccess() override;
  /// A window canvas in the platform view (a Linux::View) view names.
  System::Canvas& CreateCanvas(void* view) override;
  using Common::OpenGL::CreateBitmap;
  /// The null canvas.
  System::Canvas& CreateBitmap(const BitmapInfo& info, const unsigned char* pixels, unsigned int byteCount,
                               bool mipmap) override;

  // What window canvases use.

  Connection& GetConnection() const noexcept { return *mConnection; }
  /// A 1 × 1 unmapped window in parent (the root for 0) that selects no
  /// input, with its drawable; zeros when none could be made.
  Surface MakeSurface(unsigned long parent) const;
  void DestroySurface(const Surface& surface) const;
  /// A context sharing the shared context's objects; null when none.
  __GLXcontextRec* MakeContext() const;
  void DestroyContext(__GLXcontextRec* context) const;
  /// Makes context current on drawable; false when GLX refuses.
  bool MakeCurrent(unsigned long drawable, __GLXcontextRec* context) const;

  /// The context current on the calling thread and its drawables.
  struct Binding {
    unsigned long draw = 0;
    unsigned long read = 0;
    __GLXcontextRec* context = nullptr;
  };
  static Binding GetCurrentBinding() noexcept;
  /// Makes binding current again; none is current after it when it holds no context.
  void Restore(const Binding& binding) const;
  /// Presenting on drawable waits for the vertical refresh, where GLX
  /// offers swap control.
  void SetSwapInterval(unsigned long drawable) const;

 private:
  bool Start(bool antialias);
  /// Binds the GL table; whether the GL has the framebuffer functions.
  bool BindFunctions();

  Reference<Connection, false> mConnection;
  __GLXFBConfigRec* mConfig = nullptr;
  unsigned long mColormap = 0;
  /// The hidden window the shared context is current on.
  Surface mHidden;
  __GLXcontextRec* mContext = nullptr;
  bool mStarted = false;
  /// High-density output in force.
  bool mRetina = false;
  int mSamples = 1;
  void (*mBindFramebuffer)(unsigned int, unsigned int) = nullptr;
};

}  // namespace Vantor::System::Linux
