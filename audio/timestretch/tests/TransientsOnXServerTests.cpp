/*
 * Real X11 input goes in at one end and pixels come out at the other. SetUp puts a transients view
 * over a sample display in a window and fixes the zoom, so that frames and pixels relate by known
 * numbers. The test sends pointer and key events, waits for the event loop to deliver them, and
 * picks the view's last line and triangle lists out of the recorded renderer calls. OpenGL draws
 * those lists again, and the picture must equal one computed pixel by pixel.
 */
#include "audio/dsp/Library.h"
#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleDisplay.h"
#include "audio/timestretch/Library.h"
#include "audio/timestretch/TransientsView.h"
#include "audio/timestretch/tests/ViewsFixture.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/system/Graphic.h"
#include "framework/testing/picture/HoldGLXDriver.h"
#include "framework/testing/picture/PictureRenderer.h"
// Last: Xlib's macros would rename the toolkit's names.
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The transients view over a sample display in a window of the X11 layer:
// xdotool holds Shift and clicks, and the geometry the view then makes is
// drawn by the OpenGL renderer and compared with a picture the test works
// out itself.

namespace Chrona::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Vantor::Reference;
using Vantor::System::Common::Testing::Differences;
using Vantor::System::Common::Testing::Lines;
using Vantor::System::Common::Testing::Picture;
using Call = GLX::Testing::RecordingRenderer::Call;

constexpr int kWidth = 300, kHeight = 200;
/// Frames a pixel: the display shows frames 0 to 90000.
constexpr float kFramesPerPixel = 300.0f;
/// Solid colours without anti-aliasing: the read-back is exact.
constexpr int kTolerance = 0;
// Bytes of the colour the fill is rendered in below, {0, 128/255, 1}; with a tolerance of 0 the
// two must be changed together.
constexpr std::array<int, 3> kHighlightColour{0, 128, 255};

class TransientsOnXServerTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    Vantor::System::Common::Testing::HoldGLXDriver();
    GuiWindowTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it is checked
    // here before anything is built on the window. GoogleTest still runs TearDown afterwards, with
    // the references below unset.
    if (IsSkipped() || HasFatalFailure()) return;
    mChrona = AquireLibrary();
    dsp = DSP::AquireLibrary(*mPool, &DSP::Sample::Create);
    style = new (Vantor::Heap{}) GLX::Style(1.0f, Key32("display"));
    Vantor::Data::Detail::Setter<GLX::Size>::Set(*style, Key32("size"), GLX::Size{kWidth, kHeight});
    Reference<Vantor::Object> content(new (Vantor::Heap{}) GLX::Style(1.0f, DSP::SampleDisplay::kContent));
    style->OnStoreObject(Vantor::Address::Of<GLX::Style>(DSP::SampleDisplay::kContent), content);
    display = new (Vantor::Heap{}) DSP::SampleDisplay();
    display->SetStyle(*style);
    sample = new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"long.wav"), 44100.0f, 1, 100000);
    display->SetSample(*sample, {0, DSP::SampleDisplay::kWhole});
    analysis = new (Vantor::Heap{}) StagedAnalysis();
    // Both at pixel centres, the whole band: from the bottom row to the top.
    analysis->transients.Insert(50.5 * kFramesPerPixel, Analysis::Transient{10.0f, 30000.0f});
    // 200.5 x 300 is frame 60150, the centre of pixel column 200; the other transient, at frame
    // 15150, lands on column 50. The expected picture names these two columns.
    analysis->transients.Insert(200.5 * kFramesPerPixel, Analysis::Transient{10.0f, 30000.0f});
    view = CreateTransientDisplay(*analysis);
    view->EnableMouse(true, false);
    // Placed by the test over the rows, which the content's flow holds.
    viewStyle = new (Vantor::Heap{}) GLX::Style(1.0f, Key32("transients"));
    Vantor::Data::Detail::Setter<GLX::Size>::Set(*viewStyle, Key32("size"), GLX::Size{100000, 2});
    view->SetStyle(*viewStyle);
    view->SetAlignment(GLX::kPositioningAbsolute, GLX::kOrientationNear, GLX::kOrientationNear);
    view->SetParent(display->GetContentObject());
    Show(*display);
    ASSERT_TRUE(RunUntil([&] { return display->GetView().GetViewSize().width > 100; }));
    GLX::ViewPort::View& shown = display->GetView();
    // A range of 300 frames for each pixel of the view's width gives the same zoom whatever width
    // the layout chose, which is why the wait above comes first.
    shown.SetView({0, 0}, {kFramesPerPixel * shown.GetViewSize().width, shown.GetViewRange().height});
    ASSERT_TRUE(RunUntil([&] { return std::fabs(shown.GetPixelSize().width - kFramesPerPixel) < 0.01f; }))
        << shown.GetPixelSize().width;
    view->SetRect({0, 0, 100000, shown.GetViewRange().height});
  }
  void TearDown() override {
    // Null when SetUp stopped early. The display is detached before the references are dropped,
    // and the two libraries go after the objects made with them.
    if (display.Get()) display->Detach();
    view = nullptr;
    display = nullptr;
    sample = nullptr;
    style = nullptr;
    viewStyle = nullptr;
    analysis = nullptr;
    dsp = Reference<Vantor::Object>();
    mChrona = nullptr;
    GuiWindowTest::TearDown();
  }

  /// The last list of kind the view stored under key.
  const Call* Stored(Vantor::System::Primitive kind, Key32 key) {
    // The view keeps its current graphic under the key, and a recorded call belongs to it when the
    // graphic pointers match. The search runs from the newest call back because a new alignment
    // can add more. The result points into mRenderer.calls, so fetch it again after the event loop
    // has run.
    const Vantor::System::Graphic* graphic = Vantor::Data::Detail::Setter<Vantor::System::Graphic>::Get(*view, key);
    for (auto call = mRenderer.calls.rbegin(); call != mRenderer.calls.rend(); ++call)
      if (call->graphic == graphic && call->kind == kind) return &*call;
    return nullptr;
  }

  Reference<Vantor::Object, false> mChrona;
  Reference<Vantor::Object> dsp;
  Reference<GLX::Style, false> style;
  Reference<GLX::Style, false> viewStyle;
  Reference<DSP::Sample, false> sample;
  Reference<DSP::SampleDisplay, false> display;
  Reference<StagedAnalysis, false> analysis;
  Reference<TransientsView, false> view;
};

TEST_F(TransientsOnXServerTest, AShiftClickPutsTheHighlightOnTheGridAndItIsDrawnThere) {
  const std::string id = std::to_string(GetXWindow(*mPlatform));
  ASSERT_TRUE(XDoTool({"mousemove", "--window", id, "100", "100"}));
  // The motion reaches the view through the event loop. Without this wait the position read next
  // could be stale.
  ASSERT_TRUE(RunUntil([&] { return &GLX::Core::desktop->GetMouseOver() == view.Get(); }));
  const float x = GLX::GetMousePosition(*view).x;
  ASSERT_TRUE(XDoTool({"click", "1"}));
  // Nothing is expected to change, so there is no condition to wait for; the loop gets a fixed
  // time in which a wrong move would show.
  RunFor(200);
  EXPECT_EQ(view->GetHighlightPosition(), 4294967296.0f) << "a click without Shift moves nothing";
  ASSERT_TRUE(XDoTool({"keydown", "shift"}));
  ASSERT_TRUE(XDoTool({"click", "1"}));
  ASSERT_TRUE(XDoTool({"keyup", "shift"}));
  // The grid line at or left of the pointer: an x of 30000 gives floor(234.375) x 128 = 29952.
  const float snapped = std::floor(x / 128.0f) * 128.0f;
  ASSERT_TRUE(RunUntil([&] { return view->GetHighlightPosition() == snapped; }))
      << view->GetHighlightPosition() << " for " << x;
  // The geometry may follow the new position later. The starting highlight lies at 4294967296,
  // above the 1.0e9 limit, so a smaller x shows that the triangles were rebuilt.
  ASSERT_TRUE(RunUntil([&] {
    const Call* highlight = Stored(Vantor::System::kPrimitiveTriangles, TransientsView::kHighlightKey);
    return highlight && !highlight->points.empty() && highlight->points[0].x < 1.0e9f;
  })) << "realigned after the click";

  const Call* lines = Stored(Vantor::System::kPrimitiveLines, Key32());
  const Call* highlight = Stored(Vantor::System::kPrimitiveTriangles, TransientsView::kHighlightKey);
  ASSERT_NE(lines, nullptr);
  ASSERT_NE(highlight, nullptr);
  ASSERT_EQ(lines->points.size(), 4u);
  const float height = display->GetView().GetViewRange().height;

  // The view's geometry drawn by OpenGL: frames across at kFramesPerPixel, the view's height up the canvas.
  Vantor::System::Common::Testing::PictureRenderer drawing(true);
  if (!drawing.Started()) GTEST_SKIP() << "no OpenGL renderer on the shader path";
  // Frame x goes to x / 300, and the height is flipped: 0 lands on canvas y 200 and the view's
  // full height on 0.
  const Vantor::System::Transform transform{
      0.0f, static_cast<float>(kHeight), 1.0f / kFramesPerPixel, -kHeight / height, 0.0f, 1.0f};
  const Picture picture = drawing.Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](Vantor::System::Canvas&) {
    drawing.Get().EnableBlend(true);
    // The fill comes first so that the white segments lie over it, the same precedence the
    // expected picture uses.
    const Reference<Vantor::System::Graphic> fill(
        &drawing.Get().CreatePrimitives(highlight->kind, {highlight->points.data(), 6}, 0, 1.0f));
    fill->Render(transform, {0.0f, 128.0f / 255.0f, 1.0f, 1.0f});
    const Reference<Vantor::System::Graphic> segments(
        &drawing.Get().CreatePrimitives(lines->kind, {lines->points.data(), 4}, 0, 1.0f));
    segments->Render(transform, {1.0f, 1.0f, 1.0f, 1.0f});
  });
  ASSERT_EQ(picture.width, kWidth);

  // The reference: a pixel is the highlight's when its centre lies in the block, a segment's in its column.
  Picture expected{kWidth, kHeight, std::vector<unsigned char>(kWidth * kHeight * 3, 0)};
  float left = highlight->points[0].x, right = left;
  for (const GLX::Point& point : highlight->points) {
    left = std::min(left, point.x);
    right = std::max(right, point.x);
  }
  EXPECT_NEAR(left, snapped, 0.01f);
  EXPECT_NEAR(right, snapped + 2048.0f, 0.01f);
  // With x at 30000 the block runs from 29952 to 32000, that is 99.84 to 106.67 in pixels, so the
  // columns with centres 100.5 to 106.5 are coloured: 100 to 106.
  const float from = left / kFramesPerPixel, to = right / kFramesPerPixel;
  for (int y = 0; y < kHeight; ++y)
    for (int column = 0; column < kWidth; ++column) {
      unsigned char* pixel = &expected.bytes[(y * kWidth + column) * 3];
      const float centre = column + 0.5f;
      if (column == 50 || column == 200)
        pixel[0] = pixel[1] = pixel[2] = 255;
      else if (from <= centre && centre < to)
        for (int c = 0; c < 3; ++c) pixel[c] = static_cast<unsigned char>(kHighlightColour[c]);
    }
  // A segment's end rows are the rasteriser's to take or leave.
  Picture compared = picture;
  // Copying the expected bytes into the two end pixels of each segment takes them out of the
  // comparison; the other pixels must match exactly.
  for (const int column : {50, 200})
    for (const int y : {0, kHeight - 1})
      for (int c = 0; c < 3; ++c)
        compared.bytes[(y * kWidth + column) * 3 + c] = expected.bytes[(y * kWidth + column) * 3 + c];
  const std::vector<std::string> differences = Differences(compared, expected, kTolerance);
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

}  // namespace
}  // namespace Chrona::Testing
