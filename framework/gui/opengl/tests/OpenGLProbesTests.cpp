/*
 * Tests the two probes that read the GL's description strings: GetVersion, which parses a number
 * from the version text, and CheckExtension, which searches the extension list. Most cases feed
 * prepared strings through a recording GL and also expect the string read to be traced to the log
 * on every call. The rest ask a real Mesa context, with and without a version override.
 */
#include "framework/gui/opengl/OpenGL.h"

#include "framework/gui/opengl/tests/GLContext.h"
#include "framework/gui/opengl/tests/LogCapture.h"
#include "framework/gui/opengl/tests/RecordingGL.h"

#include <gtest/gtest.h>

namespace Vantor::System::Common {
namespace {

using Testing::LogLine;

constexpr unsigned int kVersion = 0x1F02;
constexpr unsigned int kExtensions = 0x1F03;

class OpenGLProbesTest : public ::testing::Test {
 protected:
  Testing::RecordingGL mGL;
  Testing::LogCapture mLog;
};

TEST_F(OpenGLProbesTest, TheVersionIsTheNumberBeforeTheFirstSpaceToOneDecimal) {
  // 3.25 and 3.75 are exact in binary, so they are true ties: 32.5 tenths becomes 32 and 37.5
  // becomes 38. A text without a space yields 0 even when it is a plain number.
  const struct {
    const char* text;
    float version;
  } cases[] = {
      {"2.1 ATI-1.68.20", 2.1f},
      {"4.1 Metal - 83.1", 4.1f},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", 4.5f},
      {"3.25 Driver", 3.2f},  // 32.5 tenths: a half goes to the even neighbour
      {"3.75 Driver", 3.8f},
      {"2.1", 0},  // no space
      {"", 0},
      {nullptr, 0},  // no text at all reads as an empty one
  };
  for (const auto& c : cases) {
    mGL.texts[kVersion] = c.text;
    mLog.lines.clear();
    EXPECT_FLOAT_EQ(OpenGL::GetVersion(), c.version) << (c.text ? c.text : "null");
    const std::string quoted = std::string("GL_VERSION \"") + (c.text ? c.text : "") + "\"";
    EXPECT_EQ(mLog.lines, (std::vector<LogLine>{{Debug::kLogTrace, quoted}}));
  }
}

TEST_F(OpenGLProbesTest, AnExtensionIsFoundAsASubstringOfTheListInAnyCase) {
  const char* list = "GL_ARB_multitexture GL_ARB_framebuffer_object GL_EXT_blend_minmax";
  // An empty name is found in every list, even an empty or null one, while a name longer than the
  // list must fail without reading past its end.
  const struct {
    const char* extensions;
    const char* name;
    bool found;
  } cases[] = {
      {list, "GL_ARB_framebuffer_object", true},
      {list, "gl_arb_framebuffer_object", true},
      {list, "GL_ARB_framebuffer", true},         // inside a longer name
      {list, "framebuffer_object GL_EXT", true},  // spaces are plain bytes
      {list, "GL_EXT_blend_minmax", true},        // at the very end
      {list, "GL_ARB_framebuffer_objects", false},
      {list, "GL_APPLE_flush_render", false},
      {list, "", true},
      {"GL_A", "GL_AB", false},  // longer than the list
      {"", "", true},
      {nullptr, "GL_ARB_multitexture", false},
      {nullptr, "", true},
  };
  for (const auto& c : cases) {
    mGL.texts[kExtensions] = c.extensions;
    mLog.lines.clear();
    EXPECT_EQ(OpenGL::CheckExtension(CStringView(c.name)), c.found)
        << c.name << " in " << (c.extensions ? c.extensions : "null");
    const std::string line = std::string("GL_EXTENSIONS ") + (c.extensions ? c.extensions : "");
    EXPECT_EQ(mLog.lines, (std::vector<LogLine>{{Debug::kLogTrace, line}})) << "the whole list, at every call";
  }
}

class OpenGLProbesInContextTest : public Testing::ContextTest {};
class OpenGLVersionOverrideTest : public Testing::VersionOverrideTest {};

TEST_F(OpenGLVersionOverrideTest, MesaAsked2Point1Answers2Point1) {
  Open("2.1");
  // A skip or fatal failure inside Open returns only from Open, so the test has to ask before it
  // uses a context that may not be there.
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_FLOAT_EQ(OpenGL::GetVersion(), 2.1f);
}

TEST_F(OpenGLVersionOverrideTest, MesaAsked3Point0Answers3Point0) {
  Open("3.0");
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_FLOAT_EQ(OpenGL::GetVersion(), 3.0f);
}

TEST_F(OpenGLProbesInContextTest, TheGLsOwnListNamesTheFramebufferObjectExtension) {
  // Asked in lower case, so the match also relies on the search ignoring case.
  EXPECT_TRUE(OpenGL::CheckExtension(CStringView("gl_arb_framebuffer_object")));
  EXPECT_FALSE(OpenGL::CheckExtension(CStringView("GL_KERF_no_such_extension")));
}

}  // namespace
}  // namespace Vantor::System::Common
