/*
 * Checks what Renderer::Create gives for different options, displays and GL versions, and what is
 * left when the renderer goes. The tests create renderers through the fixture, which holds one at
 * a time, and compare the reported configuration, the globals, the log and the format of the
 * current GLX context with what is expected. Many of them read GL or GLX directly after Create,
 * which works because Create leaves the shared context current. The OlderGLTest cases need a
 * process that has not used GLX yet and skip themselves otherwise.
 */
#include "framework/gui/opengl/linux/OpenGL.h"

#include "framework/gui/opengl/tests/GLContext.h"
#include "framework/gui/opengl/tests/LogCapture.h"
#include "framework/gui/opengl/tests/linux/RendererFixture.h"
#include "framework/system/tests/DesktopPrograms.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glx.h>

#include <gtest/gtest.h>

// Xlib's name for its result type hides the renderer's Status.
#undef Status

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace Vantor::System::Common {
namespace {

using Testing::LogLine;
using Entries = std::vector<std::pair<unsigned int, unsigned int>>;

constexpr Key32 kUnknownOption{0x123456u};

// Turns the keys into plain numbers, in the order the configuration iterates, so that a list can
// be compared and printed.
Entries EntriesOf(const Renderer::Configuration& configuration) {
  Entries entries;
  for (const auto& item : configuration) entries.emplace_back(item.key.GetValue(), item.value);
  return entries;
}

/// The configuration GetConfiguration reports, in key order, for retina, anti-aliasing, shaders, texture
/// rendering and true full screen.
Entries Reported(unsigned int retina, unsigned int antialiasing, unsigned int shaders, unsigned int textures,
                 unsigned int fullscreen) {
  // The comparison goes by position, so the keys must stay in ascending order, which is not the
  // order of the parameters. Reported(0, 1, 0, 1, 1), the defaults, has anti-aliasing, texture
  // rendering and full screen on, and retina and shaders off.
  return {
      {0x5972E7, antialiasing}, {0x59739E, fullscreen}, {0x5973D1, retina}, {0x5974DC, shaders}, {0x597571, textures}};
}

/// What the configuration of the current context has.
struct ContextFormat {
  // The fields start at -1, so that a format that could not be read never equals an expected one.
  int doubleBuffered = -1;
  int stencil = -1;
  int sampleBuffers = -1;
  int samples = -1;
  int width = -1;  ///< of the drawable
  int height = -1;

  bool operator==(const ContextFormat&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const ContextFormat& f) {
    return out << "double " << f.doubleBuffered << ", stencil " << f.stencil << ", sample buffers " << f.sampleBuffers
               << ", samples " << f.samples << ", " << f.width << " x " << f.height;
  }
};

ContextFormat ReadContextFormat() {
  ContextFormat format;
  Display* display = glXGetCurrentDisplay();
  GLXContext context = glXGetCurrentContext();
  if (!display || !context) return format;
  int id = 0;
  // The context knows its configuration by ID only. Choosing by that ID makes GLX ignore other
  // attributes and gives the one handle the attribute queries need.
  glXQueryContext(display, context, GLX_FBCONFIG_ID, &id);
  const int wanted[] = {GLX_FBCONFIG_ID, id, None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
  if (!configs) return format;
  glXGetFBConfigAttrib(display, configs[0], GLX_DOUBLEBUFFER, &format.doubleBuffered);
  glXGetFBConfigAttrib(display, configs[0], GLX_STENCIL_SIZE, &format.stencil);
  glXGetFBConfigAttrib(display, configs[0], GLX_SAMPLE_BUFFERS, &format.sampleBuffers);
  glXGetFBConfigAttrib(display, configs[0], GLX_SAMPLES, &format.samples);
  // Frees the array alone; the size below comes from the drawable, not from the configuration.
  XFree(configs);
  unsigned int side = 0;
  glXQueryDrawable(display, glXGetCurrentDrawable(), GLX_WIDTH, &side);
  format.width = static_cast<int>(side);
  glXQueryDrawable(display, glXGetCurrentDrawable(), GLX_HEIGHT, &side);
  format.height = static_cast<int>(side);
  return format;
}

class RendererCreationTest : public Testing::RendererTest {};

TEST_F(RendererCreationTest, EmptyOptionsGiveTheOpenGLRendererWithTheDefaultsInForce) {
  // Captures from before Create, since the lines checked below are logged while the renderer is
  // made.
  Testing::LogCapture log;
  Renderer& renderer = Create({});
  EXPECT_EQ(renderer.GetType(), Key32(0xC84A868Au));
  EXPECT_TRUE(renderer.Status());
  EXPECT_EQ(EntriesOf(renderer.GetConfiguration()), Reported(0, 1, 0, 1, 1));
  ASSERT_NE(GetOpenGL(), nullptr);
  // Equality, not a bit test: the shader flag must be off by default.
  EXPECT_EQ(GetOpenGL()->flags, OpenGL::kFramebufferFlag);

  // Read past the renderer's table, from the shared context Create leaves current.
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // Searching backwards from position 0 can match at the start only, so this tests a prefix and
  // leaves the Mesa version open.
  EXPECT_EQ(version.rfind("4.5 (Compatibility Profile) Mesa ", 0), 0u) << version;
  const LogLine line{Debug::kLogTrace, "GL_VERSION \"" + version + "\""};
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), line), 1) << line;
  EXPECT_TRUE(log.Of(Debug::kLogFailure).empty()) << "no GL error on the way";
}

TEST_F(RendererCreationTest, EachOptionIsReportedAsItTookEffect) {
  using Option = Testing::RendererTest::Option;
  // The reported value can differ from the one asked for: retina asked for on a screen of scale 1
  // comes back as 0, shaders set to 9 come back as 1, and a key of no option is not reported at
  // all.
  const struct {
    const char* name;
    std::vector<Option> options;
    Entries reported;
  } cases[] = {
      {"shaders", {{kShadersOption, 1}}, Reported(0, 1, 1, 1, 1)},
      {"no texture rendering", {{kRenderToTextureOption, 0}}, Reported(0, 1, 0, 0, 1)},
      {"no anti-aliasing", {{kAntiAliasingOption, 0}}, Reported(0, 0, 0, 1, 1)},
      {"no true full screen", {{kTrueFullscreenOption, 0}}, Reported(0, 1, 0, 1, 0)},
      {"retina on a standard screen", {{kRetinaOption, 1}}, Reported(0, 1, 0, 1, 1)},
      {"no renderer off", {{kNoRendererOption, 0}}, Reported(0, 1, 0, 1, 1)},
      {"keys of no option", {{kUnknownOption, 1}, {kShadersOption, 9}}, Reported(0, 1, 1, 1, 1)},
  };
  for (const auto& c : cases) {
    Renderer::Configuration configuration;
    for (const auto& [key, value] : c.options) configuration.Insert(key, value);
    Renderer& renderer = Create(configuration);
    EXPECT_EQ(renderer.GetType(), Key32("OpenGL")) << c.name;
    EXPECT_EQ(EntriesOf(renderer.GetConfiguration()), c.reported) << c.name;
  }
}

TEST_F(RendererCreationTest, TheSharedContextIsSingleBufferedWithStencilOnAHiddenPixel) {
  const struct {
    const char* name;
    unsigned int antialiasing;
    // The values stand in the order of ContextFormat's fields: not double-buffered, 8 stencil
    // bits, no sample buffers, no samples, 1 × 1 pixel. Both cases expect the same, so
    // anti-aliasing must not change the shared context.
    ContextFormat format;
  } cases[] = {
      // The samples live in the window canvases' framebuffers.
      {"anti-aliased", 1, {0, 8, 0, 0, 1, 1}},
      {"plain", 0, {0, 8, 0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    Renderer::Configuration configuration;
    configuration.Insert(kAntiAliasingOption, c.antialiasing);
    Renderer& renderer = Create(configuration);
    EXPECT_EQ(ReadContextFormat(), c.format) << c.name;
    // Remembered and then released, so that BeginAccess has something to restore; otherwise the
    // check would pass with a context that was current all along.
    const GLXContext shared = glXGetCurrentContext();
    glXMakeContextCurrent(glXGetCurrentDisplay(), None, None, nullptr);
    renderer.BeginAccess();
    EXPECT_EQ(glXGetCurrentContext(), shared) << c.name << ": BeginAccess makes it current again";
    EXPECT_TRUE(GetOpenGL()->inAccess) << c.name;
    renderer.EndAccess();
    EXPECT_FALSE(GetOpenGL()->inAccess) << c.name;
  }
}

TEST_F(RendererCreationTest, NoRendererWantedGivesTheNullRendererAndKeepsFullScreen) {
  // Both globals start opposite to what their options ask for, so the test can tell a global that
  // was written (retina) from one that was left alone (full screen). The fixture's TearDown resets
  // them.
  g_enableretina = true;
  g_truefullscreen = false;
  Renderer& renderer = Create({{kNoRendererOption, 1}, {kRetinaOption, 0}, {kTrueFullscreenOption, 1}});
  EXPECT_EQ(&renderer, Vantor::Detail::NullInstance<Renderer>::instance);
  EXPECT_FALSE(renderer.Status());
  EXPECT_FALSE(g_enableretina);
  EXPECT_FALSE(g_truefullscreen) << "left as it was";
  EXPECT_EQ(glXGetCurrentContext(), nullptr) << "no GL work";
}

TEST_F(RendererCreationTest, WithoutADisplayTheNullRendererStandsIn) {
  // Copied before unsetenv, which may invalidate the pointer. DISPLAY must be set at this point.
  const std::string display = getenv("DISPLAY");
  unsetenv("DISPLAY");
  Testing::LogCapture log;
  Renderer& renderer = Create({});
  // Put back before the checks, because a failed ASSERT returns at once and would leave the
  // variable unset.
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(&renderer, Vantor::Detail::NullInstance<Renderer>::instance);
  ASSERT_FALSE(log.Of(Debug::kLogFailure).empty());
  EXPECT_EQ(log.Of(Debug::kLogFailure).back(), "OpenGL: no X display");
}

TEST_F(RendererCreationTest, TheLastReleaseDeinitialisesAndLeavesNoContextCurrent) {
  // Shaders are on so that there is a program to look for, which shows that the renderer had live
  // GL objects before its release.
  Create({{kShadersOption, 1}});
  ASSERT_NE(GetOpenGL(), nullptr);
  const unsigned int program = GetOpenGL()->untexturedProgram.program;
  ASSERT_TRUE(glIsProgram(program));
  // Made after Create, so it holds only what the release logs; comparing the whole list also rules
  // out failure lines.
  Testing::LogCapture log;
  // Drops the fixture's reference, which ends the renderer here instead of in TearDown.
  mRenderer = nullptr;
  EXPECT_EQ(glXGetCurrentContext(), nullptr);
  EXPECT_EQ(log.lines, (std::vector<LogLine>{{Debug::kLogTrace, "~OpenGL"}}));
}

/// A server whose screens have a scale of 2 (Xft.dpi 192), set before the renderer reads them.
class DenseRendererTest : public Testing::RendererTest {
 protected:
  void SetUp() override {
    Testing::RendererTest::SetUp();
    // A skip in the base SetUp still returns here, and xrdb would then have no server to talk to.
    if (IsSkipped()) return;
    // 192 dpi against the usual 96 gives the scale of 2. It must be merged before a test calls
    // Create.
    ASSERT_TRUE(Linux::DesktopProgram::Run({"xrdb", "-nocpp", "-merge"}, "Xft.dpi: 192\n"));
  }
};

TEST_F(DenseRendererTest, HighDensityOutputAsksForTwoSamplesAndWithoutItFour) {
  const struct {
    unsigned int retina;
    unsigned int antialiasing;
    // GetSamples answers 2 with retina and anti-aliasing, 4 with anti-aliasing alone and 1 without
    // anti-aliasing.
    int samples;
  } cases[] = {{1, 1, 2}, {0, 1, 4}, {1, 0, 1}};
  for (const auto& c : cases) {
    Renderer::Configuration configuration;
    configuration.Insert(kRetinaOption, c.retina);
    configuration.Insert(kAntiAliasingOption, c.antialiasing);
    Renderer& renderer = Create(configuration);
    EXPECT_EQ(g_enableretina, c.retina == 1);
    EXPECT_EQ(EntriesOf(renderer.GetConfiguration()), Reported(c.retina, c.antialiasing, 0, 1, 1));
    ASSERT_NE(GetOpenGL(), nullptr);
    EXPECT_EQ(GetOpenGL()->GetSamples(), c.samples) << "retina " << c.retina;
    EXPECT_EQ(ReadContextFormat().samples, 0) << "the windows are single-sampled";
  }
}

/// What Mesa is told to be (it reads this when the process first uses GLX), and what follows.
struct GLOverride {
  const char* name;
  const char* version;
  const char* extensions;  ///< MESA_EXTENSION_OVERRIDE, or null
  // Whether framebuffer objects are expected to be available under this override.
  bool framebuffers;
};

// Lets GoogleTest print a parameter by its name instead of its bytes.
void PrintTo(const GLOverride& override, std::ostream* out) { *out << override.name; }

class OlderGLTest : public Testing::RendererTest, public ::testing::WithParamInterface<GLOverride> {
 protected:
  void SetUp() override {
    // Comes before the base SetUp, which loads the driver through HoldGLXDriver; an override set
    // after that would have no effect. In a run of all tests in one process the first use of GLX
    // therefore makes the later cases skip.
    if (Testing::GLXWasUsedBefore()) GTEST_SKIP() << "Mesa reads an override when the process first uses GLX only";
    setenv("MESA_GL_VERSION_OVERRIDE", GetParam().version, 1);
    if (GetParam().extensions) setenv("MESA_EXTENSION_OVERRIDE", GetParam().extensions, 1);
    Testing::RendererTest::SetUp();
  }
  // GoogleTest calls this after a skip as well, so it must cope with a SetUp that stopped at its
  // first line.
  void TearDown() override {
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    unsetenv("MESA_EXTENSION_OVERRIDE");
    Testing::RendererTest::TearDown();
  }
};

/// The GL's own entry point of the name.
template <class Function>
Function EntryPoint(const char* name) {
  // GLX may answer with a non-null pointer even for a function the context does not support, so
  // the result serves for comparison, not as proof of support.
  return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

TEST_P(OlderGLTest, FramebufferObjectsComeFromTheExtensionByItsOwnNames) {
  Renderer& renderer = Create({});
  ASSERT_NE(GetOpenGL(), nullptr);
  const bool framebuffers = GetParam().framebuffers;
  EXPECT_FLOAT_EQ(OpenGL::GetVersion(), 2.1f);
  // The windows are single-sampled: without framebuffer objects there is none to draw them multisampled.
  EXPECT_EQ(EntriesOf(renderer.GetConfiguration()), Reported(0, framebuffers ? 1 : 0, 0, framebuffers ? 1 : 0, 1));
  if (!framebuffers) {
    // Without framebuffer objects the table has no glGenFramebuffers to call, while binding and
    // mipmap generation go to the renderer's own replacements and can still be called. The checks
    // below need the real functions, hence the return.
    EXPECT_EQ(gl.glGenFramebuffers, nullptr);
    EXPECT_EQ(gl.glBindFramebuffer, &OpenGL::Private::glBindFramebuffer_NULL);
    EXPECT_EQ(gl.glGenerateMipmap, &OpenGL::Private::GenerateMipmap);
    return;
  }
  // The extension names them without a suffix; the suffixed ones belong to the older extension.
#define VANTOR_EXPECT_UNSUFFIXED(name, ...) EXPECT_EQ(gl.name, EntryPoint<decltype(gl.name)>(#name)) << #name;
  // The list macro applies the check to each function it names: for a name N it compares gl.N with
  // the entry point GLX gives for the string "N", cast to the type of that table entry.
  VANTOR_GL_FRAMEBUFFER_FUNCTIONS(VANTOR_EXPECT_UNSUFFIXED)
#undef VANTOR_EXPECT_UNSUFFIXED
  EXPECT_NE(GetOpenGL()->ownFramebuffer, 0u) << "the GL named the renderer's framebuffer";
}

// A leading minus in the extension list takes an extension away. The names become part of the test
// names, so they may hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(Overrides, OlderGLTest,
                         ::testing::Values(GLOverride{"GL21", "2.1", nullptr, true},
                                           // Mesa keeps the older extension whatever it is told.
                                           GLOverride{"GL21WithoutFramebufferObjects", "2.1",
                                                      "-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantor::System::Common
