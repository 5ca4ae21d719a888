#include "instrument/ui/EnvelopeDisplay.h"

#include "audio/network/Access.h"
#include "audio/network/Library.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/tests/ViewPortFixture.h"
#include "instrument/ui/tests/CurveZoomTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Plexa {
namespace {

namespace GLX = Vantor::GLX;
using Call = GLX::Testing::RecordingRenderer::Call;
using Vantor::Key32;
using Vantor::Reference;

/// Milliseconds of a stage value v: v⁴ × 10 s.
float Ms(float v) { return v * v * v * v * 10000.0f; }

/// Twice the area the triangles cover.
float DoubleArea(const std::vector<GLX::Point>& triangles) {
  float area = 0;
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const GLX::Point &a = triangles[i], &b = triangles[i + 1], &c = triangles[i + 2];
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  }
  return area;
}

float MinX(const std::vector<GLX::Point>& points) {
  float x = 1e30f;
  for (const GLX::Point& p : points) x = std::min(x, p.x);
  return x;
}
float MaxX(const std::vector<GLX::Point>& points) {
  float x = -1e30f;
  for (const GLX::Point& p : points) x = std::max(x, p.x);
  return x;
}

class EnvelopeDisplayTest : public GLX::Testing::ViewPortTestBase {
 protected:
  void SetUp() override {
    ViewPortTestBase::SetUp();
    mEnvelope = new (Vantor::Heap{}) EnvelopeDisplay();
    mDisplay = new (Vantor::Heap{}) Display();
    mDisplay->SetContent(*mEnvelope);
    mDisplay->SetSize({kWidth, 100});
    Layout(*mDisplay);
  }
  void TearDown() override {
    mEnvelope = nullptr;
    mDisplay = nullptr;
    for (const Reference<Nodal::Param::Component>& component : mComponents)
      component->Nodal::Component::Detach(mAccess);
    mComponents.clear();
    ViewPortTestBase::TearDown();
  }

  /// A component of count real parameters, holding values in order (0 for the rest).
  Nodal::Param::Component& MakeComponent(unsigned int count, std::vector<float> values = {}) {
    auto& component = *new (Vantor::Heap{}) Nodal::Param::Component(mAccess, Key32("Params"));
    mComponents.emplace_back(component);
    Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(count));
    for (unsigned int i = 0; i < count; ++i)
      allocation->AddParam(mAccess, 1, Key32(std::to_string(i).c_str()),
                           *new (Vantor::Heap{}) Nodal::Param::Properties(L"Stage", 0.0f, 1.0f, 0.01f, 0.0f,
                                                                          *Nodal::kAsReal, 1));
    component.Populate(mAccess, *allocation);
    for (unsigned int i = 0; i < values.size(); ++i) Set(component, i, values[i]);
    return component;
  }
  static void Set(Nodal::Param::Component& component, unsigned int index, float value) {
    component.GetAllocation().SetValueMT(index, DSP::Integral32(value));
  }

  /// The primitive lists of the shapes (count of them) of the curve built
  /// last, with the view showing range content units over the display's
  /// width. The view port's measure aligns its content once with the view
  /// before and once after it, so a rebuild may run more than once.
  std::vector<Call> Shapes(float range, size_t count) {
    mDisplay->GetView().SetView({0, 0}, {range, 1});
    renderer.calls.clear();
    mEnvelope->Realign();
    Refresh(*mDisplay);
    EXPECT_GE(renderer.calls.size(), count);
    if (renderer.calls.size() < count) return std::vector<Call>(count);
    return std::vector<Call>(renderer.calls.end() - static_cast<std::ptrdiff_t>(count), renderer.calls.end());
  }
  float PixelWidth() const { return mDisplay->GetView().GetPixelSize().width; }

  static constexpr float kWidth = 400;
  Reference<Nodal::Library> mNodal{&Nodal::AquireLibrary(*mPool)};
  Nodal::Core::Access mAccess{*Vantor::Detail::NullInstance<Nodal::Module>::instance};
  std::vector<Reference<Nodal::Param::Component>> mComponents;
  Reference<Display, false> mDisplay;
  Reference<EnvelopeDisplay, false> mEnvelope;
};

TEST_F(EnvelopeDisplayTest, AnUnboundDisplayShowsTheDefaultTimesWithoutAClock) {
  EXPECT_FALSE(mEnvelope->IsConnected());
  EXPECT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kAttackTime), 0.0f);
  EXPECT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kHoldTime), 0.25f);
  EXPECT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kDecayTime), 0.25f);
  EXPECT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kReleaseTime), 0.5f);
  EXPECT_FALSE(mEnvelope->GetEnableBits() & GLX::Core::Object::kEnableClock);
}

TEST_F(EnvelopeDisplayTest, ConnectTimesTheStagesAtOnceAndWidensToTheWholeEnvelopePlusOne) {
  Nodal::Param::Component& component = MakeComponent(6, {0.9f, 0.5f, 0.3f, 0.6f, 0.7f, 0.2f});
  mEnvelope->Connect(component, true, true, 1);
  EXPECT_TRUE(mEnvelope->GetEnableBits() & GLX::Core::Object::kEnableClock);
  EXPECT_FLOAT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kAttackTime), Ms(0.5f));
  EXPECT_FLOAT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kHoldTime), Ms(0.3f));
  EXPECT_FLOAT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kDecayTime), Ms(0.6f));
  EXPECT_FLOAT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kReleaseTime), Ms(0.2f));
  EXPECT_FLOAT_EQ(mEnvelope->GetContentSize(), Ms(0.5f) + 1 + (Ms(0.3f) + Ms(0.6f) + Ms(0.2f)));

  // Without hold and release those stages read 0; the cells are polled once a frame.
  mEnvelope->Connect(component, false, false, 0);
  EXPECT_FLOAT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kHoldTime), 0.0f);
  EXPECT_FLOAT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kReleaseTime), 0.0f);
  EXPECT_FLOAT_EQ(mEnvelope->GetContentSize(), Ms(0.9f) + 1 + Ms(0.3f));
  Set(component, 2, 0.4f);
  EXPECT_FLOAT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kDecayTime), Ms(0.3f)) << "not before the frame";
  mEnvelope->OnClock(0.025f);
  EXPECT_FLOAT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kDecayTime), Ms(0.4f));
}

// Every bound value 0: no time at all, yet the attack still has its four points.
TEST_F(EnvelopeDisplayTest, AllValuesZeroGiveAOneMillisecondWidthAndAnAttackOfFourPointsAtZero) {
  mEnvelope->Connect(MakeComponent(5), true, true, 0);
  EXPECT_EQ(mEnvelope->GetContentSize(), 1.0f);
  const std::vector<Call> shapes = Shapes(1.0f, 3);
  for (const Call& shape : shapes) {
    EXPECT_EQ(shape.kind, Vantor::System::kPrimitiveTriangles);
    EXPECT_EQ(shape.options, 1);
    for (const GLX::Point& p : shape.points) EXPECT_EQ(p.x, 0.0f);
  }
  Vantor::Array<GLX::Point> attack;
  EnvelopeDisplay::CreateSegment(attack, 0, 0, 0, 1, PixelWidth());
  ASSERT_EQ(attack.GetSize(), 4u);
  for (unsigned int i = 0; i < 4; ++i) {
    EXPECT_EQ(attack[i].x, 0.0f);
    EXPECT_FLOAT_EQ(attack[i].y, static_cast<float>(i) / 3);
  }
}

// An attack of 200 pixels gets 50 + 4 points; hold adds a corner at level 1.
TEST_F(EnvelopeDisplayTest, HoldZeroDropsTheAttackStraightDownAtItsEnd) {
  const float attack = Ms(0.5f);
  for (const float hold : {0.0f, 0.4f}) {
    SCOPED_TRACE(hold);
    mEnvelope->Connect(MakeComponent(3, {0.5f, hold, 0.5f}), true, false, 0);
    const float x1 = attack + Ms(hold);
    const std::vector<Call> shapes = Shapes(attack * 2, 2);
    const std::vector<GLX::Point>& fill = shapes[0].points;
    // 54 segment points and (x1, 0), plus (x1, 1) with hold; a fill has two triangles fewer than corners.
    EXPECT_EQ(fill.size(), hold == 0 ? 3u * 53 : 3u * 54);
    EXPECT_EQ(MinX(fill), 0.0f);
    EXPECT_FLOAT_EQ(MaxX(fill), x1);
    EXPECT_NEAR(DoubleArea(fill) / 2, attack / 2 + Ms(hold), 1e-3f * x1);
  }
}

TEST_F(EnvelopeDisplayTest, SustainOneHoldsTheDecayAtTheTopAndTheReleaseFallsFromX2) {
  mEnvelope->Connect(MakeComponent(5, {0.5f, 0.0f, 0.5f, 1.0f, 0.5f}), false, true, 0);
  const float x2 = 2 * Ms(0.5f), release = Ms(0.5f);
  const std::vector<Call> shapes = Shapes(3 * Ms(0.5f), 3);
  const std::vector<GLX::Point>& decay = shapes[1].points;
  EXPECT_FLOAT_EQ(MinX(decay), Ms(0.5f));
  EXPECT_FLOAT_EQ(MaxX(decay), x2);
  EXPECT_NEAR(DoubleArea(decay) / 2, Ms(0.5f), 1e-3f * Ms(0.5f)) << "a band at level 1";
  const std::vector<GLX::Point>& fall = shapes[2].points;
  EXPECT_FLOAT_EQ(MinX(fall), x2);
  EXPECT_FLOAT_EQ(MaxX(fall), x2 + release);
  for (const GLX::Point& p : fall)
    if (p.x == x2) {
      EXPECT_TRUE(p.y == 0.0f || p.y == 1.0f);
    }
  // (1 − t)⁴ covers a fifth of its box; 40 samples of it a little more.
  EXPECT_NEAR(DoubleArea(fall) / 2, release / 5, 0.02f * release);
}

TEST_F(EnvelopeDisplayTest, SegmentsGetAPointEveryFourPixelsPlusFourUpToSixtyFour) {
  // A long decay leaves room to zoom the attack from a few pixels to the whole display.
  mEnvelope->Connect(MakeComponent(3, {0.5f, 0.3f, 1.0f}), true, false, 0);
  const float attack = Ms(0.5f);
  const struct {
    float range;   // milliseconds across the display
    float pixels;  // the attack's width on screen
    unsigned int points;
  } cases[] = {{10000, 25, 10}, {2500, 100, 29}, {625, 400, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixels);
    const std::vector<Call> shapes = Shapes(c.range, 2);
    ASSERT_FLOAT_EQ(attack / PixelWidth(), c.pixels);
    // The segment's points, the hold corner and the drop, two triangles fewer than corners.
    EXPECT_EQ(shapes[0].points.size(), 3u * c.points);
    Vantor::Array<GLX::Point> straight, curved;
    EnvelopeDisplay::CreateSegment(straight, 2, attack, 0.25f, 0.75f, PixelWidth());
    EnvelopeDisplay::CreateCurvedSegment(curved, 2, attack, 1, 0.5f, PixelWidth());
    ASSERT_EQ(straight.GetSize(), c.points);
    ASSERT_EQ(curved.GetSize(), c.points);
    EXPECT_EQ(straight[0].x, 2.0f);
    EXPECT_FLOAT_EQ(straight[c.points - 1].x, 2 + attack);
    EXPECT_FLOAT_EQ(straight[c.points - 1].y, 0.75f);
    EXPECT_FLOAT_EQ(curved[0].y, 1.0f);
    EXPECT_FLOAT_EQ(curved[c.points - 1].y, 0.5f);
    const unsigned int middle = (c.points - 1) / 2;
    const float t = static_cast<float>(middle) / static_cast<float>(c.points - 1);
    EXPECT_FLOAT_EQ(straight[middle].y, 0.25f + 0.5f * t);
    EXPECT_NEAR(curved[middle].y, 0.5f + 0.5f * std::pow(1 - t, 4.0f), 1e-6f);
  }
}

// A Connect that did not fit kept the three cells watched so far but pointed
// sustain and release at the two after them: cells it never polls, or past
// the end of a three-value component.
TEST_F(EnvelopeDisplayTest, AConnectThatDoesNotFitKeepsItsCellsAndReadsNothingBeyondThem) {
  Nodal::Param::Component& five = MakeComponent(5, {0.5f, 0.5f, 0.5f, 0.8f, 0.9f});
  mEnvelope->Connect(five, true, false, 0);
  mEnvelope->Connect(five, true, true, 1);
  EXPECT_TRUE(mEnvelope->IsConnected()) << "the old binding stays";
  Set(five, 0, 0.6f);
  mEnvelope->OnClock(0.025f);
  EXPECT_FLOAT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kAttackTime), Ms(0.6f));
  EXPECT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kReleaseTime), 0.0f);
  EXPECT_FLOAT_EQ(mEnvelope->GetContentSize(), Ms(0.6f) + 1 + 2 * Ms(0.5f));
  const std::vector<Call> shapes = Shapes(mEnvelope->GetContentSize(), 3);
  EXPECT_EQ(DoubleArea(shapes[2].points), 0.0f) << "the release starts at sustain 0";

  Nodal::Param::Component& three = MakeComponent(3, {0.5f, 0.5f, 0.5f});
  mEnvelope->Connect(three, true, false, 0);
  mEnvelope->Connect(three, true, true, 0);
  Set(three, 2, 0.6f);
  mEnvelope->OnClock(0.025f);
  EXPECT_FLOAT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kDecayTime), Ms(0.6f));
  EXPECT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kReleaseTime), 0.0f);
}

TEST_F(EnvelopeDisplayTest, DisconnectRestoresTheDefaultTimesAndATwoMillisecondWidth) {
  mEnvelope->Connect(MakeComponent(5, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}), true, true, 0);
  Refresh(*mDisplay);
  mEnvelope->Disconnect();
  EXPECT_FALSE(mEnvelope->IsConnected());
  EXPECT_FALSE(mEnvelope->GetEnableBits() & GLX::Core::Object::kEnableClock);
  EXPECT_EQ(mEnvelope->GetContentSize(), 2.0f);
  EXPECT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kReleaseTime), 0.5f);
  EXPECT_TRUE(mEnvelope->GetDirtyBits() & GLX::Core::Object::kDirtyAccommodate);
  Refresh(*mDisplay);
  mEnvelope->Disconnect();
  EXPECT_FALSE(mEnvelope->GetDirtyBits() & GLX::Core::Object::kDirtyAccommodate) << "already 2.0 wide";
  // The default shape: a hold of 0.25 at level 1, the decay to 0.5, and (the
  // sustain-and-release flag stays) a release at the unbound sustain, 0.
  const std::vector<Call> shapes = Shapes(2.0f, 3);
  EXPECT_FLOAT_EQ(MaxX(shapes[0].points), 0.25f);
  EXPECT_FLOAT_EQ(DoubleArea(shapes[0].points) / 2, 0.25f);
  EXPECT_FLOAT_EQ(MinX(shapes[1].points), 0.25f);
  EXPECT_NEAR(MaxX(shapes[1].points), 0.5f, 0.02f) << "less the tail too flat to fill";
  EXPECT_EQ(DoubleArea(shapes[2].points), 0.0f);
}

// Each zoom step used to make three new primitive lists and a new graphic
// joining them: a dozen heap calls a rebuild.
TEST_F(EnvelopeDisplayTest, AWarmedUpZoomStepRefillsItsListsWithoutAHeapCall) {
  renderer.refills = true;
  mEnvelope->Connect(MakeComponent(5, {0.5f, 0.4f, 0.6f, 0.4f, 0.55f}), true, true, 0);
  const float whole = mEnvelope->GetContentSize();
  const auto zoom = [&](int step) {
    mDisplay->GetView().SetView({0, 0}, {whole * std::pow(0.01f, static_cast<float>(step) / 19), 1});
    mEnvelope->Realign();
    Refresh(*mDisplay);
  };
  const unsigned int refilled = renderer.refilled;
  EXPECT_EQ(Testing::FewestHeapCallsOfZoom(zoom, 20, 4), 0u);
  EXPECT_GE(renderer.refilled - refilled, 5u * 3 * 20) << "every step refilled the three shapes";
  ASSERT_GE(renderer.calls.size(), 3u);
  const std::vector<Call> refills(renderer.calls.end() - 3, renderer.calls.end());

  // What the refilled lists hold is what new lists of the same view get.
  renderer.refills = false;
  const std::vector<Call> fresh = Shapes(mDisplay->GetView().GetViewRange().width, 3);
  for (size_t shape = 0; shape < 3; ++shape) EXPECT_EQ(refills[shape].points, fresh[shape].points) << shape;
}

TEST_F(EnvelopeDisplayTest, OutsideAViewPortTheEnvelopeBuildsNoGraphic) {
  Reference<EnvelopeDisplay> loose(new (Vantor::Heap{}) EnvelopeDisplay());
  Reference<GLX::Object> parent(new (Vantor::Heap{}) GLX::Object());
  loose->SetParent(*parent);
  parent->SetSize({200, 100});
  loose->Connect(MakeComponent(5, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}), true, true, 0);
  renderer.calls.clear();
  Refresh(*parent);
  EXPECT_TRUE(renderer.calls.empty());
  EXPECT_EQ(Vantor::Data::Detail::Setter<Vantor::System::Graphic>::Get(*loose, Key32(), nullptr), nullptr);
}

TEST_F(EnvelopeDisplayTest, ACloneSharesTheCellsButPollsThemItself) {
  Nodal::Param::Component& component = MakeComponent(3, {0.5f, 0.5f, 0.5f});
  mEnvelope->Connect(component, true, false, 0);
  Reference<Display::Content> copy = mEnvelope->Clone();
  auto& clone = static_cast<EnvelopeDisplay&>(*copy);
  EXPECT_TRUE(clone.IsConnected());
  EXPECT_TRUE(clone.GetEnableBits() & GLX::Core::Object::kEnableClock);
  EXPECT_EQ(clone.GetContentSize(), mEnvelope->GetContentSize());
  Set(component, 0, 0.7f);
  clone.OnClock(0.025f);
  EXPECT_FLOAT_EQ(clone.GetTime(EnvelopeDisplay::kAttackTime), Ms(0.7f));
  EXPECT_FLOAT_EQ(mEnvelope->GetTime(EnvelopeDisplay::kAttackTime), Ms(0.5f)) << "until it polls";

  Reference<EnvelopeDisplay> unbound(new (Vantor::Heap{}) EnvelopeDisplay());
  Reference<Display::Content> idle = unbound->Clone();
  EXPECT_FALSE(idle->GetEnableBits() & GLX::Core::Object::kEnableClock);
}

}  // namespace
}  // namespace Plexa
