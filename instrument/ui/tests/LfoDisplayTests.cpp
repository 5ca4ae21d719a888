#include "instrument/ui/LfoDisplay.h"

#include "audio/network/ParamTransaction.h"
#include "framework/core/Array.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/MouseOver.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "instrument/ui/tests/ControlMenuTesting.h"
#include "instrument/ui/tests/CurveZoomTesting.h"
#include "instrument/ui/tests/SamplerTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The LFO curve drawn from shape and phase, and the display bound to a
// group's LFO parameters: polling, the shape drag and the shape menu.

namespace Sampler::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Plexa::LfoDisplay;
using Plexa::Detail::AddLfoCurve;
using Plexa::Detail::LfoBend;

constexpr float kPixel = 0.01f;

std::vector<GLX::Point> Curve(float shape, float phase, float pixel = kPixel) {
  Vantor::Array<GLX::Point> points;
  AddLfoCurve(points, shape, phase, pixel);
  return {points.begin(), points.end()};
}

/// The curve's y where x is nearest to at.
float YAt(const std::vector<GLX::Point>& curve, float at) {
  const GLX::Point* best = &curve.front();
  for (const GLX::Point& point : curve)
    if (std::fabs(point.x - at) < std::fabs(best->x - at)) best = &point;
  return best->y;
}

TEST(LfoCurveTest, NearTheTriangleEndTheCurveIsSampledEveryFourPixels) {
  struct Case {
    float shape;
    float step;
  };
  for (const Case c : {Case{0.0f, 4 * kPixel}, Case{0.45f, 4 * kPixel}, Case{0.46f, kPixel}, Case{1.0f, kPixel}}) {
    const std::vector<GLX::Point> curve = Curve(c.shape, 0.0f);
    ASSERT_GT(curve.size(), 2u) << c.shape;
    EXPECT_NEAR(curve[1].x - curve[0].x, c.step, 1e-6f) << c.shape;
    EXPECT_EQ(curve.front().x, 0.0f) << c.shape;
    EXPECT_GT(curve.back().x, 1.0f) << "the stroke reaches the right edge at shape " << c.shape;
    EXPECT_LE(curve.back().x, 1.0f + c.step + 1e-5f) << c.shape;
  }
}

TEST(LfoCurveTest, TheEdgeFactorIsTwoUpToTheSineAndAboutOneHundredAndOneAtTheSquare) {
  // 2^0 read from the table is 1 within its interpolation.
  EXPECT_NEAR(LfoBend(0.0f), 2.0f, 1e-6f);
  EXPECT_NEAR(LfoBend(0.5f), 2.0f, 1e-6f);
  EXPECT_NEAR(LfoBend(1.0f), 101.0055f, 1e-3f);
  EXPECT_GT(LfoBend(0.75f), 2.0f);
  EXPECT_LT(LfoBend(0.75f), LfoBend(1.0f));
}

TEST(LfoCurveTest, TheShapesKeepTheirLevels) {
  struct Case {
    float shape;
    float phase;
    float x;
    float y;
  };
  const Case cases[] = {
      {0.5f, 0.0f, 0.125f, 0.875f},  // the parabolic sine: 2 tri - tri |tri| at tri 0.5
      {0.5f, 0.0f, 0.25f, 1.0f},     {0.0f, 0.0f, 0.0f, 0.5f},  // the triangle starts at the middle
      {0.0f, 0.0f, 0.125f, 0.75f},   {0.0f, 0.25f, 0.0f, 1.0f},  // a quarter of phase starts at the peak
      {1.0f, 0.0f, 0.125f, 1.0f},    {1.0f, 0.0f, 0.625f, 0.0f},  // the square sits on its levels
  };
  for (const Case& c : cases)
    EXPECT_NEAR(YAt(Curve(c.shape, c.phase, 1.0f / 1024), c.x), c.y, 1e-3f)
        << "shape " << c.shape << " phase " << c.phase << " x " << c.x;
}

TEST(LfoCurveTest, TheSquaresEdgesRiseWithinTwoOverBOfTheCrossing) {
  const float edge = 2.0f / LfoBend(1.0f);
  const std::vector<GLX::Point> curve = Curve(1.0f, 0.0f, 1.0f / 4096);
  EXPECT_NEAR(YAt(curve, 0.0f), 0.5f, 1e-3f);
  EXPECT_NEAR(YAt(curve, edge * 0.25f), 1.0f, 0.05f) << "the edge is 2 / B wide in tri, a quarter of that in x";
}

// A view zoomed far in gave a step so small that the curve took millions
// of points, or never ended once the step no longer moved x.
TEST(LfoCurveTest, AFarZoomStillEndsTheCurveWithinAFewTenThousandPoints) {
  for (const float pixel : {1e-7f, 1e-12f, 1e-30f}) {
    Vantor::Array<GLX::Point> points;
    AddLfoCurve(points, 0.5f, 0.0f, pixel);
    EXPECT_LE(points.GetSize(), 65538u) << pixel;
    EXPECT_GT(points.GetLast().x, 1.0f) << pixel;
  }
}

/// Two LFOs, so the second page has a page after the first.
void ConfigureTwoLfos(Config& config) {
  ConfigureViewSampler(config);
  config.lfoCount = 2;
}

Class& TwoLfoClass() {
  static Class engineClass(44, L"Lfo Sampler", Vantor::Key32("LfoSampler"), 1, L"tls", &ConfigureTwoLfos);
  return engineClass;
}

class LfoDisplayTest : public SamplerViewTest {
 protected:
  // Objects come after the library and go before it.
  void SetUp() override {
    SamplerViewTest::SetUp();
    display = LfoDisplay::Create(LfoDisplay::kParameterSet).Get();
    port = Place(*display).Get();
  }
  void TearDown() override {
    GLX::CloseContextMenu();
    port = nullptr;
    display = nullptr;
    SamplerViewTest::TearDown();
  }

  Group& FirstGroup() const { return *lfoEngine.GetComponent().GetGroups().GetFirstGroup(); }
  Nodal::Param::Component& Parameters() const { return FirstGroup().GetParameters(); }
  unsigned int LfoStart(std::uint32_t lfo) const {
    return static_cast<unsigned int>(FirstGroup().GetLfoPage(lfo).GetData() - Parameters().GetAllocation().GetValues());
  }
  float Shape() const { return Nodal::GetReal(Parameters(), static_cast<std::uint16_t>(LfoStart(0))); }
  /// Primitive lists handed to the renderer when content is aligned again in port.
  std::size_t Redrawn(Plexa::Display::Content& content, Plexa::Display& in) {
    const std::size_t before = renderer.calls.size();
    content.Realign();
    GLX::Core::Object::Internal::Refresh(in);
    return renderer.calls.size() - before;
  }
  std::size_t DrawnLists() { return Redrawn(*display, *port); }
  /// Primitive lists of a refresh pass that follows only what the display marked itself.
  std::size_t Polled() {
    const std::size_t before = renderer.calls.size();
    GLX::Core::Object::Internal::Refresh(*port);
    return renderer.calls.size() - before;
  }
  static Vantor::Reference<Plexa::Display> Place(Plexa::Display::Content& content) {
    const Vantor::Reference<Plexa::Display> made(new (Vantor::Heap{}) Plexa::Display());
    made->SetContent(content);
    made->SetSize({100, 100});
    GLX::Core::Object::Internal::Refresh(*made);
    return made;
  }

  TestEngine& lfoEngine = MakeEngine(TwoLfoClass());
  Vantor::Reference<LfoDisplay, false> display;
  Vantor::Reference<Plexa::Display, false> port;
};

TEST_F(LfoDisplayTest, UnboundItDrawsNothingAndTakesPressesWithoutAnEdit) {
  EXPECT_EQ(DrawnLists(), 0u);
  const unsigned int steps = UndoSteps();
  EXPECT_EQ(display->OnMouseClick(0), GLX::Core::kMouseCaptureClick);
  display->OnMouseDrag({0, -128});
  display->OnMouseRelease();
  EXPECT_EQ(UndoSteps(), steps);
}

TEST_F(LfoDisplayTest, BoundItDrawsTheCurveAndRebuildsItOnlyWhenAValueChanges) {
  display->Connect(Parameters(), LfoStart(0));
  const std::size_t rebuild = DrawnLists();
  EXPECT_GT(rebuild, 0u);
  display->OnClock(0.025f);
  EXPECT_EQ(Polled(), 0u) << "unchanged values rebuild nothing";
  Nodal::SetReal(Parameters(), static_cast<std::uint16_t>(LfoStart(0) + 1), 0.25f);
  display->OnClock(0.025f);
  EXPECT_EQ(Polled(), rebuild) << "a new phase rebuilds the curve";
  display->Disconnect();
  EXPECT_EQ(DrawnLists(), 0u);
}

// Each zoom step used to make a new primitive list for the stroke.
TEST_F(LfoDisplayTest, AWarmedUpZoomStepRefillsTheStrokeWithoutAHeapCall) {
  renderer.refills = true;
  display->Connect(Parameters(), LfoStart(0));
  // Sampled every pixel: the densest curve.
  Nodal::SetReal(Parameters(), static_cast<std::uint16_t>(LfoStart(0)), 0.75f);
  display->OnClock(0.025f);
  const auto zoom = [&](int step) {
    port->GetView().SetView({0, 0}, {1.0f - 0.045f * static_cast<float>(step), 1});
    display->Realign();
    GLX::Core::Object::Internal::Refresh(*port);
  };
  const unsigned int refilled = renderer.refilled;
  EXPECT_EQ(Plexa::Testing::FewestHeapCallsOfZoom(zoom, 20, 4), 0u);
  EXPECT_GE(renderer.refilled - refilled, 5u * 20) << "every step refilled the stroke";
  ASSERT_FALSE(renderer.calls.empty());
  const std::vector<GLX::Point> stroke = renderer.calls.back().points;

  // What the refilled list holds is what a new list of the same view gets.
  renderer.refills = false;
  EXPECT_GT(DrawnLists(), 0u);
  EXPECT_EQ(renderer.calls.back().points, stroke);
}

// Connect read the shape and phase past the component's values when the
// phase did not fit after the first index.
TEST_F(LfoDisplayTest, ABindingWhosePhaseDoesNotFitLeavesTheDisplayUnbound) {
  const unsigned int count = Parameters().GetAllocation().GetCount();
  for (const unsigned int first : {count - 1, count, count + 5}) {
    display->Connect(Parameters(), LfoStart(0));
    display->Connect(Parameters(), first);
    EXPECT_EQ(DrawnLists(), 0u) << first;
    EXPECT_EQ(display->OnMouseClick(0), GLX::Core::kMouseCaptureClick) << first;
  }
  display->Connect(Parameters(), count - 2);
  EXPECT_GT(DrawnLists(), 0u) << "the last two values fit";
}

TEST_F(LfoDisplayTest, AVerticalDragEditsTheShapeAsOneStep) {
  struct Case {
    float start;
    float up;
    float shape;
  };
  display->Connect(Parameters(), LfoStart(0));
  for (const Case c : {Case{0.0f, 128, 1.0f}, Case{0.25f, 64, 0.75f}, Case{0.75f, -64, 0.25f}, Case{0.5f, -640, 0.0f}}) {
    Nodal::SetReal(Parameters(), static_cast<std::uint16_t>(LfoStart(0)), c.start);
    display->OnClock(0.0f);
    const unsigned int steps = UndoSteps();
    EXPECT_EQ(display->OnMouseClick(0), GLX::Core::kMouseCaptureIncremental);
    display->OnMouseDrag({0, -c.up});
    display->OnMouseRelease();
    EXPECT_NEAR(Shape(), c.shape, 1e-5f) << c.start << " dragged up " << c.up;
    EXPECT_EQ(UndoSteps(), steps + 1) << c.start;
    EXPECT_EQ(NewestStep(), L"Set Shape");
  }
}

TEST_F(LfoDisplayTest, TheShapeMenuChangesNothingUntilAnItemIsChosen) {
  display->Connect(Parameters(), LfoStart(0));
  Nodal::SetReal(Parameters(), static_cast<std::uint16_t>(LfoStart(0)), 0.25f);
  const unsigned int steps = UndoSteps();
  EXPECT_EQ(display->OnMouseClick(1), GLX::Core::kMouseCaptureClick);
  EXPECT_EQ(Plexa::Testing::MenuRows(), (std::vector<std::wstring>{L"Triangle", L"Sine", L"Square"}));
  EXPECT_EQ(UndoSteps(), steps) << "the right press's own edit files nothing";
  struct Case {
    const wchar_t* item;
    float shape;
  };
  for (const Case c : {Case{L"Sine", 0.5f}, Case{L"Square", 1.0f}, Case{L"Triangle", 0.0f}}) {
    const unsigned int before = UndoSteps();
    GLX::Object* entry = Plexa::Testing::MenuEntry(c.item);
    ASSERT_NE(entry, nullptr);
    GLX::Event::Emit(*entry, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
    EXPECT_EQ(Shape(), c.shape) << static_cast<char>(c.item[0]);
    EXPECT_EQ(UndoSteps(), before + 1) << "one step per choice";
  }
}

TEST_F(LfoDisplayTest, TheCloneDrawsTheSameCurveAndOutlivesTheOriginal) {
  display->Connect(Parameters(), LfoStart(0));
  const Vantor::Reference<Plexa::Display::Content> clone = display->Clone();
  display->Disconnect();
  port->SetContent(*LfoDisplay::Create(LfoDisplay::kParameterSet));
  display = nullptr;
  const Vantor::Reference<Plexa::Display> other = Place(*clone);
  EXPECT_GT(Redrawn(*clone, *other), 0u) << "the clone stays bound";
}

}  // namespace
}  // namespace Sampler::Testing
