#include "hosts/common/HostGLContext.h"

#include "hosts/common/HostMainLoop.h"

// Before the GLX headers: X11 defines None, which the test library names.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace Vantor::System::Common {
namespace {

/// A context on a small off-screen buffer of its own.
class Context {
 public:
  Context(Display* display, GLXFBConfig config) : mDisplay(display) {
    const int size[] = {GLX_PBUFFER_WIDTH, 2, GLX_PBUFFER_HEIGHT, 2, None};
    mBuffer = glXCreatePbuffer(display, config, size);
    mContext = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
  }
  ~Context() {
    if (glXGetCurrentContext() == mContext) glXMakeContextCurrent(mDisplay, None, None, nullptr);
    glXDestroyContext(mDisplay, mContext);
    glXDestroyPbuffer(mDisplay, mBuffer);
  }
  bool MakeCurrent() const { return glXMakeContextCurrent(mDisplay, mBuffer, mBuffer, mContext); }
  GLXContext Get() const noexcept { return mContext; }
  /// Clears the buffer to red or blue with this context current.
  void Clear(bool red) const {
    MakeCurrent();
    glClearColor(red ? 1 : 0, 0, red ? 0 : 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
  }
  /// The red of the buffer's first pixel, read with this context current.
  int Red() const {
    MakeCurrent();
    unsigned char pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return pixel[0];
  }

 private:
  Display* mDisplay;
  GLXPbuffer mBuffer = 0;
  GLXContext mContext = nullptr;
};

/// One connection for the process, never closed: Mesa's software driver
/// loses 128 bytes whenever the last display that used GLX closes.
Display* OpenDisplay() {
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

class HostGLContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server (scripts/test starts one)";
    mDisplay = OpenDisplay();
    ASSERT_NE(mDisplay, nullptr);
    const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(mDisplay, DefaultScreen(mDisplay), attributes, &count);
    ASSERT_TRUE(configs && count > 0);
    for (int i = 0; i < 3; ++i) mContexts.push_back(std::make_unique<Context>(mDisplay, configs[0]));
    XFree(configs);
  }
  void TearDown() override { mContexts.clear(); }

  Display* mDisplay = nullptr;
  /// The host's, then two editors'.
  std::vector<std::unique_ptr<Context>> mContexts;
};

TEST_F(HostGLContextTest, TwoEditorsDrawingInHostCallsLeaveTheHostsContextCurrentAndTheirPicturesAlone) {
  // A host whose own context is current before each idle and which draws
  // after it without making it current again. A context of ours left
  // current used to take the host's drawing.
  const Context& host = *mContexts[0];
  for (int round = 0; round < 2; ++round) {
    for (unsigned int editor = 1; editor <= 2; ++editor) {
      ASSERT_TRUE(host.MakeCurrent());
      {
        const HostMainLoop::Hold idle;
        mContexts[editor]->Clear(false);
      }
      EXPECT_EQ(glXGetCurrentContext(), host.Get()) << "editor " << editor;
      glClearColor(1, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glFinish();
    }
  }
  for (unsigned int editor = 1; editor <= 2; ++editor) EXPECT_EQ(mContexts[editor]->Red(), 0) << "editor " << editor;
  EXPECT_EQ(host.Red(), 255) << "the host's drawing went where it meant";
}

TEST_F(HostGLContextTest, WithoutAHostContextNoneIsCurrentAfterwardsAndInnerScopesLeaveOursAlone) {
  glXMakeContextCurrent(mDisplay, None, None, nullptr);
  {
    const HostGLContext outer;
    ASSERT_TRUE(mContexts[1]->MakeCurrent());
    {
      const HostGLContext inner;
      ASSERT_TRUE(mContexts[2]->MakeCurrent());
    }
    EXPECT_EQ(glXGetCurrentContext(), mContexts[2]->Get()) << "a call that re-entered the wrapper gives nothing back";
  }
  EXPECT_EQ(glXGetCurrentContext(), nullptr);
}

}  // namespace
}  // namespace Vantor::System::Common
