#include "shell/Progress.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Overlay.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Context.h"
#include "shell/LogoVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ORV {
namespace {

using namespace Vantor;
using Data::Detail::Setter;
using GLX::Point;

constexpr Key32 kBusy{"busy"};
constexpr float kCentre = 96;

std::wstring Shown(const GLX::Object& object) {
  const WString& text = GLX::GetText(object, Key32());
  return std::wstring(text.begin(), text.end());
}

/// A target view; the emblems the desktop's recording renderer is asked for
/// are read back from its calls.
class ProgressTest : public GLX::Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    target = new (Heap{}) GLX::Object();
  }
  void TearDown() override {
    target = nullptr;
    HeldLibraryTest::TearDown();
  }

  /// The points of the emblem at phase.
  std::vector<Point> Logo(float phase) {
    const GLX::Core::Context access;
    CreateLogoVector(renderer, Progress::kLogoSize, phase);
    return renderer.calls.back().points;
  }
  /// The overlay's indicators.
  static std::vector<GLX::Object*> Indicators(GLX::Object& overlay) {
    std::vector<GLX::Object*> found;
    for (GLX::Core::Object* child = overlay.GetLast(); child; child = child->GetPrevious())
      if (child->IsA<Progress>()) found.push_back(static_cast<GLX::Object*>(child));
    return found;
  }

  Reference<GLX::Object, false> target;
};

/// Whether b is a turned a quarter turn clockwise about the box's centre.
bool QuarterTurned(const std::vector<Point>& a, const std::vector<Point>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Down the screen is y: clockwise takes (dx, dy) to (-dy, dx).
    const float x = kCentre - (a[i].y - kCentre);
    const float y = kCentre + (a[i].x - kCentre);
    if (std::fabs(b[i].x - x) > 0.01f || std::fabs(b[i].y - y) > 0.01f) return false;
  }
  return true;
}

bool Same(const std::vector<Point>& a, const std::vector<Point>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].x - b[i].x) > 0.01f || std::fabs(a[i].y - b[i].y) > 0.01f) return false;
  return true;
}

TEST_F(ProgressTest, TheEmblemIsSevenTrianglesInsideItsBoxAsOneList) {
  const std::vector<Point> logo = Logo(0.3f);
  const auto& call = renderer.calls.back();
  EXPECT_EQ(call.kind, System::kPrimitiveTriangles);
  EXPECT_EQ(call.options, 0);
  EXPECT_EQ(call.lineWidth, 1.0f);
  ASSERT_EQ(logo.size(), 21u);
  for (const Point& point : logo) {
    EXPECT_GE(point.x, 0);
    EXPECT_LE(point.x, 192);
    EXPECT_GE(point.y, 0);
    EXPECT_LE(point.y, 192);
  }
}

TEST_F(ProgressTest, AtPhase0925TheEmblemIsUnturnedAndItTurnsClockwiseAboutTheCentre) {
  const std::vector<Point> upright = Logo(0.925f);
  EXPECT_TRUE(Same(upright, Logo(-0.075f))) << "whole turns apart";
  EXPECT_TRUE(Same(upright, Logo(1.925f)));
  EXPECT_FALSE(Same(upright, Logo(0))) << "phase 0 is turned already";
  EXPECT_TRUE(QuarterTurned(upright, Logo(0.175f)));
  // The first blade's tip points up: upright, it is the highest point.
  float highest = upright[0].y;
  for (const Point& point : upright) highest = std::min(highest, point.y);
  EXPECT_EQ(upright[1].y, highest);
  EXPECT_LT(upright[1].y, 20);
}

TEST_F(ProgressTest, AnIndicatorIsFoundByItsIdAndKeepsItsLogoSizeAsItsSmallest) {
  const Reference<GLX::Object> made(CreateProgress(*GLX::Testing::MakeStyle(), L"Working"));
  EXPECT_EQ(made->GetID(), Key32("Progress"));
  EXPECT_EQ(Shown(*made), L"Working");
  const auto bounds = GLX::GetBounds(*made, Key32());
  EXPECT_EQ(bounds.first, (GLX::Size{192, 192}));
  EXPECT_EQ(bounds.second, GLX::kLarge);
}

TEST_F(ProgressTest, EachFrameDrawsTheEmblemAtThePhaseThenTurnsItHalfATurnPerSecond) {
  Progress& progress = CreateProgress(*GLX::Testing::MakeStyle(), L"");
  const Reference<GLX::Object> held(progress);
  progress.OnAttachWindow();
  const float start = progress.GetPhase();
  EXPECT_GE(start, 0);
  EXPECT_LT(start, 0.5f) << "the start lies in the first half turn";
  {
    const GLX::Core::Context access;
    progress.OnClock(0.5f);
  }
  EXPECT_NEAR(progress.GetPhase(), start + 0.25f, 1e-6f);
  const System::Graphic* drawn = Setter<System::Graphic>::Get(progress, Key32());
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn, renderer.calls.back().graphic);
  EXPECT_TRUE(Same(renderer.calls.back().points, Logo(start))) << "drawn at the phase before the step";
}

TEST_F(ProgressTest, AttachedAgainAnIndicatorStartsOverFromTheClock) {
  Progress& progress = CreateProgress(*GLX::Testing::MakeStyle(), L"");
  const Reference<GLX::Object> held(progress);
  progress.OnAttachWindow();
  {
    const GLX::Core::Context access;
    for (int frame = 0; frame < 40; ++frame) progress.OnClock(0.025f);
  }
  EXPECT_GE(progress.GetPhase(), 0.5f);
  progress.OnAttachWindow();
  EXPECT_LT(progress.GetPhase(), 0.5f);
}

TEST_F(ProgressTest, ASecondCallKeepsTheOneIndicatorAndChangesOnlyItsText) {
  const Reference<GLX::Style> style = GLX::Testing::MakeStyle();
  Reference<Vantor::Object> logo(GLX::Testing::MakeStyle());
  style->OnStoreObject(Address::Of<GLX::Style>(Key32("Logo")), logo);
  GLX::Object& overlay = ShowProgressOverlay(*target, L"Importing 0%", *style, kBusy);
  EXPECT_EQ(&overlay.GetParent(), target.Get());
  EXPECT_EQ(overlay.GetID(), kBusy);
  EXPECT_EQ(&overlay.GetBaseStyle(), style.Get());
  ASSERT_EQ(Indicators(overlay).size(), 1u);
  GLX::Object* indicator = Indicators(overlay)[0];
  EXPECT_EQ(&indicator->GetBaseStyle(), logo.Get()) << "styled by the style's Logo";
  EXPECT_EQ(indicator->GetLayoutData().align_flags & 0x3F,
            GLX::kPositioningFloat | GLX::kOrientationCenter << 2 | GLX::kOrientationCenter << 4);

  EXPECT_EQ(&ShowProgressOverlay(*target, L"Importing 50%", *style, kBusy), &overlay);
  ASSERT_EQ(Indicators(overlay).size(), 1u);
  EXPECT_EQ(Indicators(overlay)[0], indicator);
  EXPECT_EQ(Shown(*indicator), L"Importing 50%");
}

TEST_F(ProgressTest, AStyleWithoutALogoChildStillShowsAnUnstyledIndicator) {
  GLX::Object& overlay = ShowProgressOverlay(*target, L"Please wait...", *GLX::Testing::MakeStyle(), kBusy);
  ASSERT_EQ(Indicators(overlay).size(), 1u);
  EXPECT_EQ(&Indicators(overlay)[0]->GetBaseStyle(), Vantor::Detail::NullInstance<GLX::Style>::instance);
  EXPECT_EQ(Shown(*Indicators(overlay)[0]), L"Please wait...");
}

TEST_F(ProgressTest, TheOverlayIsModalAndGoesWithItsKey) {
  GLX::Object& overlay = ShowProgressOverlay(*target, L"busy", *GLX::Testing::MakeStyle(), kBusy);
  const Reference<GLX::Object> held(overlay);
  Data::Dynamic click;
  EXPECT_TRUE(GLX::Event::Send(*target, overlay, GLX::MsgID::kMouseDown, std::move(click))) << "clicks stop at it";
  EXPECT_TRUE(GLX::DiscardOverlay(*target, kBusy));
  EXPECT_NE(overlay.GetID(), kBusy) << "no key finds it again";
}

}  // namespace
}  // namespace ORV
