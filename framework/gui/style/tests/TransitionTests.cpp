/*
 * Follows a change of state on an object from one style to another. SetState or ClearState starts
 * a Transition that is stored on the object; while it runs, the object's applied style is the
 * transition's morph, and ticking the library's player moves it on until the target style takes
 * over. The tests cover turning back midway, finishing, switching at once, the choice of curve and
 * the death of the object. Others look inside the morph, at which layer lists are blended and with
 * what opacity.
 */
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MorphLayer.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Transition.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <cmath>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::CStyle;
using Detail::CStyleImpl;
using Detail::CStyleTransitionImpl;
using Detail::MorphLayer;
using Detail::Transition;
using TransitionSetter = Data::Detail::Setter<Transition>;

/// An object on a base style with a "@State hover", both morphing over a
/// second, ticked by hand.
class TransitionTest : public HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    base = MakeStyle().Get();
    // The state gives no duration of its own, so this one second holds for the way to hover and
    // for the way back.
    PutNumbers(*base, "transition", {1});
    hover = &AddState(*base, kHover);
    PutNumbers(*hover, "opacity", {0.5f});
    object = new (Vantor::Heap{}) Object();
    object->SetStyle(*base);
  }
  // The references are dropped by hand because members are destroyed only after TearDown, when the
  // base fixture has already taken down what it set up.
  void TearDown() override {
    object = nullptr;
    base = nullptr;
    HeldLibraryTest::TearDown();
  }
  // Time moves only through this call, so positions can be compared with exact fractions of the
  // second.
  void Tick(float seconds) { mLibrary->GetPlayer().Tick(seconds); }
  // Null when no transition is stored on the object.
  Transition* Running() const { return TransitionSetter::Get(*object, Transition::kKey); }
  // Sets both styles, so that the way there and the way back use the same curve.
  void SetCurve(const char* name) {
    Put(*base, "transition-curve", Key32(name));
    Put(*hover, "transition-curve", Key32(name));
  }

  Reference<Style, false> base;
  // Not retained here; it is the state added to base and is used while base lives.
  Style* hover = nullptr;
  Reference<Object, false> object;
};

// A null curve leaves the property unset, which tests the default. The expected value is the
// position at which the way back starts, in time before the curve is applied.
struct ReversalCase {
  const char* curve;
  float expected;
};

class Reversal : public TransitionTest, public ::testing::WithParamInterface<ReversalCase> {};

TEST_P(Reversal, TurningBackAtPointThreeStartsWhereThePictureIs) {
  if (GetParam().curve) SetCurve(GetParam().curve);
  object->SetState(kHoverState);
  // Held because the object lets go of this transition when the next one replaces it, and its
  // final state is read below.
  const Reference<Transition> first(Running());
  ASSERT_NE(first.Get(), nullptr);
  EXPECT_EQ(&object->GetAppliedStyle(), &first->GetTransitionStyle()) << "the morph draws meanwhile";
  Tick(0.3f);
  object->ClearState(kHover);
  ASSERT_NE(Running(), first.Get());
  // The new transition starts where its curve gives the rest of the old progress. Linear: 0.3
  // done, so 0.7. Default: 1 - 0.7 * 0.7 = 0.51 done, and 0.49 is reached at 1 - sqrt(0.51), about
  // 0.286. Ease-in: 0.09 done, and 0.91 is reached at sqrt(0.91), about 0.954.
  EXPECT_NEAR(Running()->GetPosition(), GetParam().expected, 1e-5f);
  // The replaced transition is put at its end with an apply function that does nothing, so it can
  // no longer alter the object.
  EXPECT_EQ(first->GetApply(), &Transition::Nothing) << "superseded";
  EXPECT_EQ(first->GetPosition(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Curves, Reversal,
                         ::testing::Values(ReversalCase{"linear", 0.7f}, ReversalCase{nullptr, 1 - std::sqrt(0.51f)},
                                           ReversalCase{"ease-in", std::sqrt(0.91f)}));

TEST_F(TransitionTest, AChangeAfterAFinishedTransitionStartsAtZeroAndEndsOnTheTarget) {
  object->SetState(kHoverState);
  // More than the whole second in one step; the overshoot must still land on the hover style
  // itself, not on a morph.
  Tick(2);
  EXPECT_EQ(&object->GetAppliedStyle(), hover);
  object->ClearState(kHover);
  EXPECT_EQ(Running()->GetPosition(), 0.0f);
  // The two steps add up to 1.1 seconds, so the end is passed in the middle of a step.
  Tick(0.5f);
  Tick(0.6f);
  EXPECT_EQ(&object->GetAppliedStyle(), base.Get());
}

TEST_F(TransitionTest, AZeroTransitionOrAnimationsOffSwitchAtOnceAndDropTheRunningOne) {
  object->SetState(kHoverState);
  ASSERT_NE(Running(), nullptr);
  {
    // Animations are off until this block ends, so the change inside it applies base directly and
    // removes the transition still under way.
    const AnimationScope still;
    object->ClearState(kHover);
  }
  EXPECT_EQ(&object->GetAppliedStyle(), base.Get());
  EXPECT_EQ(Running(), nullptr);
  Style& instant = AddState(*base, kSelected);
  // The state's own 0 takes precedence over the second given by base.
  PutNumbers(instant, "transition", {0});
  object->SetState(kSelectedState);
  EXPECT_EQ(&object->GetAppliedStyle(), &instant);
  EXPECT_EQ(Running(), nullptr);
}

TEST_F(TransitionTest, OnlyListsThatDifferBecomeAMorphLayer) {
  PutLayers(*base, "bg", {"Fill(colour: 10)"});
  object->SetState(kHoverState);
  // Refers into the running transition, so it must not be read once ClearState has replaced that
  // below.
  const CStyleTransitionImpl& same = Running()->GetMorph();
  ASSERT_EQ(same.GetBackgroundLayers().GetSize(), 1u);
  EXPECT_FALSE(same.GetBackgroundLayers()[0]->IsA<MorphLayer>()) << "the state answers its parent's list";
  EXPECT_EQ(same.GetBlock().rendererFlags & CStyle::kRendererState, 0);
  // Going back and entering hover again builds a new morph, which then sees the list added to
  // hover.
  object->ClearState(kHover);

  PutLayers(*hover, "bg", {"Fill(colour: 20)"});
  object->SetState(kHoverState);
  const CStyleTransitionImpl& differ = Running()->GetMorph();
  ASSERT_EQ(differ.GetBackgroundLayers().GetSize(), 1u);
  EXPECT_TRUE(differ.GetBackgroundLayers()[0]->IsA<MorphLayer>());
  // A morph layer draws with a state object, so the morph's renderer must have the state flag; the
  // shared plain layer above did not need it.
  EXPECT_NE(differ.GetBlock().rendererFlags & CStyle::kRendererState, 0);
  EXPECT_EQ(differ.GetForegroundLayers().GetSize(), 0u);
}

TEST_F(TransitionTest, ACrossFadeIsCachedOnlyWhereTexturesCanBeRendered) {
  // 127 has bits 0 to 6 set and leaves out bit 7, the texture bit. The morph asks for a texture
  // below, but this mask does not offer one, so nothing is cached.
  ASSERT_EQ(kCreateRendererFlags, 127) << "the recording renderer renders to no texture";
  PutNumbers(*hover, "opacity", {0.5f});
  PutLayers(*hover, "bg", {"Fill(colour: 20)"});
  object->SetState(kHoverState);
  const CStyleTransitionImpl& morph = Running()->GetMorph();
  EXPECT_NE(morph.GetBlock().rendererFlags & CStyle::kRendererTexture, 0) << "translucent: renderer bit 7 set";
  EXPECT_EQ(morph.GetCached(), 0);
}

TEST_F(TransitionTest, CurveNamesAreCaseSensitive) {
  const struct {
    const char* name;
    TransferFn expected;
  } kCases[] = {{"linear", kLinear},    {"LINEAR", kEaseOutModerate},    {"ease-in", kEaseInModerate},
                {"ease-out", kEaseOutModerate}, {"ease-in-out", kEaseInOut}, {"", kEaseOutModerate}};
  for (const auto& c : kCases) {
    // Each round overwrites the same property. A name that matches no curve exactly, such as
    // "LINEAR", falls back to the default ease-out.
    Put(*hover, "transition-curve", Key32(c.name));
    EXPECT_EQ(Transition::CurveOf(*hover), c.expected) << c.name;
  }
  EXPECT_EQ(Transition::CurveOf(*base), kEaseOutModerate) << "none given";
}

TEST_F(TransitionTest, ATransitionWhoseObjectDiedEndsWithoutTouchingTheNullObject) {
  object->SetState(kHoverState);
  const Reference<Transition> running(Running());
  // The shared null object stands in for a missing one. Writing to it would not crash, so its
  // dirty bits are compared to show that nothing was written.
  Core::Object& null = *Vantor::Detail::NullInstance<Core::Object>::instance;
  const unsigned char dirty = null.GetDirtyBits();
  // Releases the object while the test's own reference keeps the transition alive; its next step
  // must then report false, meaning it has ended.
  object = nullptr;
  EXPECT_FALSE(running->Process(0.1f));
  EXPECT_EQ(null.GetDirtyBits(), dirty);
}

/// Writes the opacity it is drawn at.
class OpacityLayer final : public Detail::Layer {
 public:
  // The list is kept by reference, so it must outlive the layer; this also lets the const OnDraw
  // add to it.
  explicit OpacityLayer(std::vector<float>& seen) : mSeen(seen) {}
  void OnDraw(Core::Matrix& matrix, const Size&, Vantor::Object&, bool) const override {
    mSeen.push_back(matrix.opacity);
  }

 private:
  std::vector<float>& mSeen;
};

TEST_F(TransitionTest, AMorphLayerFadesTheOldListOutAndTheNewOneIn) {
  std::vector<float> seen;
  CStyle::Layers from, to;
  from.Append(Reference<const Detail::Layer>(new (Vantor::Heap{}) OpacityLayer(seen)));
  to.Append(Reference<const Detail::Layer>(new (Vantor::Heap{}) OpacityLayer(seen)));
  // The old list is drawn at 1 - t * t and the new one at 1 - (1 - t) * (1 - t). At t 0.2 that is
  // 0.96 and 0.36, which the matrix's 0.5 turns into 0.48 and 0.18.
  const struct {
    float t;
    float from;
    float to;
  } kCases[] = {{0.5f, 0.75f, 0.75f}, {0, 1, 0}, {0.2f, 0.96f, 0.36f}, {1, 0, 1}};
  for (const auto& c : kCases) {
    // The layer is given the address of this variable, so it is declared first and outlives the
    // layer.
    float t = c.t;
    const Reference<const MorphLayer> layer(new (Vantor::Heap{}) MorphLayer(from, to, &t));
    const Reference<Vantor::Object> state(layer->CreateState(*object));
    Core::Matrix matrix;
    matrix.opacity = 0.5f;
    seen.clear();
    layer->OnDraw(matrix, Size{10, 10}, *state, false);
    // Both lists are drawn even where one has opacity 0, the old one first; the indices below rely
    // on that order.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], 0.5f * c.from) << "t " << c.t;
    EXPECT_FLOAT_EQ(seen[1], 0.5f * c.to) << "t " << c.t;
    EXPECT_EQ(matrix.opacity, 0.5f) << "restored";
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
