#include "framework/gui/opengl/tests/GLContext.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <cstdlib>

namespace Vantor::System::Common::Testing {

namespace {

/// One connection for the whole run, as a program keeps one: Mesa's software driver loses 128 bytes each
/// time a display that used GLX is closed, which the leak check of the sanitizer build would take for ours.
Display* GetDisplay() {
  static Display* const display = XOpenDisplay(nullptr);
  return display;
}

bool gMadeOne = false;

}  // namespace

struct GLContext::Impl {
  Display* display = nullptr;
  ::Window window = 0;
  Colormap colormap = 0;
  GLXWindow drawable = 0;
  GLXContext context = nullptr;
  std::string problem;

  bool Open() {
    const int attributes[] = {GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_DOUBLEBUFFER,
                              False,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_STENCIL_SIZE,
                              8,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (!configs || count == 0) return Fail("no single-buffered RGBA configuration with 8 stencil bits");
    const GLXFBConfig config = configs[0];
    XFree(configs);
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (!visual) return Fail("the configuration has no visual");
    const ::Window root = RootWindow(display, visual->screen);
    colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    XSetWindowAttributes settings{};
    settings.colormap = colormap;
    settings.border_pixel = 0;
    window = XCreateWindow(display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                           CWColormap | CWBorderPixel, &settings);
    XFree(visual);
    drawable = glXCreateWindow(display, config, window, nullptr);
    context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    if (!context) return Fail("glXCreateNewContext made no context");
    if (!glXMakeContextCurrent(display, drawable, drawable, context)) return Fail("the context is not current");
    return true;
  }

  bool Fail(const char* what) {
    problem = what;
    return false;
  }

  ~Impl() {
    if (!display) return;
    glXMakeContextCurrent(display, None, None, nullptr);
    if (context) glXDestroyContext(display, context);
    if (drawable) glXDestroyWindow(display, drawable);
    if (window) XDestroyWindow(display, window);
    if (colormap) XFreeColormap(display, colormap);
    XSync(display, False);
  }
};

GLContext::GLContext(const char* versionOverride) : mImpl(std::make_unique<Impl>()), mSaved(gl) {
  mImpl->display = GetDisplay();
  if (!mImpl->display) return;
  if (versionOverride && gMadeOne) {
    mImpl->problem = "Mesa reads a version override at the first context of a process only";
    return;
  }
  if (versionOverride) setenv("MESA_GL_VERSION_OVERRIDE", versionOverride, 1);
  const bool opened = mImpl->Open();
  gMadeOne = gMadeOne || opened;
  if (versionOverride) unsetenv("MESA_GL_VERSION_OVERRIDE");
  if (!opened) return;
  BindGLFunctions(gl);
  BindFramebufferFunctions(gl, false);
}

GLContext::~GLContext() {
  gl = mSaved;
  mImpl.reset();
}

bool GLContext::HasDisplay() const { return mImpl->display != nullptr; }

bool GLContext::WasMadeBefore() { return gMadeOne; }

const std::string& GLContext::GetProblem() const { return mImpl->problem; }

int ReadInteger(unsigned int name) {
  int value = 0;
  glGetIntegerv(name, &value);
  return value;
}

std::array<int, 4> ReadViewport() {
  std::array<int, 4> viewport{};
  glGetIntegerv(GL_VIEWPORT, viewport.data());
  return viewport;
}

bool ReadEnabled(unsigned int capability) { return glIsEnabled(capability) == GL_TRUE; }

std::array<float, 16> ReadMatrix(unsigned int which) {
  std::array<float, 16> matrix{};
  glGetFloatv(which, matrix.data());
  return matrix;
}

std::array<float, 4> ReadCurrentColour() {
  std::array<float, 4> colour{};
  glGetFloatv(GL_CURRENT_COLOR, colour.data());
  return colour;
}

std::array<float, 2> ReadUniform2(unsigned int program, const char* name) {
  std::array<float, 2> value{};
  glGetUniformfv(program, glGetUniformLocation(program, name), value.data());
  return value;
}

std::array<float, 4> ReadUniform4(unsigned int program, const char* name) {
  std::array<float, 4> value{};
  glGetUniformfv(program, glGetUniformLocation(program, name), value.data());
  return value;
}

bool IsProgram(unsigned int name) { return glIsProgram(name) == GL_TRUE; }

bool IsVertexAttribArrayEnabled(unsigned int index) {
  int enabled = 0;
  glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  return enabled != 0;
}

void ClearErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

}  // namespace Vantor::System::Common::Testing
