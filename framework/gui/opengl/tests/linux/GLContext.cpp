/*
 * Holds one X connection for the rest of the process so that the GLX driver stays loaded, and
 * makes on it a bare GL context with a 1 × 1 window that is never mapped. The GLContext
 * constructor takes a copy of the global gl table, opens the context and then binds the table to
 * it; the destructor goes the other way. The free functions below it read the state of whatever
 * context is current on the calling thread, so one must be current before they are called.
 */
#include "framework/gui/opengl/tests/GLContext.h"

#include "framework/gui/opengl/linux/OpenGL.h"
#include "framework/testing/display/PrivateDisplay.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <cstdlib>
#include <string>

namespace Vantor::System::Common::Testing {

namespace {

/// The connection that holds the driver, once there is one.
Display* gHolder = nullptr;

/// A display that lasts as long as the process: the one DISPLAY names, else a server of the process's own.
/// A test's own server ends with the test, and with it a connection held there: a run of the whole program
/// in one process would end at the next test's first X request.
Display* OpenProcessDisplay() {
  // A DISPLAY that is set but cannot be opened gives null; the private server is started only
  // where the variable is missing.
  if (std::getenv("DISPLAY")) return XOpenDisplay(nullptr);
  const std::string number = Vantor::Testing::StartPrivateDisplay(false);
  return number.empty() ? nullptr : XOpenDisplay((":" + number).c_str());
}

}  // namespace

bool HoldGLXDriver() {
  // A failed attempt leaves gHolder null, so a later call tries again. RendererTest::SetUp counts
  // on this: it calls once before its own server is up and once after.
  if (gHolder) return true;
  gHolder = OpenProcessDisplay();
  if (!gHolder) return false;
  // Listing the configurations loads the driver.
  int count = 0;
  if (GLXFBConfig* configs = glXChooseFBConfig(gHolder, DefaultScreen(gHolder), nullptr, &count)) XFree(configs);
  return true;
}

bool GLXWasUsedBefore() { return gHolder != nullptr; }

// The display is borrowed from gHolder and is not closed here; the other handles belong to this
// object.
struct GLContext::Impl {
  Display* display = nullptr;
  ::Window window = 0;
  Colormap colormap = 0;
  GLXWindow drawable = 0;
  GLXContext context = nullptr;
  std::string problem;

  // On an early return the handles made so far stay in the members, and the destructor frees just
  // those that are not zero.
  bool Open() {
    const GLXFBConfig config = Linux::OpenGL::ChooseConfiguration(display, DefaultScreen(display), 1);
    if (!config) return Fail("no single-buffered RGBA configuration with 8 stencil bits");
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (!visual) return Fail("the configuration has no visual");
    const ::Window root = RootWindow(display, visual->screen);
    colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    // A window whose visual differs from its parent's needs a colormap and a border pixel of its
    // own, else the server answers BadMatch.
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
    // The context is released first, because GLX puts off destroying one that is still current.
    // The final XSync has the server carry out the requests now, as the connection stays open.
    glXMakeContextCurrent(display, None, None, nullptr);
    if (context) glXDestroyContext(display, context);
    if (drawable) glXDestroyWindow(display, drawable);
    if (window) XDestroyWindow(display, window);
    if (colormap) XFreeColormap(display, colormap);
    XSync(display, False);
  }
};

GLContext::GLContext(const char* versionOverride) : mImpl(std::make_unique<Impl>()), mSaved(gl) {
  // The display is set even on this refusal, so HasDisplay answers true and GetProblem tells the
  // reason.
  if (versionOverride && GLXWasUsedBefore()) {
    mImpl->problem = "Mesa reads a version override when the process first uses GLX only";
    mImpl->display = gHolder;
    return;
  }
  if (versionOverride) setenv("MESA_GL_VERSION_OVERRIDE", versionOverride, 1);
  HoldGLXDriver();
  mImpl->display = gHolder;
  // With no display Open is not reached: GetProblem stays empty and HasDisplay is what tells this
  // case.
  const bool opened = mImpl->display && mImpl->Open();
  if (versionOverride) unsetenv("MESA_GL_VERSION_OVERRIDE");
  if (!opened) return;
  BindGLFunctions(gl);
  BindFramebufferFunctions(gl, true);
}

GLContext::~GLContext() {
  gl = mSaved;
  mImpl.reset();
}

bool GLContext::HasDisplay() const { return mImpl->display != nullptr; }

const std::string& GLContext::GetProblem() const { return mImpl->problem; }

int ReadInteger(unsigned int name) {
  int value = 0;
  glGetIntegerv(name, &value);
  return value;
}

namespace {

std::array<int, 4> ReadFour(unsigned int name) {
  std::array<int, 4> values{};
  glGetIntegerv(name, values.data());
  return values;
}

}  // namespace

std::array<int, 4> ReadViewport() { return ReadFour(GL_VIEWPORT); }

std::array<int, 4> ReadScissorBox() { return ReadFour(GL_SCISSOR_BOX); }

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
  // A name the program lacks has location -1; the query then fails with a GL error and the zeros
  // are returned.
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
