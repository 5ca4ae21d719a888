/*
 * Drives entries and exits of a view by ticking the library's player by hand, and checks how long
 * they last and what they leave behind. An entry or exit keeps a modifier and a state under
 * kEntering while it runs; hiding works separately, by swapping the view's base style, and a later
 * entry has to undo it. The skipping calls bring a view to the end of an entry or exit without
 * ticks, so a test can begin from there.
 */
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/EnterExitFixture.h"
#include "framework/gui/library/tests/StyleValues.h"

namespace Vantor::GLX::Testing {
namespace {

// The key under which hiding sets its opacity of 0; the modifier exists only while the view is
// hidden.
constexpr Key32 kHideOpacity{0x7C8656C0u};

TEST_F(EnterExitTest, AFreshViewHasNeitherEnteredNorExited) {
  EXPECT_FALSE(HasEntered(*view));
  EXPECT_FALSE(HasExited(*view));
}

TEST_F(EnterExitTest, AFadeInStartsTransparentAndEndsWithoutItsModifierAndState) {
  Enter(*view, kEnterFade);
  EXPECT_EQ(Opacity(), 0);
  EXPECT_TRUE(view->CheckState(kEntering));
  EXPECT_TRUE(HasEntered(*view));
  const float seconds = RunUntil([&] { return Settled(); });
  // RunUntil counts whole ticks, so the result may be off by one step; 0.25 s is 50 ticks of 5 ms.
  EXPECT_NEAR(seconds, 0.25f, kStep + 0.0001f);
  EXPECT_FALSE(HasEnteringModifier());
}

TEST_F(EnterExitTest, EnteringTwiceDoesNotRestart) {
  Enter(*view, kEnterFade);
  RunUntil([&] { return Opacity() >= 0.25f; });
  const float reached = Opacity();
  Enter(*view, kEnterFade);
  // No tick lies between the two readings, so the values must match exactly; a restart would show
  // 0.
  EXPECT_EQ(Opacity(), reached);
}

struct QuickCase {
  const char* name;
  bool animations;
  unsigned char mode;
};

class EnterAtOnce : public EnterExitTest, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(EnterAtOnce, FinishesInsideTheCall) {
  // The setting holds until the end of the test body. No test of this suite ticks the player, so
  // whatever is finished was finished inside Enter. Mode 0 has nothing to animate and ends at once
  // even with animations on.
  const AnimationScope scope(GetParam().animations);
  Enter(*view, GetParam().mode);
  EXPECT_TRUE(Settled()) << GetParam().name;
  EXPECT_FALSE(HasEnteringModifier()) << GetParam().name;
  EXPECT_EQ(view->MouseEnabled(), 1) << "the saved mouse bits are back";
}

INSTANTIATE_TEST_SUITE_P(Cases, EnterAtOnce,
                         ::testing::Values(QuickCase{"mode 0", true, 0}, QuickCase{"animations off", false, kEnterFade},
                                           QuickCase{"animations off, zoom", false, kEnterFade | kEnterZoom}));

TEST_F(EnterExitTest, AnExitWithAnimationsOffDetachesInsideTheCall) {
  const AnimationScope still(false);
  Exit(*view, true);
  EXPECT_EQ(&view->GetParent(), &Null());
  EXPECT_TRUE(Settled());
  EXPECT_EQ(Opacity(), 0) << "it leaves invisible";
  EXPECT_TRUE(HasExited(*view));
}

TEST_F(EnterExitTest, AnExitThatDetachesTheLastHoldLetsTheViewDieAfterItsFinishingStep) {
  SkipEnter(*view, kEnterFade);
  Vantor::Detail::WeakReference<Core::Object> weak(*view);
  Exit(*view, true);
  // From here only the parent holds the view, so the exit's detaching frees it; the weak reference
  // then answers the null object.
  view = nullptr;
  RunUntil([&] { return weak.Get() == &Null(); });
  EXPECT_EQ(weak.Get(), &Null()) << "the parent held it last";
  EXPECT_EQ(parent->GetLast(), nullptr);
}

TEST_F(EnterExitTest, AReversalContinuesFromTheOpacityShown) {
  Enter(*view, kEnterFade);
  RunUntil([&] { return Opacity() >= 0.5f; });
  const float shown = Opacity();
  Exit(*view, false);
  // Linear out over 0.25 s times the opacity shown: 0.125 s from one half.
  const float out = RunUntil([&] { return Opacity() <= 0.2f; });
  // From about 0.5 down to 0.2 this is 0.25 × 0.3 = 0.075 s, some 15 ticks.
  EXPECT_NEAR(out, 0.25f * (shown - 0.2f), kStep + 0.0001f);
  const float left = Opacity();
  Enter(*view, kEnterFade);
  const float in = RunUntil([&] { return Settled(); });
  EXPECT_NEAR(in, 0.25f - 0.25f * left, kStep + 0.0001f) << "0.2 s from 0.2";
  EXPECT_FALSE(Detail::IsHidden(*view)) << "the exit's hiding never ran";
}

TEST_F(EnterExitTest, AFadeOutHidesTheViewAndTakesItFromTheMouse) {
  SkipEnter(*view, kEnterFade);
  Exit(*view, false);
  const float seconds = RunUntil([&] { return Settled(); });
  EXPECT_NEAR(seconds, 0.25f, kStep + 0.0001f);
  EXPECT_TRUE(Detail::IsHidden(*view));
  EXPECT_EQ(view->MouseEnabled(), 0);
  EXPECT_EQ(&view->GetParent(), parent.Get());
  // The hiding is undone inside the call, before any tick, or the fade would play on an invisible
  // view.
  Enter(*view, kEnterFade);
  EXPECT_FALSE(Detail::IsHidden(*view));
  EXPECT_EQ(view->MouseEnabled(), 1);
}

TEST_F(EnterExitTest, SkippingAFadeAndZoomExitLeavesMagnificationZeroAtFullOpacity) {
  SkipEnter(*view, kEnterFade | kEnterZoom);
  SkipExit(*view, false);
  EXPECT_LE(GetMagnification(*view, kEntering), 0.0001f) << "0, as small as a compiled style scales";
  EXPECT_EQ(Opacity(), 1);
  EXPECT_TRUE(Detail::IsHidden(*view)) << "with fade it hides";
  SkipEnter(*view, kEnterFade | kEnterZoom);
  EXPECT_FALSE(HasEnteringModifier());
  EXPECT_FALSE(Detail::IsHidden(*view));
}

TEST_F(EnterExitTest, HidingKeepsTheFirstStyleAndShowingANeverHiddenViewDoesNothing) {
  Reference<Style> own = MakeStyle();
  view->SetStyle(*own);
  Detail::Show(*view);
  EXPECT_EQ(&view->GetBaseStyle(), own.Get());
  Detail::Hide(*view);
  // The second hiding must not save the hiding style as the one to return to, or Show would leave
  // the view hidden.
  Detail::Hide(*view);
  EXPECT_NE(&view->GetBaseStyle(), own.Get());
  EXPECT_EQ(GetOpacity(*view, kHideOpacity), 0);
  EXPECT_EQ(GetBounds(*view, Detail::kHide).second, kSmall);
  Detail::Show(*view);
  EXPECT_EQ(&view->GetBaseStyle(), own.Get()) << "the style of the first hiding";
  EXPECT_FALSE(Detail::IsHidden(*view));
  EXPECT_EQ(&view->SearchMod(kHideOpacity), Vantor::Detail::NullInstance<Detail::CStyle>::instance);
}

TEST_F(EnterExitTest, AViewThatDiesWhileEnteringLeavesTheNullObjectUntouched) {
  Enter(*view, kEnterFade);
  RunUntil([&] { return Opacity() > 0; });
  view->Detach();
  view = nullptr;
  // The condition is never met, so all 400 ticks run: 2 s, well past the end of the 0.25 s fade.
  RunUntil([] { return false; });
  // A dead view resolves to this shared object, so a late animation step that wrote without
  // checking would leave its modifier, state or data here.
  Object& null = static_cast<Object&>(Null());
  EXPECT_EQ(&null.SearchMod(kEntering), Vantor::Detail::NullInstance<Detail::CStyle>::instance);
  EXPECT_EQ(null.GetStates(), nullptr);
  EXPECT_EQ(EnterExitData::Search(null), nullptr);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
