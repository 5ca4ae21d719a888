#include "framework/gui/opengl/linux/OpenGL.h"

#include "framework/core/StringHelpers.h"
#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/linux/Canvas.h"
#include "framework/gui/opengl/linux/PinLoadedModules.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"
#include "framework/system/Services.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace Vantor::System::Common {

void OpenGL::Register() noexcept { Renderer::SetMaker(&Linux::OpenGL::Make); }

}  // namespace Vantor::System::Common

namespace Vantor::System::Linux {

using Common::gl;

namespace {

/// OpenGL has the framebuffer functions in its core from this version on,
/// and before it through this extension, which names them the same.
constexpr float kFramebufferCoreVersion = 3.0f;
constexpr char kFramebufferExtension[] = "GL_ARB_framebuffer_object";
constexpr char kSwapControlExtension[] = "GLX_EXT_swap_control";

/// Whether the space-separated list names name exactly.
bool Lists(const char* list, CStringView name) {
  if (!list) return false;
  for (const CStringView entry : Explode(CStringView(list), ' '))
    if (entry.GetSize() == name.GetSize() && StartsWith(entry, name)) return true;
  return false;
}

/// A renderer that did not start says why.
bool Fail(const char* what) {
  Debug::Detail::Print(log, Debug::kLogFailure, "OpenGL:", what);
  return false;
}

}  // namespace

Renderer& OpenGL::Make(bool retina, bool shader, bool antialias, bool rendertotexture) {
  OpenGL& renderer = *new (Heap{}) OpenGL(retina, shader, antialias, rendertotexture);
  if (renderer.IsStarted()) return renderer;
  // Nobody holds it yet: one reference, and its release destroys it.
  const Reference<OpenGL, false> unstarted(&renderer);
  return *Vantor::Detail::NullInstance<Renderer>::instance;
}

OpenGL::OpenGL(bool retina, bool shader, bool antialias, bool rendertotexture) : mConnection(&Connection::Aquire()) {
  mRetina = retina && GetMaxDpiFactor() > 1;
  if (!Start(antialias)) return;
  PinLoadedModules();
  const bool framebuffers = BindFunctions();
  // Kept before Init, which may turn the bitmaps' framebuffers off: the samples live in the window canvases'.
  if (framebuffers && gl.glRenderbufferStorageMultisample)
    mBindFramebuffer = gl.glBindFramebuffer;
  else
    mSamples = 1;
  unsigned char requested = shader ? kShaderFlag : 0;
  if (rendertotexture && framebuffers) requested |= kFramebufferFlag;
  Init(requested);
  mStarted = true;
}

bool OpenGL::Start(bool antialias) {
  if (!mConnection->IsOpen()) return Fail("no X display");
  Display* display = mConnection->GetDisplay();
  int errorBase = 0;
  int eventBase = 0;
  if (!glXQueryExtension(display, &errorBase, &eventBase)) return Fail("the X server has no GLX");
  // Few samples where the pixels are small already. The windows themselves are single-sampled (Canvas).
  mSamples = !antialias ? 1 : g_enableretina && GetMaxDpiFactor() >= 2 ? 2 : 4;
  mConfig = ChooseConfiguration(display, mConnection->GetScreen(), 1);
  if (!mConfig) return Fail("no RGBA window configuration with 8 stencil bits");
  XVisualInfo* visual = glXGetVisualFromFBConfig(display, mConfig);
  if (!visual) return Fail("the configuration has no visual");
  mColormap = XCreateColormap(display, mConnection->GetRoot(), visual->visual, AllocNone);
  XFree(visual);
  mHidden = MakeSurface(0);
  if (!mHidden.drawable) return Fail("no window for the context");
  mContext = glXCreateNewContext(display, mConfig, GLX_RGBA_TYPE, nullptr, True);
  if (!mContext) return Fail("no GL context");
  if (!MakeCurrent(mHidden.drawable, mContext)) return Fail("the GL context cannot be made current");
  return true;
}

__GLXFBConfigRec* OpenGL::ChooseConfiguration(Display* display, int screen, int samples) {
  // Attribute and value pairs, up to the first None: without anti-aliasing the samples are left out. No colour,
  // alpha or depth sizes: the first configuration GLX sorts for these.
  const int attributes[] = {GLX_RENDER_TYPE,
                            GLX_RGBA_BIT,
                            GLX_DRAWABLE_TYPE,
                            GLX_WINDOW_BIT,
                            GLX_DOUBLEBUFFER,
                            False,
                            GLX_STENCIL_SIZE,
                            8,
                            samples > 1 ? GLX_SAMPLE_BUFFERS : static_cast<int>(None),
                            1,
                            GLX_SAMPLES,
                            samples,
                            None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
  // The configurations themselves live as long as the display; only the list is freed.
  GLXFBConfig chosen = configs && count > 0 ? configs[0] : nullptr;
  if (configs) XFree(configs);
  return chosen;
}

// GL 2.1 has the buffer and shader functions; the framebuffer functions come with 3.0 or the extension.
bool OpenGL::BindFunctions() {
  Common::BindGLFunctions(gl);
  const bool framebuffers = GetVersion() >= kFramebufferCoreVersion || CheckExtension(kFramebufferExtension);
  Common::BindFramebufferFunctions(gl, framebuffers);
  return framebuffers;
}

OpenGL::~OpenGL() {
  Debug::Detail::Print(log, Debug::kLogTrace, "~OpenGL");
  if (mStarted) {
    BeginAccess();
    Deinit();
    EndAccess();
  }
  Display* display = mConnection->GetDisplay();
  if (mContext) {
    glXMakeContextCurrent(display, None, None, nullptr);
    glXDestroyContext(display, mContext);
  }
  DestroySurface(mHidden);
  if (mColormap) XFreeColormap(display, mColormap);
  if (display) mConnection->Flush();
}

Renderer::Configuration OpenGL::GetConfiguration() const {
  Configuration configuration;
  configuration.Insert(kRetinaOption, mRetina ? 1u : 0u);
  configuration.Insert(kAntiAliasingOption, mSamples > 1 ? 1u : 0u);
  configuration.Insert(kShadersOption, (flags & kShaderFlag) ? 1u : 0u);
  configuration.Insert(kRenderToTextureOption, (flags & kFramebufferFlag) ? 1u : 0u);
  configuration.Insert(kTrueFullscreenOption, g_truefullscreen ? 1u : 0u);
  return configuration;
}

void OpenGL::BeginAccess() {
  MakeCurrent(mHidden.drawable, mContext);
  Common::OpenGL::BeginAccess();
}

System::Canvas& OpenGL::CreateCanvas(void* view) { return *new (Heap{}) Canvas(*this, static_cast<View*>(view)); }

System::Canvas& OpenGL::CreateBitmap(const BitmapInfo&, const unsigned char*, unsigned int, bool) {
  return *Vantor::Detail::NullInstance<System::Canvas>::instance;
}

OpenGL::Surface OpenGL::MakeSurface(unsigned long parent) const {
  Display* display = mConnection->GetDisplay();
  XVisualInfo* visual = glXGetVisualFromFBConfig(display, mConfig);
  if (!visual) return {};
  XSetWindowAttributes attributes{};
  attributes.colormap = mColormap;
  attributes.border_pixel = 0;
  // Selecting no input lets pointer and key events go on to the window below;
  // exposes tell a canvas that its picture is gone.
  attributes.event_mask = ExposureMask;
  Surface surface;
  surface.window = XCreateWindow(display, parent ? parent : mConnection->GetRoot(), 0, 0, 1, 1, 0, visual->depth,
                                 InputOutput, visual->visual, CWColormap | CWBorderPixel | CWEventMask, &attributes);
  XFree(visual);
  if (!surface.window) return {};
  surface.drawable = glXCreateWindow(display, mConfig, surface.window, nullptr);
  if (surface.drawable) return surface;
  XDestroyWindow(display, surface.window);
  return {};
}

void OpenGL::DestroySurface(const Surface& surface) const {
  Display* display = mConnection->GetDisplay();
  if (surface.drawable) glXDestroyWindow(display, surface.drawable);
  if (surface.window) XDestroyWindow(display, surface.window);
}

__GLXcontextRec* OpenGL::MakeContext() const {
  return glXCreateNewContext(mConnection->GetDisplay(), mConfig, GLX_RGBA_TYPE, mContext, True);
}

void OpenGL::DestroyContext(__GLXcontextRec* context) const {
  if (context) glXDestroyContext(mConnection->GetDisplay(), context);
}

bool OpenGL::MakeCurrent(unsigned long drawable, __GLXcontextRec* context) const {
  if (!drawable || !context) return false;
  return glXMakeContextCurrent(mConnection->GetDisplay(), drawable, drawable, context) == True;
}

OpenGL::Binding OpenGL::GetCurrentBinding() noexcept {
  return {glXGetCurrentDrawable(), glXGetCurrentReadDrawable(), glXGetCurrentContext()};
}

void OpenGL::Restore(const Binding& binding) const {
  glXMakeContextCurrent(mConnection->GetDisplay(), binding.draw, binding.read, binding.context);
}

void OpenGL::SetSwapInterval(unsigned long drawable) const {
  Display* display = mConnection->GetDisplay();
  if (!Lists(glXQueryExtensionsString(display, mConnection->GetScreen()), CStringView(kSwapControlExtension))) return;
  const auto set = reinterpret_cast<PFNGLXSWAPINTERVALEXTPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
  if (set) set(display, drawable, 1);
}

}  // namespace Vantor::System::Linux
