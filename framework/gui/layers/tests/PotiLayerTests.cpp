/*
 * Aligns and draws knob layers made from text or from a record, and checks the geometry handed to
 * a recording renderer and the colours and transforms that reach the render logs. An align takes
 * the knob's Value from the object, places the dot, picks its colour and builds the track and arc
 * lists into a state; a draw then renders from that state. The tests therefore create a state,
 * align it and only then draw or inspect it. Several of them keep one state across aligns to pin
 * down what is rebuilt, refilled, held or released.
 */
#include "framework/gui/layers/PotiLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/tests/DrawExpectations.h"
#include "framework/gui/layers/tests/ShapeLayerTesting.h"
#include "framework/gui/layers/tests/UnitGraphics.h"
#include "framework/gui/library/Value.h"
#include "framework/gui/render/Outline.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::PotiLayer;
using Detail::PotiProperties;
using Knob = PotiLayer::ObjectProperties;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// This colour and the arc's are the numbers in kKnob's text divided by 255, so a change to one
// needs the same change in the other.
constexpr Colour kTrack{98 / 255.0f, 97 / 255.0f, 94 / 255.0f, 1};
constexpr Colour kArc{230 / 255.0f, 1, 4 / 255.0f, 1};
constexpr const char* kKnob = "Poti(colour: 230,255,4; bg-colour: 98,97,94)";

class PotiLayerTest : public ShapeLayerTest {
 protected:
  // The result points into the state object, so it is good only as long as the caller's reference
  // keeps that same object.
  static const Knob& KnobOf(const Reference<Vantor::Object>& state) {
    EXPECT_TRUE(state->IsA<ObjectOf<PotiProperties>>()) << "the state carries its boxed properties' class";
    return static_cast<const Knob&>(*state);
  }

  /// An object of size holding a Value under key, with its raw and
  /// normalised fields written as given (the range stays 0 to 1).
  static Reference<GLX::Object> KnobObject(Size size, float origin, float value, Key32 key = Key32()) {
    // The default key is the empty one, which is also where a layer text without a value argument
    // looks.
    Reference<GLX::Object> object = NewObject(size);
    Reference<Value> held(new (Heap{}) Value());
    // The fields are assigned directly so that NaN, infinite and out-of-range numbers reach the
    // layer unchanged.
    held->origin = held->normalisedOrigin = origin;
    held->value = held->normalisedValue = value;
    Data::Detail::Setter<Value>::Set(*object, key, *held);
    return object;
  }

  /// The state of text over an object after one align pass; its track and
  /// arc builds are renderer.calls[0] and [1].
  Reference<Vantor::Object> Aligned(const char* text, GLX::Object& object) {
    const Reference<const Detail::Layer> layer = Make(text);
    // The count of two holds only if the recorded calls start empty, so a caller that wants to
    // compare two aligns has to copy the first one's calls.
    Reference<Vantor::Object> state = Align(*layer, object);
    EXPECT_EQ(renderer.calls.size(), 2u) << "a track and an arc";
    for (const RecordingRenderer::Call& call : renderer.calls) {
      EXPECT_EQ(call.kind, System::kPrimitiveTriangles);
      EXPECT_EQ(call.options, 0) << "no multisampling";
      EXPECT_EQ(call.lineWidth, 1.0f);
    }
    return state;
  }
};

/// Where the dot's box starts for a dot centred on a circle of radius
/// around centre at turn t (the track's convention: 0 straight down,
/// clockwise on screen), half its width from its centre on both axes.
Point DotAt(float t, Point centre, float radius, float half) {
  // At turn 0.125 the angle is pi / 4, so around (20, 20) with radius 10 the dot's centre is
  // (12.93, 27.07), and with half 2.5 its box starts at (10.43, 24.57).
  const double angle = 2 * std::numbers::pi * t;
  return {static_cast<float>(centre.x - std::sin(angle) * radius - half),
          static_cast<float>(centre.y + std::cos(angle) * radius - half)};
}

TEST_F(PotiLayerTest, TheDotSitsOnTheTrackAtTheNormalisedValue) {
  // The value maps to the turn 0.125 + 0.75 * value, so 0.25 gives 0.3125 and 0.5 gives the top of
  // the ring. The circle's radius is (0.5 - inset) * width: the last row has (0.5 - 0.125) * 40 =
  // 15, which puts the centre at (20, 5) and a box 10 across at (15, 0). The box's height follows
  // the object's height, while half its width is taken off on both axes.
  const struct {
    const char* text;
    Size size;
    float value;
    Point position;
    Size box;
  } cases[] = {
      {kKnob, {40, 40}, 0.5f, {17.5f, 7.5f}, {5, 5}},
      {kKnob, {40, 40}, 0, DotAt(0.125f, {20, 20}, 10, 2.5f), {5, 5}},
      {kKnob, {40, 40}, 1, DotAt(0.875f, {20, 20}, 10, 2.5f), {5, 5}},
      {kKnob, {40, 40}, 0.25f, DotAt(0.3125f, {20, 20}, 10, 2.5f), {5, 5}},
      // Both coordinates come from the width: the dot leaves the ellipse of a non-square knob.
      {kKnob, {40, 20}, 0.5f, {17.5f, 7.5f}, {5, 2.5f}},
      {kKnob, {40, 80}, 0, DotAt(0.125f, {20, 20}, 10, 2.5f), {5, 10}},
      // An inset of half the width puts the dot's centre at (W/2, W/2), whatever the value.
      {"Poti(dot-position: 0.5)", {40, 40}, 0.3f, {17.5f, 17.5f}, {5, 5}},
      // A dot size alone sets the inset to twice it: here the centre again.
      {"Poti(dot-size: 0.25)", {40, 40}, 0.5f, {15, 15}, {10, 10}},
      {"Poti(dot-size: 0.25; dot-position: 0.125)", {40, 40}, 0.5f, {15, 0}, {10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.value));
    const Reference<GLX::Object> object = KnobObject(c.size, 0, c.value);
    const Reference<Vantor::Object> state = Aligned(c.text, *object);
    const Knob& knob = KnobOf(state);
    // The position goes through sine and cosine and gets a tolerance; the box is a plain fraction
    // of the object's size and is compared more tightly.
    EXPECT_NEAR(knob.pointerPosition.x, c.position.x, 1e-3);
    EXPECT_NEAR(knob.pointerPosition.y, c.position.y, 1e-3);
    EXPECT_FLOAT_EQ(knob.pointerSize.width, c.box.width);
    EXPECT_FLOAT_EQ(knob.pointerSize.height, c.box.height);
  }
}

TEST_F(PotiLayerTest, TheTrackIsThreeQuartersOfARingAndTheArcRunsFromTheOrigin) {
  // The arc starts at turn 0.125 + 0.75 * origin and sweeps 0.75 * (value - origin). From 0.5 to
  // 0.75 that is a start of 0.5 and a sweep of 0.1875; a value below the origin gives a negative
  // sweep of the same length.
  const struct {
    float origin, value;
    float start, sweep;
    // Each segment takes six points: the sweep of 0.75 has 60 segments and 360 points, a quarter
    // of that sweep has 15 and 90, and an empty sweep has none.
    std::size_t arcPoints;
  } cases[] = {
      {0.5f, 0.75f, 0.5f, 0.1875f, 90},
      {0.5f, 0.25f, 0.5f, -0.1875f, 90},
      {0, 1, 0.125f, 0.75f, 360},
      {0.5f, 0.5f, 0.5f, 0, 0},
  };
  const Rect rect{0, 0, 40, 40};
  Array<Point> track;
  // The expected track is built once because it depends on the rectangle and not on origin or
  // value. kKnob names no width, and the layer then uses 1.5.
  Detail::AddPieOutline(track, rect, 1.5f, 0.125f, 0.75f, kNormal);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.origin) + " to " + std::to_string(c.value));
    const Reference<GLX::Object> object = KnobObject({40, 40}, c.origin, c.value);
    const Reference<Vantor::Object> state = Aligned(kKnob, *object);
    ASSERT_EQ(renderer.calls.size(), 2u);
    EXPECT_EQ(renderer.calls[0].points.size(), 360u);
    EXPECT_EQ(renderer.calls[0].points, PointsOf(track));
    Array<Point> arc;
    Detail::AddPieOutline(arc, rect, 1.5f, c.start, c.sweep, kNormal);
    EXPECT_EQ(renderer.calls[1].points.size(), c.arcPoints);
    EXPECT_EQ(renderer.calls[1].points, PointsOf(arc));
    // The state must hold the very graphics the renderer returned, track first and arc second;
    // other tests rely on this order when they index the calls.
    EXPECT_EQ(KnobOf(state).track.Get(), renderer.calls[0].graphic);
    EXPECT_EQ(KnobOf(state).arc.Get(), renderer.calls[1].graphic);
  }
}

TEST_F(PotiLayerTest, TheIndentIsNeverApplied) {
  const Reference<GLX::Object> object = KnobObject({40, 30}, 0.2f, 0.6f);
  const Reference<Vantor::Object> plain = Aligned(kKnob, *object);
  // This is a copy because the next align records into the same list.
  const std::vector<RecordingRenderer::Call> built = renderer.calls;
  const Reference<Vantor::Object> indented =
      Aligned("Poti(indent: 6; colour: 230,255,4; bg-colour: 98,97,94)", *object);
  ASSERT_EQ(renderer.calls.size(), 2u);
  EXPECT_EQ(renderer.calls[0].points, built[0].points);
  EXPECT_EQ(renderer.calls[1].points, built[1].points);
  EXPECT_EQ(KnobOf(indented).pointerPosition.x, KnobOf(plain).pointerPosition.x);
  EXPECT_EQ(KnobOf(indented).pointerPosition.y, KnobOf(plain).pointerPosition.y);
}

TEST_F(PotiLayerTest, TheDotTakesTheTrackColourOnTheOriginAndTheArcColourOffIt) {
  // The dot counts as off the origin only when the value lies below or above it. NaN is neither,
  // which is why those rows expect the track colour.
  const struct {
    float origin, value;
    bool onTrack;
  } cases[] = {
      {0, 0, true},
      {0.5f, 0.5f, true},
      {0, 0.01f, false},
      {0.5f, 0.25f, false},
      // A NaN on either side counts as sitting on the origin.
      {kNaN, 0.5f, true},
      {0.5f, kNaN, true},
      {kNaN, kNaN, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.origin) + " to " + std::to_string(c.value));
    const Reference<GLX::Object> object = KnobObject({40, 40}, c.origin, c.value);
    const Reference<Vantor::Object> state = Aligned(kKnob, *object);
    ExpectColour(KnobOf(state).pointerColour, c.onTrack ? kTrack : kArc);
  }
}

TEST_F(PotiLayerTest, NonFiniteOrHugePositionsBuildBoundedArcs) {
  // An infinite or huge difference between value and origin would ask for an unbounded number of
  // segments, so the sweep's segment count has to be capped before points are made.
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const struct {
    float origin, value;
  } cases[] = {{0, kNaN}, {kNaN, 0.5f}, {0, kInfinity}, {-kInfinity, 0}, {0, 1e9f}, {-1e9f, 1e9f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.origin) + " to " + std::to_string(c.value));
    // Values written straight into the fields, as a Value of a broken range holds them.
    const Reference<GLX::Object> object = KnobObject({40, 40}, c.origin, c.value);
    const Reference<Vantor::Object> state = Aligned(kKnob, *object);
    ASSERT_EQ(renderer.calls.size(), 2u);
    // The track does not depend on the value, so a broken one must leave its 60 segments alone.
    EXPECT_EQ(renderer.calls[0].points.size(), 360u);
    // Six points a segment put the ceiling at 49152 points.
    EXPECT_LE(renderer.calls[1].points.size(), 6u * 8192) << "one arc stops at 8192 segments";
  }
}

TEST_F(PotiLayerTest, WithoutAValueTheKnobShowsTheNullValueAndStoresNothing) {
  const Reference<GLX::Object> object = NewObject({40, 40});
  // A Value under another key shows that the layer does not pick up just any Value, and gives the
  // entry count below a known start of one.
  Data::Detail::Setter<Value>::Set(*object, Key32("other"), *new (Heap{}) Value());
  const Reference<Vantor::Object> state = Aligned(kKnob, *object);
  const Knob& knob = KnobOf(state);
  // The state points at the shared null instance instead of making a Value of its own.
  EXPECT_EQ(knob.value.Get(), Vantor::Detail::NullInstance<Value>::instance);
  EXPECT_EQ(object->GetEntries().GetSize(), 1u) << "nothing stored under the empty key";
  ASSERT_EQ(renderer.calls.size(), 2u);
  EXPECT_TRUE(renderer.calls[1].points.empty()) << "value 0 on origin 0: no arc";
  // A value of 0 puts the dot at the start of the track, turn 0.125.
  const Point start = DotAt(0.125f, {20, 20}, 10, 2.5f);
  EXPECT_NEAR(knob.pointerPosition.x, start.x, 1e-3);
  EXPECT_NEAR(knob.pointerPosition.y, start.y, 1e-3);
  ExpectColour(knob.pointerColour, kTrack);
}

TEST_F(PotiLayerTest, TheValueIsBoundOnceUnderItsKey) {
  const Reference<GLX::Object> object = KnobObject({40, 40}, 0, 0.5f, Key32("gain"));
  const Reference<const Detail::Layer> layer = Make("Poti(value: &gain)");
  Reference<Vantor::Object> state = Align(*layer, *object);
  // This reference is used after the bag's entry has been replaced, and it stays good because the
  // state still holds the Value it was bound to.
  Value& bound = *Data::Detail::Setter<Value>::Get(*object, Key32("gain"));
  EXPECT_EQ(KnobOf(state).value.Get(), &bound);
  EXPECT_NEAR(KnobOf(state).pointerPosition.y, 7.5f, 1e-3);
  // A Value stored later under the key is not looked up again; the bound one's changes show at the next align.
  Data::Detail::Setter<Value>::Set(*object, Key32("gain"), *new (Heap{}) Value());
  // The bound Value moves to 1 while the newly stored one stays at its default, so a dot at turn
  // 0.875 can only come from the bound one.
  bound.value = bound.normalisedValue = 1;
  float overdraw = 0;
  layer->OnAlign(*object, state, overdraw);
  EXPECT_EQ(KnobOf(state).value.Get(), &bound);
  const Point end = DotAt(0.875f, {20, 20}, 10, 2.5f);
  EXPECT_NEAR(KnobOf(state).pointerPosition.x, end.x, 1e-3);
}

// Every align made both lists again: two made and two freed a knob a frame,
// also for a knob whose value stood still.
TEST_F(PotiLayerTest, AListIsMadeAgainOnlyWhenWhatItShowsChanged) {
  const Reference<GLX::Object> object = KnobObject({40, 40}, 0, 0.5f);
  const Reference<const Detail::Layer> layer = Make(kKnob);
  Reference<Vantor::Object> state = Align(*layer, *object);
  // The reference is kept over all the aligns below, which needs OnAlign to update this state in
  // place and not to swap in another.
  const Knob& knob = KnobOf(state);
  Value& value = *Data::Detail::Setter<Value>::Get(*object, Key32());
  const auto align = [&] {
    // Clearing first makes each count below cover a single align.
    renderer.calls.clear();
    float overdraw = 0;
    layer->OnAlign(*object, state, overdraw);
  };
  // These pointers serve to compare identity and take no hold on the lists.
  const System::Graphic* track = knob.track.Get();
  const System::Graphic* arc = knob.arc.Get();
  align();
  EXPECT_TRUE(renderer.calls.empty()) << "nothing changed";
  EXPECT_EQ(knob.track.Get(), track);
  EXPECT_EQ(knob.arc.Get(), arc);

  // Only the normalised field changes, and that is enough to move the arc.
  value.normalisedValue = 0.75f;
  align();
  ASSERT_EQ(renderer.calls.size(), 1u) << "the value moved: only the arc";
  EXPECT_EQ(knob.track.Get(), track);
  EXPECT_EQ(knob.arc.Get(), renderer.calls[0].graphic);
  Array<Point> moved;
  // With the origin at 0 the arc starts at turn 0.125 and sweeps 0.75 * 0.75 = 0.5625.
  Detail::AddPieOutline(moved, {0, 0, 40, 40}, 1.5f, 0.125f, 0.75f * 0.75f, kNormal);
  EXPECT_EQ(renderer.calls[0].points, PointsOf(moved));
  arc = knob.arc.Get();

  // The origin moves the arc's start to 0.3125 and cuts its sweep to 0.375, while the track's
  // outline has no part in it.
  value.normalisedOrigin = 0.25f;
  align();
  ASSERT_EQ(renderer.calls.size(), 1u) << "the origin moved: only the arc";
  EXPECT_EQ(knob.track.Get(), track);

  // Both outlines are laid out in the object's rectangle, so neither can be kept at a new size.
  object->SetSize({60, 60});
  align();
  ASSERT_EQ(renderer.calls.size(), 2u) << "resized: both";
  EXPECT_EQ(knob.track.Get(), renderer.calls[0].graphic);
  EXPECT_EQ(knob.arc.Get(), renderer.calls[1].graphic);

  // The first align would rebuild in any case because the value changed. The second sees the same
  // NaN again, and as the calls are cleared in between, the one call counted is its own.
  value.normalisedValue = kNaN;
  align();
  align();
  EXPECT_EQ(renderer.calls.size(), 1u) << "a NaN value equals nothing, so its arc is made at every align";
}

TEST_F(PotiLayerTest, AMovingKnobsArcTakesItsNewPointsInPlaceUnlessSomebodyElseHoldsIt) {
  // With this on, the recorder can put new points into a list it already made; it then counts a
  // refill and adds no call.
  renderer.refills = true;
  const Reference<GLX::Object> object = KnobObject({40, 40}, 0, 0.5f);
  const Reference<const Detail::Layer> layer = Make(kKnob);
  Reference<Vantor::Object> state = Align(*layer, *object);
  ASSERT_EQ(renderer.calls.size(), 2u);
  const Knob& knob = KnobOf(state);
  Value& value = *Data::Detail::Setter<Value>::Get(*object, Key32());
  // Unlike the helper in the test before, this one leaves the calls alone, so the counts below add
  // up over the whole test.
  const auto align = [&] {
    float overdraw = 0;
    layer->OnAlign(*object, state, overdraw);
  };
  const System::Graphic* arc = knob.arc.Get();
  const auto arcPoints = [](float sweep) {
    Array<Point> points;
    Detail::AddPieOutline(points, {0, 0, 40, 40}, 1.5f, 0.125f, sweep, kNormal);
    return PointsOf(points);
  };

  value.normalisedValue = 0.75f;
  align();
  EXPECT_EQ(renderer.calls.size(), 2u) << "no list made";
  EXPECT_EQ(renderer.refilled, 1u);
  EXPECT_EQ(knob.arc.Get(), arc);
  // A refill overwrites the points recorded for the original call, so the moved arc shows up in
  // calls[1].
  EXPECT_EQ(renderer.calls[1].points, arcPoints(0.75f * 0.75f));

  // Once the lists and the workspaces have grown, moving costs no allocation.
  const auto move = [&] {
    // Each value differs from the one before, also when the round starts again at 0.5 after 0.75,
    // so every step refills the arc. One refill above and two rounds of four make the nine
    // expected below.
    for (const float moved : {0.5f, 0.6f, 0.7f, 0.75f}) {
      value.normalisedValue = moved;
      align();
    }
  };
  // The first round runs uncounted to let the buffers reach their size; the second repeats the
  // same values under the counter.
  move();
  Vantor::Testing::AudioThreadCounter counter;
  move();
  // Counting stops before the expectations so that their own work stays out of the numbers.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(renderer.refilled, 9u);

  // A list somebody else holds (a frame still to show, say) stays as it is.
  const Reference<System::Graphic> held(const_cast<System::Graphic*>(arc));
  // The state and the extra reference now both hold the arc's list. Refilling it would change what
  // the other holder shows, so the align has to make a new one.
  value.normalisedValue = 0.25f;
  align();
  ASSERT_EQ(renderer.calls.size(), 3u) << "a new list";
  EXPECT_EQ(renderer.refilled, 9u);
  EXPECT_EQ(knob.arc.Get(), renderer.calls[2].graphic);
  EXPECT_EQ(renderer.calls[1].points, arcPoints(0.75f * 0.75f)) << "the held list kept its points";
  EXPECT_EQ(renderer.calls[2].points, arcPoints(0.75f * 0.25f));
}

/// An object whose Value is its own member, as a knob widget's is: taken
/// out of the bag before it ends.
class MemberValueObject final : public GLX::Object {
 public:
  // The body runs once both members exist, so the entry refers to a finished Value.
  explicit MemberValueObject(Key32 key) : mKey(key) {
    SetSize({40, 40});
    Data::Detail::Setter<Value>::Set(*this, mKey, value);
  }
  // A destructor's body runs before its members are destroyed, and the base with its bag goes
  // after them. Taking the entry out here keeps the bag from being left with a Value that has
  // already ended.
  ~MemberValueObject() override { OnRemoveObject(Address::Of<Value>(mKey)); }

  Value value;

 private:
  // Kept so that the destructor removes the entry the constructor made.
  Key32 mKey;
};

// The state used to hold the member Value, and released it after its object
// was gone: a use after free once the object's renderer outlived it.
TEST_F(PotiLayerTest, AMemberValueIsLookedUpAtEachAlignAndNeverHeld) {
  Reference<MemberValueObject, false> object(new (Heap{}) MemberValueObject(Key32("gain")));
  // The count is taken before a state exists, so that a hold by the state would show as a
  // difference.
  const unsigned int held = object->value.GetRetainWord();
  const Reference<const Detail::Layer> layer = Make("Poti(value: &gain)");
  Reference<Vantor::Object> state = Align(*layer, *object);
  EXPECT_TRUE(KnobOf(state).lookUp);
  EXPECT_EQ(object->value.GetRetainWord(), held) << "the state takes no hold on the member";
  EXPECT_NEAR(KnobOf(state).pointerPosition.x, DotAt(0.125f, {20, 20}, 10, 2.5f).x, 1e-3);
  // No reference ties the state to this Value, yet the change shows at the next align because the
  // key is looked up again.
  object->value.value = object->value.normalisedValue = 1;
  float overdraw = 0;
  layer->OnAlign(*object, state, overdraw);
  EXPECT_NEAR(KnobOf(state).pointerPosition.x, DotAt(0.875f, {20, 20}, 10, 2.5f).x, 1e-3);
  // The object goes first and takes its Value with it. The state ends afterwards, and must do so
  // without touching that Value.
  object = nullptr;
  state = Reference<Vantor::Object>(Vantor::Detail::gNullObject);
}

TEST_F(PotiLayerTest, BoundColoursAreReadAtEachAlignWhiteWhenMissingAndNeverStored) {
  const Colour red{1, 0, 0, 1}, blue{0, 0, 1, 0.5f};
  const Reference<GLX::Object> object = KnobObject({40, 40}, 0, 0.5f);
  const Reference<const Detail::Layer> layer = Make("Poti(colour: &arc; bg-colour: &track)");
  Reference<Vantor::Object> state = Align(*layer, *object);
  // Neither key is in the bag yet, so both colours read as white, and the entry count shows that
  // the lookup added nothing.
  ExpectColour(KnobOf(state).GetValue().colour, kWhite);
  ExpectColour(KnobOf(state).GetValue().background, kWhite);
  EXPECT_EQ(object->GetEntries().GetSize(), 1u) << "only the Value";
  Data::Detail::Setter<Colour>::Set(*object, Key32("arc"), red);
  Data::Detail::Setter<Colour>::Set(*object, Key32("track"), blue);
  float overdraw = 0;
  // The same state is aligned again, so colours stored after its creation must still be found.
  layer->OnAlign(*object, state, overdraw);
  ExpectColour(KnobOf(state).GetValue().colour, red);
  ExpectColour(KnobOf(state).GetValue().background, blue);
  // The value 0.5 is off the origin 0, so the dot follows the bound arc colour.
  ExpectColour(KnobOf(state).pointerColour, red);
}

/// The track and the arc of a state pointed at render logs while it lives,
/// and the shared discs too.
struct LoggedKnob {
  // The logs for track and arc write into the list owned by discs, which works because discs is
  // declared, and so constructed, before them. One shared list is what lets a test check the order
  // of the draws.
  explicit LoggedKnob(Knob& knob) : knob(knob), track(discs.draws), arc(discs.draws) {
    knob.track = &track;
    knob.arc = &arc;
  }
  // The knob refers to logs that are members here, so it has to let them go before they are
  // destroyed.
  ~LoggedKnob() {
    knob.track = Reference<System::Graphic>();
    knob.arc = Reference<System::Graphic>();
  }
  // A copy would have logs of its own while the knob still pointed at the first one's.
  LoggedKnob(const LoggedKnob&) = delete;
  LoggedKnob& operator=(const LoggedKnob&) = delete;

  Knob& knob;
  LoggedDiscs discs;
  RenderLog track, arc;
};

TEST_F(PotiLayerTest, EveryEntryDrawsTrackArcAndDotInTheColoursItsFlagsSay) {
  // Eight entries are the combinations of three flags: bit 2 binds the track colour and bit 4 the
  // arc colour. The assertion keeps the loop's limit in step with the table.
  static_assert(std::size(Detail::kImplementations<PotiLayer>) == 8);
  const Colour boundArc{0.9f, 0.8f, 0.7f, 0.6f}, boundTrack{0.1f, 0.3f, 0.5f, 0.7f};
  const Reference<GLX::Object> object = KnobObject({40, 30}, 0.25f, 0.75f, Key32("level"));
  Data::Detail::Setter<Colour>::Set(*object, Key32("tint"), boundArc);
  Data::Detail::Setter<Colour>::Set(*object, Key32("shade"), boundTrack);
  std::vector<Point> plainPoints;
  for (unsigned int index = 0; index < 8; ++index) {
    SCOPED_TRACE("entry " + std::to_string(index));
    PotiProperties record;
    SetSampleProperties(record, index, kAlignBottom);
    // The record is filled by hand instead of parsed, so the keys have to match those the object's
    // Value and colours were stored under.
    record.valueKey = Key32("level");
    record.backgroundKey = Key32("shade");
    record.background = {0.2f, 0.2f, 0.2f, 1};
    record.lineWidth = 2;
    const Reference<const Detail::Layer> layer(Detail::kImplementations<PotiLayer>[index](record));
    EXPECT_TRUE(layer->NeedsState());
    EXPECT_EQ(static_cast<const PotiLayer&>(*layer).GetIndex(), index);
    Reference<Vantor::Object> state = Align(*layer, *object);
    ASSERT_EQ(renderer.calls.size(), 2u);
    // The first entry has no flag set, and its arc is the yardstick for the other seven.
    if (index == 0) plainPoints = renderer.calls[1].points;
    EXPECT_EQ(renderer.calls[1].points, plainPoints) << "no entry applies the indent";
    const Colour& track = (index & 2) ? boundTrack : record.background;
    const Colour& arc = (index & 4) ? boundArc : record.colour;
    Knob& knob = static_cast<Knob&>(*state);
    // The logs replace the graphics only after the align, which would otherwise put its own lists
    // back into the state.
    LoggedKnob logged(knob);
    Core::Matrix matrix = PlacedMatrix();
    layer->OnDraw(matrix, object->GetSize(), *state, false);
    // The dot needs a transform of its own, so the draw has to hand the caller's matrix back bit
    // for bit.
    EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
    const std::vector<RenderLog::Draw>& draws = logged.discs.draws;
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].graphic, &logged.track);
    ExpectTransform(draws[0].transform, {7, 9, 1.5f, 2, 3, 0.5f});
    ExpectColour(draws[0].colour, track);
    EXPECT_EQ(draws[1].graphic, &logged.arc);
    ExpectTransform(draws[1].transform, {7, 9, 1.5f, 2, 3, 0.5f});
    ExpectColour(draws[1].colour, arc);
    EXPECT_EQ(draws[2].graphic, &logged.discs.multisampled);
    // The dot is drawn last, on top of the arc. Its box is an eighth of the 40 by 30 object, 5 by
    // 3.75, which the matrix's scales of 1.5 and 2 turn into 7.5 by 7.5; its position is scaled
    // the same way and added to (7, 9).
    const Point& at = knob.pointerPosition;
    ExpectTransform(draws[2].transform, {7 + at.x * 1.5f, 9 + at.y * 2, 5 * 1.5f, 3.75f * 2, 3, 0.5f});
    ExpectColour(draws[2].colour, arc);
  }
}

TEST_F(PotiLayerTest, AThrowingDotLeavesTheMatrixAsItWas) {
  const Reference<GLX::Object> object = KnobObject({40, 40}, 0, 0.5f);
  const Reference<const Detail::Layer> layer = Make(kKnob);
  const Reference<Vantor::Object> state = Align(*layer, *object);
  LoggedDiscs discs;
  // The dot's disc throws after the matrix has been changed for it, so the matrix has to be put
  // back while the exception passes through.
  discs.multisampled.throws = true;
  Core::Matrix matrix = PlacedMatrix();
  EXPECT_THROW(layer->OnDraw(matrix, {40, 40}, *state, false), std::runtime_error);
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
}

TEST_F(PotiLayerTest, AnAlignAtANewSizeReplacesBothGraphicsAndTheStateLetsThemGo) {
  const Reference<GLX::Object> object = KnobObject({40, 40}, 0, 0.5f);
  const Reference<const Detail::Layer> layer = Make(kKnob);
  // The state is made without an align, to see what it holds before the first one: null graphics
  // and a black dot.
  Reference<Vantor::Object> state(layer->CreateState(*object));
  EXPECT_EQ(KnobOf(state).track.Get(), Vantor::Detail::NullInstance<System::Graphic>::instance);
  EXPECT_EQ(KnobOf(state).arc.Get(), Vantor::Detail::NullInstance<System::Graphic>::instance);
  ExpectColour(KnobOf(state).pointerColour, kBlack);
  renderer.calls.clear();
  float overdraw = 0;
  layer->OnAlign(*object, state, overdraw);
  object->SetSize({50, 50});
  // The calls are not cleared between the two aligns, so 0 and 1 are the lists of the first size
  // and 2 and 3 those of the second.
  layer->OnAlign(*object, state, overdraw);
  ASSERT_EQ(renderer.calls.size(), 4u);
  // A count of zero means that the state's hold was the only one and that replacing the list gave
  // it up.
  EXPECT_EQ(renderer.calls[0].graphic->GetRetainCount(), 0u);
  EXPECT_EQ(renderer.calls[1].graphic->GetRetainCount(), 0u);
  EXPECT_EQ(renderer.calls[2].graphic->GetRetainCount(), 1u);
  EXPECT_EQ(renderer.calls[3].graphic->GetRetainCount(), 1u);
  Value* value = Data::Detail::Setter<Value>::Get(*object, Key32());
  // This count includes the state's hold, so ending the state must lower it by exactly one.
  const unsigned int held = value->GetRetainCount();
  state = Reference<Vantor::Object>(Vantor::Detail::gNullObject);
  EXPECT_EQ(renderer.calls[2].graphic->GetRetainCount(), 0u);
  EXPECT_EQ(renderer.calls[3].graphic->GetRetainCount(), 0u);
  EXPECT_EQ(value->GetRetainCount(), held - 1) << "the state lets its Value go";
}

TEST_F(PotiLayerTest, DrawingTouchesNoHeap) {
  const Reference<GLX::Object> object = KnobObject({40, 40}, 0.5f, 0.2f);
  // Neither colour is stored in the object, so the drawing is measured with bound colours that are
  // missing.
  const Reference<const Detail::Layer> layer = Make("Poti(colour: &c; bg-colour: &b)");
  const Reference<Vantor::Object> state = Align(*layer, *object);
  // Counting starts after the align, which may allocate; the eight draws may not.
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int frame = 0; frame < 8; ++frame) {
    Core::Matrix matrix;
    layer->OnDraw(matrix, object->GetSize(), *state, false);
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
