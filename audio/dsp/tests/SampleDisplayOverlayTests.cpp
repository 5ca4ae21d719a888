/*
 * Checks when the display's overlay shows and how its opacity moves. A test puts an object under
 * the desktop's pointer, calls OnClock for the overlay to decide between shown and hidden, and
 * steps the stored fade animation by hand to read the opacity at known times. Show, OnMouseOver
 * and a layout without a sample can also bring the overlay up with no clock call.
 */
#include "audio/dsp/Overlay.h"

#include "audio/dsp/NameDisplay.h"
#include "audio/dsp/tests/SampleDisplayFixture.h"

#include "framework/gui/library/Animation.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"

#include <gtest/gtest.h>

namespace DSP {
namespace {

using namespace Vantor::GLX;
using Testing::SampleDisplayTest;
using Vantor::Key32;

/// The display's overlay, its fade driven by hand: no frames run here.
class OverlayTest : public SampleDisplayTest {
 protected:
  void TearDown() override {
    // The desktop is global and would carry a test's hovered object into the next test, so the
    // null object takes its place before the fixture is torn down.
    Core::desktop->SetMouseOver(*Vantor::Detail::NullInstance<Core::Object>::instance);
    SampleDisplayTest::TearDown();
  }
  Detail::Overlay& Overlay() const { return display->GetOverlay(); }
  Animation* Fade() const { return Vantor::Data::Detail::Setter<Animation>::Get(Overlay(), Key32()); }
  float Opacity() const { return GetOpacity(Overlay(), Key32()); }
  /// Runs the fade for seconds, as the player's ticks would.
  void Run(float seconds) const {
    Animation* fade = Fade();
    // A failed ASSERT leaves only Run, not the test that called it; here it keeps Process off a
    // null fade.
    ASSERT_NE(fade, nullptr);
    fade->Process(seconds);
  }
};

TEST_F(OverlayTest, ShowingTwiceStartsOneFade) {
  EXPECT_EQ(Opacity(), 0.0f);
  Overlay().Show(true);
  Animation* first = Fade();
  ASSERT_NE(first, nullptr);
  Overlay().Show(true);
  EXPECT_EQ(Fade(), first);
}

TEST_F(OverlayTest, LeavingHalfwayInFadesOutInAQuarterSecond) {
  Overlay().Show(true);
  Run(0.0f);
  Run(0.25f);
  EXPECT_NEAR(Opacity(), 0.5f, 1e-3f);
  Overlay().OnClock(0.016f);  // the pointer is over nothing of the display
  EXPECT_FALSE(Overlay().IsShown());
  Run(0.0f);
  EXPECT_NEAR(Opacity(), 0.5f, 1e-3f);
  Run(0.125f);
  EXPECT_NEAR(Opacity(), 0.25f, 1e-3f);
  // 0.125 and 0.126 add up to 0.251 s, a millisecond past the quarter second, so exactly zero can
  // be asked for.
  Run(0.126f);
  EXPECT_EQ(Opacity(), 0.0f);
}

TEST_F(OverlayTest, APointerOverADescendantOfTheDisplayKeepsItShown) {
  const auto sample = MakeSample(L"a.wav", 2, 1000);
  display->SetSample(*sample, {0, SampleDisplay::kWhole});
  Layout();
  EXPECT_EQ(Overlay().OnMouseOver(Core::kMouseOverMove, 0), Core::kReturnChildren) << "the pointer goes through";
  EXPECT_TRUE(Overlay().IsShown());
  // The button sits in the overlay and the row in the content, so two branches below the display
  // are tried. The sample has two channels because a mono one gets no button.
  for (Core::Object* over :
       {static_cast<Core::Object*>(&display->GetChannelButton()), static_cast<Core::Object*>(&display->GetRow(0))}) {
    Core::desktop->SetMouseOver(*over);
    Overlay().OnClock(0.016f);
    EXPECT_TRUE(Overlay().IsShown());
  }
  Core::desktop->SetMouseOver(*parent);
  Overlay().OnClock(0.016f);
  EXPECT_FALSE(Overlay().IsShown());
}

TEST_F(OverlayTest, TheNameLabelOfNoSampleHoldsItShownWithoutAPointer) {
  // An empty page used to show nothing at all until the pointer crossed it.
  new (Vantor::Heap{}) SampleDisplay::NameDisplay(*display);
  Layout();
  Core::desktop->SetMouseOver(*parent);
  Overlay().OnClock(0.016f);
  EXPECT_TRUE(Overlay().IsShown()) << "no sample";
  Run(1.0f);
  EXPECT_EQ(Opacity(), 1.0f);

  const auto sample = MakeSample(L"a.wav", 1, 1000);
  display->SetSample(*sample, {0, SampleDisplay::kWhole});
  Layout();
  Overlay().OnClock(0.016f);
  EXPECT_FALSE(Overlay().IsShown()) << "a sample lets it go with the pointer away";

  display->ClearSample();
  Layout();
  EXPECT_TRUE(Overlay().IsShown()) << "no sample again";
}

}  // namespace
}  // namespace DSP
