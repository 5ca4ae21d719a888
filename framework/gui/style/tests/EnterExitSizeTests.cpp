/*
 * Plays entries and exits of a view until they settle and reads, between ticks, what they store
 * under kEntering. An exit leaves its modifier behind for the next entry, so one test chains the
 * two. The others combine entry flags and check which effect shows.
 */
#include "framework/gui/library/tests/EnterExitFixture.h"

// Entries and exits that resize or zoom, which need the exponential
// approaches this group installs.

namespace Vantor::GLX::Testing {
namespace {

float PinnedWidth(const Object& view) { return GetBounds(view, kEntering).second.width; }

TEST_F(EnterExitTest, AnExitThatDetachesShrinksAlongTheFlowAxisThenLeavesCollapsed) {
  SkipEnter(*view, kEnterSize);
  view->SetSize({100, 40});
  Exit(*view, true);
  EXPECT_TRUE(view->ClipEnabled().first) << "the animated axis is clipped";
  EXPECT_FALSE(view->ClipEnabled().second);
  // The exit itself takes the view out of its parent, so the changed parent marks the end.
  const float seconds = RunUntil([&] { return &view->GetParent() != parent.Get(); });
  EXPECT_NEAR(seconds, 0.54f, 0.01f) << "done when less than 1/512 is left";
  EXPECT_FALSE(view->ClipEnabled().first) << "its own clip flags again";
  EXPECT_EQ(PinnedWidth(*view), 0) << "the modifier stays collapsed";
  EXPECT_TRUE(Settled());

  view->SetParent(*parent);
  // The frames in between measure it collapsed.
  Core::Object::Internal::Refresh(*view);
  Enter(*view, kEnterSize);
  mLibrary->GetPlayer().Tick(kStep);
  EXPECT_LT(PinnedWidth(*view), 10) << "it grows from 0";
  RunUntil([&] { return Settled(); });
  EXPECT_FALSE(HasEnteringModifier());
}

TEST_F(EnterExitTest, SizeAndZoomOnlyResizes) {
  Enter(*view, kEnterSize | kEnterZoom);
  RunUntil([&] {
    // Checked on every step, because a zoom that showed only briefly would be gone at the end.
    EXPECT_EQ(GetMagnification(*view, kEntering), 1);
    return Settled();
  });
  EXPECT_FALSE(HasEnteringModifier());
}

TEST_F(EnterExitTest, FadeAndZoomShowsOnlyTheZoomWhileItRuns) {
  Enter(*view, kEnterFade | kEnterZoom);
  // One short tick stops in mid-run, where the zoom is between 0 and 1.
  mLibrary->GetPlayer().Tick(0.05f);
  EXPECT_EQ(GetOpacity(*view, kEntering), 1) << "each zoom step stores full opacity after the fade's";
  EXPECT_LT(GetMagnification(*view, kEntering), 1);
  EXPECT_GT(GetMagnification(*view, kEntering), 0);
  RunUntil([&] { return Settled(); });
  EXPECT_FALSE(HasEnteringModifier());
}

}  // namespace
}  // namespace Vantor::GLX::Testing
