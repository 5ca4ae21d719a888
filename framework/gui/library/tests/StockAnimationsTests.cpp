/*
 * Drives the stock scenes by hand, tick by tick, and reads the view's opacity, state, position and
 * parent after them. Each scene goes through Start, which takes the first reference and resets it;
 * Process then advances it by the given seconds and returns false once it has ended. Letting go of
 * the last reference ends a scene too, and several tests check what is cleaned up at that point.
 * Exact times and values can be expected because no real clock is involved.
 */
#include "framework/gui/library/StockAnimations.h"

#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <cmath>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

constexpr Key32 kMod{"fade"};
constexpr Key32 kBlink{"blink"};

/// A view in a parent; scenes made for it are started and clocked by hand.
class StockAnimationsTest : public HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    parent = new (Vantor::Heap{}) Object();
    view = new (Vantor::Heap{}) Object();
    view->SetParent(*parent);
  }
  void TearDown() override {
    // View and parent are released before the base fixture takes down the library they belong to.
    view = nullptr;
    parent = nullptr;
    HeldLibraryTest::TearDown();
  }
  /// Made and started as a play list starts a scene.
  static Reference<Animation> Start(Animation& made) {
    EXPECT_EQ(made.GetRetainCount(), 0u) << "a new scene nothing holds yet";
    // The reference is taken before Reset, so the scene is owned while it starts.
    Reference<Animation> scene(made);
    scene->Reset();
    return scene;
  }

  Reference<Object, false> parent;
  Reference<Object, false> view;
};

TEST_F(StockAnimationsTest, AFadeFromTheCurrentOpacityStoresNothingAtItsStart) {
  SetOpacity(*view, kMod, 0.5f, Detail::CStyle::kRenderAuto);
  // The style's address is compared rather than its opacity: writing an equal value would leave
  // the opacity at 0.5 but could still store a new style.
  const Detail::CStyle* was = &view->SearchMod(kMod);
  Reference<Animation> fade = Start(CreateFade(*view, kMod, 0.5f, 1, 0.2f, kLinear));
  EXPECT_EQ(&view->SearchMod(kMod), was);
  while (fade->Process(0.05f)) {
  }
  EXPECT_EQ(GetOpacity(*view, kMod), 1);
  // Taken again after the fade, so that the comparison covers just the extra tick.
  was = &view->SearchMod(kMod);
  fade->Process(0.05f);
  EXPECT_EQ(&view->SearchMod(kMod), was) << "clocked after its end it sets nothing new";
}

TEST_F(StockAnimationsTest, TheTwoLevelFlashSwingsBetweenItsLevelsEachHalfPeriod) {
  Reference<Animation> flash = Start(CreateFlash(*view, kMod, 1, 0.5f, 1));
  EXPECT_EQ(GetOpacity(*view, kMod), 0.5f) << "begins at b";
  std::vector<float> reached;
  float last = 0.5f;
  for (int tick = 1; tick <= 60; ++tick) {
    ASSERT_TRUE(flash->Process(0.05f)) << "it never ends by itself";
    const float opacity = GetOpacity(*view, kMod);
    // Counts an arrival when the opacity stands exactly on a level it did not have on the previous
    // tick, so resting on a level is not counted twice. The 60 ticks last 3 s; at no more than
    // 0.55 s per half that makes at least 5 arrivals.
    if ((opacity == 1 || opacity == 0.5f) && opacity != last) reached.push_back(tick * 0.05f);
    last = opacity;
  }
  // Each half lasts its 0.5 s, or one tick more: the next fade starts on the
  // tick that ended the previous one.
  ASSERT_GE(reached.size(), 5u);
  float previous = 0;
  for (unsigned int i = 0; i < reached.size(); ++i) {
    // The 0.001 allows for float rounding in the products of ticks and 0.05.
    EXPECT_GE(reached[i] - previous, 0.5f - 0.001f) << i;
    EXPECT_LE(reached[i] - previous, 0.55f + 0.001f) << i;
    previous = reached[i];
  }
}

TEST_F(StockAnimationsTest, TheStateFlashCarriesTheOvershootAndTogglesOncePerTick) {
  Reference<Animation> flash = Start(CreateFlash(*view, kBlink, 0.5f));
  EXPECT_TRUE(view->CheckState(kBlink)) << "set at the start";
  // With half periods of 0.5 s the time runs 0.25, 0.5, then 0.75, which passes the half, toggles
  // and carries 0.25. Two more ticks reach 0.75 again and toggle back. The tick of 1.2 makes 1.45
  // but toggles once, carrying 0.95, so the next 0.01 is already enough to toggle again.
  const struct {
    float seconds;
    bool set;
  } kTicks[] = {{0.25f, true},  {0.25f, true},  {0.25f, false}, {0.25f, false},
                {0.25f, true},  {1.2f, false},  {0.01f, true}};
  for (const auto& tick : kTicks) {
    EXPECT_TRUE(flash->Process(tick.seconds));
    EXPECT_EQ(view->CheckState(kBlink), tick.set) << "after a tick of " << tick.seconds;
  }
  flash->Reset();
  EXPECT_TRUE(view->CheckState(kBlink));
  flash = nullptr;
  EXPECT_FALSE(view->CheckState(kBlink)) << "its end clears the state at once";
}

TEST_F(StockAnimationsTest, AOnePointMoveEndsAtItsTargetAndHandsTheViewBackToItsLayout) {
  view->SetAlignment(kPositioningInline, kOrientationCenter, kOrientationFar);
  // Remembered because the move takes the view out of its layout while it runs and has to restore
  // these flags at its end.
  const unsigned char flags = view->GetLayoutData().align_flags;
  Reference<Animation> move = Start(CreateMove(*view, 0.2f, {30, 41}, kEaseInOut));
  // Runs the passes already pending, so that a realign bit seen in the loop below could come from
  // the move alone.
  Core::Object::st_refreshfns[view->GetDirtyBits() & ~view->GetBusyBits()](*view);
  while (move->Process(0.05f)) EXPECT_EQ(view->GetDirtyBits() & Core::Object::kDirtyRealign, 0);
  EXPECT_EQ(view->GetPosition(), (Point{30, 41}));
  EXPECT_EQ(view->GetLayoutData().align_flags, flags);
  EXPECT_NE(view->GetDirtyBits() & Core::Object::kDirtyRealign, 0) << "the layout takes it over again";
}

TEST_F(StockAnimationsTest, PositionsRoundHalvesToEven) {
  // The curve returns 0.5 at any time, which puts the view halfway to (5, 7), at (2.5, 3.5).
  // Halves go to the even neighbour, giving (2, 4); rounding them up would give (3, 4).
  Reference<Animation> move = Start(CreateMove(*view, 1, {5, 7}, [](float) { return 0.5f; }));
  move->Process(0.1f);
  EXPECT_EQ(view->GetPosition(), (Point{2, 4}));
}

TEST_F(StockAnimationsTest, ATwoPointMoveToTheOriginGivesTheSlotBack) {
  Object sibling;
  sibling.SetParent(*parent);
  Reference<Animation> move = Start(CreateMove(*view, 0.2f, {0, 40}, {0, 0}, kLinear));
  Core::Object& placeholder = view->GetParent();
  ASSERT_NE(&placeholder, parent.Get()) << "lifted into a placeholder";
  EXPECT_EQ(&placeholder.GetParent(), parent.Get());
  EXPECT_EQ(view->GetPosition(), (Point{0, 40}));
  EXPECT_EQ(view->GetLayoutData().align_flags & 0x3F, 0x3E) << "absolute, filling the slot";
  while (move->Process(0.05f)) {
  }
  EXPECT_EQ(&view->GetParent(), parent.Get());
  EXPECT_EQ(view->GetLayoutData().align_flags, 0x30) << "its own flags again";
  unsigned int children = 0;
  // Walks back from the last child. Two are expected, the view and its sibling; a placeholder left
  // behind would make three.
  for (Core::Object* child = parent->GetLast(); child; child = child->GetPrevious()) ++children;
  EXPECT_EQ(children, 2u) << "the placeholder is gone";
  // The sibling lives on the stack and the parent outlives it, so it must leave the parent before
  // the scope ends.
  sibling.Detach();
}

TEST_F(StockAnimationsTest, ATwoPointMoveAwayStaysDisplacedUntilTheSceneGoes) {
  Reference<Animation> move = Start(CreateMove(*view, 0.2f, {0, 0}, {0, 40}, kLinear));
  while (move->Process(0.05f)) {
  }
  EXPECT_NE(&view->GetParent(), parent.Get());
  EXPECT_EQ(view->GetPosition(), (Point{0, 40}));
  move->Reset();
  // Wrapping the view a second time would put another placeholder between, and the grandparent
  // would no longer be the parent.
  EXPECT_EQ(&view->GetParent().GetParent(), parent.Get()) << "a restart keeps the one placeholder";
  move = nullptr;
  EXPECT_EQ(&view->GetParent(), parent.Get());
}

TEST_F(StockAnimationsTest, ATwoPointMoveLeavesAViewTakenOutOfItsPlaceholderWhereItIs) {
  Reference<Animation> move = Start(CreateMove(*view, 0.2f, {0, 0}, {0, 40}, kLinear));
  Object elsewhere;
  view->SetParent(elsewhere);
  // Ending the scene removes its placeholder but must not pull the view back from the parent it
  // was given in the meantime.
  move = nullptr;
  EXPECT_EQ(&view->GetParent(), &elsewhere);
  EXPECT_EQ(parent->GetLast(), nullptr) << "the placeholder left the slot";
  view->Detach();
}

TEST_F(StockAnimationsTest, CallbacksPassTheirStartAndSkipRaw) {
  std::vector<float> calls;
  const auto record = [&calls](float v) { calls.push_back(v); };
  // Adding 10 tells values that went through the curve from raw ones: halfway through 0.1 s gives
  // 0.5 + 10 = 10.5, while begin and skip arrive as plain 0 and 1.
  const TransferFn shifted = [](float v) { return v + 10; };
  Reference<Animation> timed = Start(CreateCallback(0.1f, record, shifted));
  timed->Process(0.05f);
  {
    // Animations are switched off for this restart alone; the braces end the scope before the
    // results are compared.
    const AnimationScope still(false);
    timed->Reset();
  }
  // Begin 0, the starting zero-length tick, a tick halfway, then a skipping restart: begin and skip.
  const std::vector<float> expected = {0, 10, 10.5f, 0, 1};
  ASSERT_EQ(calls.size(), expected.size());
  for (unsigned int i = 0; i < calls.size(); ++i) EXPECT_NEAR(calls[i], expected[i], 0.001f) << i;
}

TEST_F(StockAnimationsTest, APlainCallbackRunsOnceAtTheStartWhateverTheSwitch) {
  for (bool enabled : {true, false}) {
    unsigned int calls = 0;
    const AnimationScope scope(enabled);
    Reference<Animation> once = Start(CreateCallback([&calls] { ++calls; }));
    // Nothing is left to run after the start, so the first tick already returns false and the
    // count stays at 1.
    EXPECT_FALSE(once->Process(0.1f));
    EXPECT_EQ(calls, 1u) << enabled;
  }
}

TEST_F(StockAnimationsTest, ScenesOfADeadViewWriteNothingIntoTheNullObject) {
  Reference<Animation> scenes[] = {Start(CreateFade(*view, kMod, 0, 1, 0.2f, kLinear)),
                                   Start(CreateZoom(*view, kMod, 1, 2, 0.2f, kLinear)),
                                   Start(CreateMove(*view, 0.2f, {9, 9}, kLinear)),
                                   Start(CreateFlash(*view, kBlink, 0.05f))};
  // The parent also holds the view, so it has to be detached before dropping the test's reference
  // destroys it.
  view->Detach();
  view = nullptr;
  Object& null = static_cast<Object&>(Null());
  for (int tick = 0; tick < 10; ++tick)
    for (auto& scene : scenes) scene->Process(0.05f);
  // Ending the scenes is part of the check, as their clean-up also reaches for the view that is
  // gone.
  for (auto& scene : scenes) scene = nullptr;
  EXPECT_EQ(&null.SearchMod(kMod), Vantor::Detail::NullInstance<Detail::CStyle>::instance);
  EXPECT_EQ(null.GetStates(), nullptr);
  EXPECT_EQ(null.GetPosition(), (Point{0, 0}));
}

}  // namespace
}  // namespace Vantor::GLX::Testing
