#include "framework/gui/opengl/CheckGLError.h"

#include "framework/gui/opengl/GLFunctions.h"
#include "framework/gui/opengl/tests/GLContext.h"
#include "framework/gui/opengl/tests/LogCapture.h"
#include "framework/gui/opengl/tests/RecordingGL.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Vantor::System::Common {
namespace {

using Testing::Call;
using Testing::LogLine;

class CheckGLErrorTest : public ::testing::Test {
 protected:
  Testing::RecordingGL mGL;
  Testing::LogCapture mLog;
};

TEST_F(CheckGLErrorTest, EachErrorIsOneLineOfTheLabelASpaceAndTheErrorsNameNeverItsValue) {
  const struct {
    unsigned int error;
    const char* label;
    const char* line;
  } cases[] = {
      {0x0500, "OpenGL::Init", "OpenGL::Init GL_INVALID_ENUM"},
      {0x0501, "SetClip", "SetClip GL_INVALID_VALUE"},
      {0x0502, "SetClip", "SetClip GL_INVALID_OPERATION"},
      {0x0503, "Render", "Render GL_STACK_OVERFLOW"},
      {0x0504, "Render", "Render GL_STACK_UNDERFLOW"},
      {0x0505, "Flush", "Flush GL_OUT_OF_MEMORY"},
      {0x0506, "Flush", "Flush GL_INVALID_FRAMEBUFFER_OPERATION"},
      {0x0507, "Init", "Init GL_CONTEXT_LOST"},
      {0x8031, "Render", "Render GL_TABLE_TOO_LARGE1"},
      {0x1234, "OpenGL::Deinit", "OpenGL::Deinit (unknown)"},
      {0xFFFFFFFF, "OpenGL::Deinit", "OpenGL::Deinit (unknown)"},
  };
  for (const auto& c : cases) {
    mLog.lines.clear();
    mGL.calls.clear();
    mGL.errors = {c.error};
    CheckGLError::Check(CStringView(c.label));
    EXPECT_EQ(mLog.lines, (std::vector<LogLine>{{Debug::kLogFailure, c.line}})) << std::hex << c.error;
    EXPECT_EQ(mGL.calls, (std::vector<std::string>{Call("glGetError")})) << "one call per check";
  }
  EXPECT_EQ(std::string("OpenGL::Init GL_INVALID_ENUM").size(), 28u);
}

TEST_F(CheckGLErrorTest, WithoutAnErrorNothingIsWritten) {
  { CheckGLError check("OpenGL::Init"); }
  EXPECT_TRUE(mLog.lines.empty());
  EXPECT_EQ(mGL.calls, (std::vector<std::string>{Call("glGetError"), Call("glGetError")}));
}

TEST_F(CheckGLErrorTest, TwoPendingErrorsGoOneToTheOpeningAndOneToTheClosingCheck) {
  mGL.errors = {0x0501, 0x0502};
  {
    CheckGLError check("SetClip");
    EXPECT_EQ(mLog.lines, (std::vector<LogLine>{{Debug::kLogFailure, "SetClip GL_INVALID_VALUE"}}));
    gl.glEnable(0x0C11);  // the operation goes on
  }
  EXPECT_EQ(mLog.Of(Debug::kLogFailure),
            (std::vector<std::string>{"SetClip GL_INVALID_VALUE", "SetClip GL_INVALID_OPERATION"}));
  CheckGLError::Check(CStringView("SetClip"));
  EXPECT_EQ(mLog.lines.size(), 2u) << "a third check finds nothing";
  EXPECT_EQ(mGL.calls, (std::vector<std::string>{Call("glGetError"), Call("glEnable", 0x0C11u), Call("glGetError"),
                                                 Call("glGetError")}));
}

TEST_F(CheckGLErrorTest, AnExceptionLeavingTheScopeStillGetsTheClosingCheck) {
  bool caught = false;
  try {
    CheckGLError check("OpenGL::Init");
    mGL.errors = {0x0505};
    throw std::runtime_error("step failed");
  } catch (const std::runtime_error&) {
    caught = true;
    EXPECT_EQ(mLog.lines, (std::vector<LogLine>{{Debug::kLogFailure, "OpenGL::Init GL_OUT_OF_MEMORY"}}))
        << "checked while unwinding, before the exception arrived";
  }
  EXPECT_TRUE(caught);
  EXPECT_EQ(mGL.calls.size(), 2u);
}

// In a real context.
class CheckGLErrorInContextTest : public Testing::ContextTest {};

TEST_F(CheckGLErrorInContextTest, ReportsWhatTheGLRaised) {
  Testing::ClearErrors();
  Testing::LogCapture capture;
  {
    CheckGLError check("EnableBlend");
    gl.glEnable(0x1234);  // no such capability
  }
  EXPECT_EQ(capture.lines, (std::vector<LogLine>{{Debug::kLogFailure, "EnableBlend GL_INVALID_ENUM"}}));
}

TEST_F(CheckGLErrorInContextTest, AnErrorFreeCheckMakesNoHeapCall) {
  Testing::ClearErrors();
  CheckGLError::Check(CStringView("Render"));  // the GL's first call of the thread may set itself up
  Vantor::Testing::AudioThreadCounter counter;
  for (int i = 0; i < 100; ++i) {
    CheckGLError check("Render");
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
}

}  // namespace
}  // namespace Vantor::System::Common
