#include "framework/gui/opengl/linux/Canvas.h"

#include "framework/gui/opengl/tests/GLContext.h"
#include "framework/gui/opengl/tests/RecordingGL.h"
#include "framework/gui/opengl/tests/linux/GLTrace.h"
#include "framework/gui/opengl/tests/linux/RendererFixture.h"
#include "framework/system/tests/DesktopPrograms.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Vantor::System::Common {
namespace {

using Linux::DesktopProgram;
using Testing::Call;

constexpr Colour kBlue{0, 0, 1, 1};
constexpr Colour kRed{1, 0, 0, 1};

std::string Hex(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

/// The lines of a program's output, without their line feeds.
std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(output.substr(at, end - at));
  return lines;
}

/// What xwininfo says of an X window: "Width" to "600", "Map State" to "IsViewable"...
std::map<std::string, std::string> AskXWinInfo(unsigned long window) {
  DesktopProgram program;
  std::map<std::string, std::string> fields;
  if (!program.Start({"xwininfo", "-id", Hex(window)})) return fields;
  const std::string output = program.ReadOutput();
  program.Wait();
  for (const std::string& line : Lines(output)) {
    const std::size_t colon = line.find(": ");
    const std::size_t start = line.find_first_not_of(' ');
    if (colon == std::string::npos || start >= colon) continue;
    fields[line.substr(start, colon - start)] = line.substr(colon + 2);
  }
  return fields;
}

/// A picture of the canvas's pixels, three bytes each, the top row first: blue, and red in the clip.
std::vector<unsigned char> BlueWithRed(const Size<int>& pixels, const Rect<int>& red) {
  std::vector<unsigned char> bytes;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      const bool inside = x >= red.x && x < red.x + red.width && y >= red.y && y < red.y + red.height;
      bytes.insert(bytes.end(),
                   {static_cast<unsigned char>(inside ? 255 : 0), 0, static_cast<unsigned char>(inside ? 0 : 255)});
    }
  return bytes;
}

std::vector<unsigned char> BytesOf(const ExportedBitmap& picture) {
  const Array<unsigned char>& bytes = picture.Get<1>();
  return {bytes.GetData(), bytes.GetData() + bytes.GetSize()};
}

std::vector<int> InfoOf(const ExportedBitmap& picture) {
  const BitmapInfo& info = picture.Get<0>();
  return {info.width, info.height, info.format, info.density};
}

/// Window canvases of the renderer on a screen of scale 2 (Xft.dpi 192), without anti-aliasing, on the path
/// the parameter names (true: shaders).
class WindowCanvasTest : public Testing::RendererTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Testing::RendererTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(DesktopProgram::Run({"xrdb", "-nocpp", "-merge"}, "Xft.dpi: 192\n"));
    Create({{kAntiAliasingOption, 0}, {kShadersOption, GetParam() ? 1u : 0u}});
    ASSERT_NE(GetOpenGL(), nullptr);
    ASSERT_EQ(GetOpenGL()->flags & OpenGL::kShaderFlag, GetParam() ? OpenGL::kShaderFlag : 0);
    mShared = glXGetCurrentContext();
  }

  void TearDown() override {
    mCanvases.clear();
    Testing::RendererTest::TearDown();
  }

  /// A shown platform window of the size in points and the canvas in it, sized alike at density 2 unless
  /// sized is false; at the place in points.
  Linux::OpenGL::Canvas& MakeCanvas(const Size<int>& size, bool sized = true, const Point<int>& place = {}) {
    System::Window& window = MakeWindow(kWindowStyleTitled, {place.x, place.y, size.width, size.height});
    EXPECT_EQ(GetView(window).GetPixelDensity(), 2);
    mCanvases.emplace_back(static_cast<Linux::OpenGL::Canvas*>(&mRenderer->CreateCanvas(window.GetSystemWindow())));
    if (sized) {
      EXPECT_TRUE(mCanvases.back()->SetSize(size, 2));
    }
    return *mCanvases.back();
  }

  /// The X parent of an X window.
  unsigned long ParentOf(unsigned long window) const {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(mPeer, window, &root, &parent, &children, &count);
    if (children) XFree(children);
    return parent;
  }

  std::vector<Reference<Linux::OpenGL::Canvas, false>> mCanvases;
  GLXContext mShared = nullptr;
};

TEST_P(WindowCanvasTest, TheChildWindowStaysOnePixelAndHiddenUntilSized) {
  Linux::OpenGL::Canvas& canvas = MakeCanvas({300, 200}, false);
  const unsigned long child = canvas.GetXWindow();
  ASSERT_NE(child, 0u);
  EXPECT_EQ(ParentOf(child), GetXWindow(*mWindows.back()));
  EXPECT_TRUE(canvas.IsWindow());
  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(mPeer, child, &attributes));
  EXPECT_EQ(attributes.all_event_masks, ExposureMask) << "no client selects input on it, the canvas only its exposes";
  EXPECT_EQ(attributes.do_not_propagate_mask, 0);
  std::map<std::string, std::string> info = AskXWinInfo(child);
  EXPECT_EQ(info["Width"] + " x " + info["Height"], "1 x 1");
  EXPECT_EQ(info["Map State"], "IsUnMapped");
  EXPECT_EQ(glXGetCurrentContext(), mShared) << "construction leaves the shared context current";

  EXPECT_TRUE(canvas.SetSize({300, 200}, 2));
  info = AskXWinInfo(child);
  EXPECT_EQ(info["Width"] + " x " + info["Height"], "600 x 400");
  EXPECT_EQ(info["Map State"], "IsViewable");
  EXPECT_NE(glXGetCurrentContext(), mShared) << "the canvas's own context";

  // An empty size is stored and goes no further.
  EXPECT_TRUE(canvas.SetSize({0, 100}, 2));
  EXPECT_EQ(canvas.GetSize(), (Size<int>{1, 100}));
  EXPECT_EQ(canvas.GetPixelSize(), (Size<float>{0.5f, 0.5f}));
  info = AskXWinInfo(child);
  EXPECT_EQ(info["Width"] + " x " + info["Height"], "600 x 400");
}

TEST_P(WindowCanvasTest, SetCurrentMapsTheCanvasOntoItsPixelsUnderTheFlippedUnclippedScissor) {
  Linux::OpenGL::Canvas& canvas = MakeCanvas({300, 200});
  canvas.SetCurrent();
  EXPECT_EQ(Testing::ReadViewport(), (std::array<int, 4>{0, 0, 600, 400}));
  EXPECT_EQ(Testing::ReadScissorBox(), (std::array<int, 4>{0, -32367, 32767, 32767}));
  EXPECT_EQ(mRenderer->GetCurrent(), &canvas);
  EXPECT_NE(glXGetCurrentContext(), mShared);
  mRenderer->BeginAccess();
  EXPECT_EQ(glXGetCurrentContext(), mShared);
  mRenderer->EndAccess();
  EXPECT_EQ(mRenderer->GetCurrent(), nullptr);
}

TEST_P(WindowCanvasTest, SetClipStoresPixelsAndScissorsFromTheBottomEdge) {
  Linux::OpenGL::Canvas& canvas = MakeCanvas({300, 200});
  canvas.SetCurrent();
  {
    Testing::RecordingGL recording;
    canvas.SetClip(10, 20, 30, 40);
    EXPECT_EQ(recording.calls,
              (std::vector<std::string>{Call("glGetError"), Call("glScissor", 20, 280, 60, 80), Call("glGetError")}));
  }
  canvas.SetClip(10, 20, 30, 40);
  EXPECT_EQ(canvas.GetClip(), (Rect<int>{20, 40, 60, 80}));
  EXPECT_EQ(Testing::ReadScissorBox(), (std::array<int, 4>{20, 280, 60, 80}));
  canvas.Flush();
  EXPECT_EQ(canvas.GetClip(), (Rect<int>{0, 0, 32767, 32767}));
  EXPECT_EQ(mRenderer->GetCurrent(), nullptr);
}

TEST_P(WindowCanvasTest, ATraceOfAFrameShowsTheGLTheSameScissors) {
  std::vector<std::string> tool = {KERF_CANVAS_FRAME};
  if (GetParam()) tool.push_back("shaders");
  bool traced = false;
  const std::vector<std::string> scissors = Testing::TraceCalls(tool, "glScissor", traced);
  ASSERT_TRUE(traced);
  EXPECT_EQ(scissors, (std::vector<std::string>{"glScissor(x = 0, y = -32367, width = 32767, height = 32767)",
                                                "glScissor(x = 20, y = 280, width = 60, height = 80)"}));
}

/// The current context draws with the canvas's vertex arrays, scissor and blending, without depth.
void ExpectDrawingState() {
  EXPECT_TRUE(Testing::ReadEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(Testing::ReadEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(Testing::ReadEnabled(GL_SCISSOR_TEST));
  EXPECT_TRUE(Testing::ReadEnabled(GL_BLEND));
  EXPECT_EQ(Testing::ReadInteger(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(Testing::ReadInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
}

TEST_P(WindowCanvasTest, ItsContextHasTheCanvasStateOfItsOwn) {
  MakeCanvas({300, 200});
  ExpectDrawingState();
  EXPECT_EQ(Testing::ReadInteger(GL_LINE_STIPPLE_PATTERN), 0x5555);
  EXPECT_EQ(Testing::ReadInteger(GL_LINE_STIPPLE_REPEAT), 1);
  int mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  EXPECT_EQ(mode, GL_MODULATE);
  // The textured program is in use from every SetCurrent on: with the positions off, a window's first
  // texture drew nothing.
  EXPECT_EQ(Testing::IsVertexAttribArrayEnabled(0), GetParam()) << "the positions, on the shader path";
}

// A plug-in's window is drawn before its host sizes it: its context had none of this state then, so the
// bitmaps drawn in that frame kept their clear colour alone and the controls cached in them never showed.
TEST_P(WindowCanvasTest, ItsContextHasTheCanvasStateBeforeItsFirstSize) {
  MakeCanvas({30, 20}, false).SetCurrent();
  ExpectDrawingState();
  EXPECT_EQ(Testing::IsVertexAttribArrayEnabled(0), GetParam()) << "the positions, on the shader path";
}

TEST_P(WindowCanvasTest, AFrameReadsBackAlikeThroughGLAndThroughTheWindow) {
  const struct {
    Size<int> size;
    Rect<int> clip;
    unsigned int bytes;
  } cases[] = {
      {{300, 200}, {10, 20, 30, 40}, 720000}, {{3, 2}, {0, 0, 3, 1}, 72},  // the top row red
  };
  for (const auto& c : cases) {
    Linux::OpenGL::Canvas& canvas = MakeCanvas(c.size);
    canvas.SetCurrent();
    mRenderer->Clear(kBlue);
    canvas.SetClip(c.clip.x, c.clip.y, c.clip.width, c.clip.height);
    mRenderer->Clear(kRed);
    canvas.Flush();
    const std::vector<unsigned char> expected = BlueWithRed(
        {c.size.width * 2, c.size.height * 2}, {c.clip.x * 2, c.clip.y * 2, c.clip.width * 2, c.clip.height * 2});
    ASSERT_EQ(expected.size(), c.bytes);

    const ExportedBitmap picture = canvas.ExportBitmap();
    EXPECT_EQ(InfoOf(picture), (std::vector<int>{c.size.width, c.size.height, 0, 2}));
    EXPECT_TRUE(BytesOf(picture) == expected) << c.size.width << " x " << c.size.height << " through GL";

    const Reference<ObjectOf<ExportedBitmap>> shown(mWindows.back()->CreateExportBitmapBuffer(0));
    mWindows.back()->ExportBitmap(*shown);
    EXPECT_EQ(InfoOf(shown->GetValue()), (std::vector<int>{c.size.width, c.size.height, 0, 2}));
    EXPECT_TRUE(BytesOf(shown->GetValue()) == expected) << c.size.width << " x " << c.size.height << " on screen";
  }
}

// The server has no pixels for the part of a window past the screen: its
// capture used to be refused whole, and a recording of it was all empty.
TEST_P(WindowCanvasTest, AWindowPastTheScreenEdgeIsCapturedWholeFromThePresentedFrame) {
  // 600 x 400 pixels at (1000, 600) of the 1280 x 800 screen: the red lies past its edges.
  Linux::OpenGL::Canvas& canvas = MakeCanvas({300, 200}, true, {500, 300});
  System::Window& window = *mWindows.back();
  const Reference<ObjectOf<ExportedBitmap>> shown(window.CreateExportBitmapBuffer(0));
  window.ExportBitmap(*shown);
  EXPECT_EQ(InfoOf(shown->GetValue()), (std::vector<int>{300, 200, 0, 2})) << "before a frame, what the server shows";
  canvas.SetCurrent();
  mRenderer->Clear(kBlue);
  canvas.SetClip(200, 150, 60, 30);
  mRenderer->Clear(kRed);
  canvas.Flush();
  const std::vector<unsigned char> expected = BlueWithRed({600, 400}, {400, 300, 120, 60});

  mRenderer->BeginAccess();
  window.ExportBitmap(*shown);
  EXPECT_EQ(glXGetCurrentContext(), mShared) << "the capture puts back the context it found";
  EXPECT_EQ(InfoOf(shown->GetValue()), (std::vector<int>{300, 200, 0, 2}));
  EXPECT_TRUE(BytesOf(shown->GetValue()) == expected);
  const unsigned char* bytes = shown->GetValue().Get<1>().GetData();
  window.ExportBitmap(*shown);
  EXPECT_EQ(shown->GetValue().Get<1>().GetData(), bytes) << "a capture reuses the buffer";
}

TEST_P(WindowCanvasTest, AnExposeMarksThePictureLostOnce) {
  // The server keeps no copy of the child's pixels: an uncovered canvas must be drawn again.
  Linux::OpenGL::Canvas& canvas = MakeCanvas({300, 200});
  bool lost = false;
  // Asked again after the wait ends: what it took once stays taken.
  const auto takeLost = [&] { return lost = lost || canvas.TakeLostFrame(); };
  EXPECT_TRUE(RunUntil(takeLost)) << "showing it exposes it";
  lost = false;
  XClearArea(mPeer, canvas.GetXWindow(), 0, 0, 0, 0, True);
  XFlush(mPeer);
  EXPECT_TRUE(RunUntil(takeLost));
  EXPECT_FALSE(canvas.TakeLostFrame()) << "told once";
}

TEST_P(WindowCanvasTest, ClicksOnTheCanvasReachTheView) {
  Linux::OpenGL::Canvas& canvas = MakeCanvas({300, 200});
  const std::string view = std::to_string(GetXWindow(*mWindows.back()));
  ASSERT_TRUE(XDoTool({"mousemove", "--sync", "--window", view, "100", "100"}));
  ::Window root = 0;
  ::Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int x = 0;
  int y = 0;
  unsigned int mask = 0;
  XQueryPointer(mPeer, GetXWindow(*mWindows.back()), &root, &child, &rootX, &rootY, &x, &y, &mask);
  EXPECT_EQ(child, canvas.GetXWindow()) << "the pointer is over the canvas";
  const struct {
    const char* button;
    const char* report;
  } clicks[] = {{"1", "down 0 0"}, {"3", "down 1 0"}};
  for (const auto& click : clicks) {
    ASSERT_TRUE(XDoTool({"click", click.button}));
    EXPECT_TRUE(RunUntil([&] { return mClient.Has(click.report); })) << "button " << click.button;
  }
}

TEST_P(WindowCanvasTest, DestroyingTheCanvasTakesItsWindowAndLeavesTheSharedContextCurrent) {
  MakeCanvas({300, 200}).SetCurrent();
  mCanvases.clear();
  EXPECT_EQ(glXGetCurrentContext(), mShared);
  EXPECT_EQ(mRenderer->GetCurrent(), nullptr) << "it was the current canvas";
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(mPeer, GetXWindow(*mWindows.back()), &root, &parent, &children, &count);
  if (children) XFree(children);
  EXPECT_EQ(count, 0u);
}

TEST_P(WindowCanvasTest, ACanvasWithoutAViewDrawsWhereNothingShows) {
  mCanvases.emplace_back(static_cast<Linux::OpenGL::Canvas*>(&mRenderer->CreateCanvas(nullptr)));
  Linux::OpenGL::Canvas& canvas = *mCanvases.back();
  EXPECT_TRUE(canvas.SetSize({40, 30}, 2));
  EXPECT_EQ(ParentOf(canvas.GetXWindow()), mRoot);
  std::map<std::string, std::string> info = AskXWinInfo(canvas.GetXWindow());
  EXPECT_EQ(info["Width"] + " x " + info["Height"], "80 x 60");
  EXPECT_EQ(info["Map State"], "IsUnMapped");
  canvas.SetCurrent();
  EXPECT_EQ(Testing::ReadViewport(), (std::array<int, 4>{0, 0, 80, 60}));
}

/// The window canvases of an anti-aliased renderer: they draw into multisampled framebuffers of their own.
class AntiAliasedCanvasTest : public WindowCanvasTest {
 protected:
  void SetUp() override {
    Testing::RendererTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(DesktopProgram::Run({"xrdb", "-nocpp", "-merge"}, "Xft.dpi: 192\n"));
    Create({{kAntiAliasingOption, 1}, {kShadersOption, GetParam() ? 1u : 0u}});
    ASSERT_NE(GetOpenGL(), nullptr);
    if (GetOpenGL()->GetSamples() < 2) GTEST_SKIP() << "the GL has no multisampled framebuffers";
  }
};

// A multisampled window used to be resolved by the GL at each present, and
// after frames drawn in parts the server showed a column the GL no longer held.
TEST_P(AntiAliasedCanvasTest, FramesDrawnInPartsAreOnTheWindowWhatTheGLHolds) {
  Linux::OpenGL::Canvas& canvas = MakeCanvas({300, 200});
  canvas.SetCurrent();
  mRenderer->Clear(kBlue);
  canvas.Flush();
  const Rect<int> parts[] = {{10, 20, 30, 40}, {200, 150, 1, 50}, {0, 0, 300, 1}};
  std::vector<unsigned char> expected = BlueWithRed({600, 400}, {});
  for (const Rect<int>& part : parts) {
    canvas.SetCurrent();
    canvas.SetClip(part.x, part.y, part.width, part.height);
    mRenderer->Clear(kRed);
    canvas.Flush();
    // The part turns red; the rest keeps what the frames before drew.
    const std::vector<unsigned char> red =
        BlueWithRed({600, 400}, {part.x * 2, part.y * 2, part.width * 2, part.height * 2});
    for (std::size_t i = 0; i < expected.size(); i += 3)
      if (red[i] == 255) std::copy_n(red.begin() + static_cast<long>(i), 3, expected.begin() + static_cast<long>(i));
    EXPECT_TRUE(BytesOf(canvas.ExportBitmap()) == expected) << "through GL after " << part.x << "," << part.y;
    const Reference<ObjectOf<ExportedBitmap>> shown(mWindows.back()->CreateExportBitmapBuffer(0));
    mWindows.back()->ExportBitmap(*shown);
    EXPECT_TRUE(BytesOf(shown->GetValue()) == expected) << "on screen after " << part.x << "," << part.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, AntiAliasedCanvasTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Shaders" : "FixedFunction"); });

INSTANTIATE_TEST_SUITE_P(Paths, WindowCanvasTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Shaders" : "FixedFunction"); });

}  // namespace
}  // namespace Vantor::System::Common
