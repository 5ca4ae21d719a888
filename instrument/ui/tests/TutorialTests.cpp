/*
 * Exercises parts of the guide one at a time, reaching into Tutorial::Private and emitting events
 * by hand instead of running through the steps. Rectangle arithmetic is tested without a fixture;
 * the other tests share one whose view holds a waiting guide and whose renderer records what it is
 * asked to draw. Sheets parsed from text feed the step list, and stored bytes feed the setting. No
 * clock runs by itself, so a test that expects a deferred release calls Desktop::OnClock.
 */
#include "instrument/ui/Tutorial.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/TutorialPrivate.h"
#include "instrument/ui/tests/TutorialTesting.h"
#include "shell/GlobalSettings.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The quick-start guide without a window: its step list, its highlight
// geometry, its setting and the dimming it draws, over a recording renderer.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using GLX::Rect;
using Vantor::Key32;
using Vantor::Reference;

const Engine::Class kGuideClass(0x3005u, L"Guided", Key32("Guided"), 1, 0x3000000, L"gdd");

/// The step IDs as names, in guide order.
std::vector<std::string> StepNames(const Tutorial& guide) {
  // Steps carry keys, not text, so each one is compared with the keys of the names listed here. An
  // unlisted step becomes "?" and fails the comparison; a test expecting a new name has to add it
  // to the list.
  std::vector<std::string> names;
  for (Key32 id : guide.GetSteps()) {
    bool named = false;
    for (const char* name :
         {"Play", "ExportSlice", "AsgnMngr", "MainMenu", "A1", "A2", "B1", "B2", "a1", "a2", "b1", "b2"})
      if (Key32(name) == id) {
        names.emplace_back(name);
        named = true;
      }
    if (!named) names.emplace_back("?");
  }
  return names;
}

class TutorialTest : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ORV::Instance& instance = Open();
    // The desktop comes first, then the library and styles, then the view and its dialog. The
    // guide reaches the dialog through the view, so prefs is set before a test can make one.
    GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), mRenderer);
    mLibrary = &GLX::AquireLibrary(ORV::global->GetResourcePool(), {});
    mStyles = &Styles::Aquire(kGuideClass);
    view = new (Vantor::Heap{}) GuideView({400, 300});
    view->prefs = new (Vantor::Heap{}) ORV::PrefsDialog(*view, instance);
  }
  // Goes backwards through SetUp, with the view, and a guide still held by it, released while
  // styles and library exist.
  void TearDown() override {
    view = nullptr;
    mStyles = nullptr;
    mLibrary = nullptr;
    CloseAll();
    ShellTest::TearDown();
  }

  /// A new waiting guide, held by the view.
  Tutorial& MakeGuide(bool force = false) { return *new (Vantor::Heap{}) Tutorial(*view, force); }
  // The guide the view keeps under the default key, or null when none is waiting.
  Tutorial* HeldGuide() const { return Vantor::Data::Detail::Setter<Tutorial, true>::Get(*view, Key32()); }

  GLX::Testing::RecordingRenderer mRenderer;
  Reference<GLX::Library, false> mLibrary;
  Reference<Styles, false> mStyles;
  Reference<GuideView, false> view;
};

TEST(TutorialGeometry, AControlGetsASquareOrAFourToOneEllipseAroundItsCentre) {
  struct Case {
    GLX::Size size;
    Rect box;  ///< for a control at (100, 100)
    const char* why;
  };
  // For 20 by 20 at (100, 100) the centre is 110 and the side 2(10 + 4) = 28, so the box starts at
  // 110 - 14 = 96. For 200 by 20 the box is 8 by 2 times the shorter half, 80 by 20, around (200,
  // 110). The ratio's divisor has 0.01 added, so exactly 4 to 1 gives 3.99 and stays a square.
  const Case cases[] = {
      {{20, 20}, {96, 96, 28, 28}, "a square of side 2(10 + 4)"},
      {{200, 20}, {160, 100, 80, 20}, "wide: 100 / 10.01 is far above 4"},
      {{20, 200}, {70, 190, 80, 20}, "tall: the ellipse is wide all the same"},
      {{21, 21}, {96, 96, 28, 28}, "half of 21 rounds to 10, the even neighbour"},
      {{23, 23}, {96, 96, 32, 32}, "half of 23 rounds to 12, the even neighbour"},
      {{40, 10}, {96, 81, 48, 48}, "20 / 5.01 is just below 4: a square"},
      {{42, 10}, {101, 100, 40, 10}, "21 / 5.01 is above 4: an ellipse box of 8 by 2 halves of the height"},
      {{0, 0}, {96, 96, 8, 8}, "a control without size still gets a ring"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tutorial::Private::GetTargetRect({100, 100}, c.size), c.box) << c.why;
}

TEST(TutorialGeometry, ARingCutByTheWindowsEdgeNarrowsAboutItsCentreToLieInside) {
  // The header's play button at the window's top used to get a ring 18
  // pixels above the window, cut off there.
  struct Case {
    Rect ring;
    Rect inside;  ///< in a room of 985 by 712
    const char* why;
  };
  // On each axis the half extent shrinks to the distance from the centre to the nearer edge. From
  // -18 with height 68 the centre is at 16, so the half of 34 becomes 16 and the ring runs from 0
  // to 32. At 950 with width 60 the centre 980 is 5 from the edge at 985, giving 975 to 985. A
  // centre outside leaves an extent of 0.
  const Case cases[] = {
      {{100, 100, 60, 60}, {100, 100, 60, 60}, "inside: as it is"},
      {{241, -18, 68, 68}, {241, 0, 68, 32}, "above the top: as high as its centre is low"},
      {{-10, 300, 60, 60}, {0, 300, 40, 60}, "beyond the left"},
      {{950, 300, 60, 60}, {975, 300, 10, 60}, "beyond the right"},
      {{400, 680, 60, 40}, {400, 688, 60, 24}, "beyond the bottom"},
      {{-20, -30, 80, 100}, {0, 0, 40, 40}, "beyond a corner: both axes"},
      {{0, 0, 985, 712}, {0, 0, 985, 712}, "the whole room"},
      {{-50, 100, 40, 20}, {0, 100, 0, 20}, "its centre outside: nothing across, on the edge"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tutorial::Private::KeepInside(c.ring, {985, 712}), c.inside) << c.why;
}

TEST_F(TutorialTest, MandatoryStepsOfEveryFileComeFirstThenTheOptionalOnes) {
  Tutorial& guide = MakeGuide();
  // "Mandatory step" counts as mandatory too, whereas a block without a tutorial entry, such as
  // Other, gives no step at all.
  guide.RegisterHintFile(
      *HintsOf("ExportSlice:\n{\n\ttitle: Export;\n\ttutorial: mandatory;\n};\n"
               "Play:\n{\n\ttitle: Play;\n\ttutorial: \"Mandatory step\";\n};\n"
               "Other:\n{\n\ttitle: Other;\n};\n"));
  // The last two steps come from this hint file, so changing its mandatory steps changes the
  // expected list and count.
  guide.RegisterHintFile(*HintFile::Retrieve(L"plexa-hints.txt"));
  EXPECT_EQ(StepNames(guide), (std::vector<std::string>{"Play", "ExportSlice", "AsgnMngr", "MainMenu"}));
  EXPECT_EQ(guide.GetMandatoryCount(), 4u);
  EXPECT_EQ(guide.GetStepIndex(), 0u);

  Tutorial& mixed = MakeGuide();
  // Within a file by ascending ID, whatever the order of the blocks.
  const auto file = [](const char* m1, const char* m2, const char* o1, const char* o2) {
    auto block = [](const char* name, const char* step) {
      return std::string(name) + ":\n{\n\ttutorial: " + step + ";\n};\n";
    };
    // The blocks are written out of order on purpose, and the values vary: "yes" makes a step
    // optional and capitals still mean mandatory.
    return HintsOf(block(o2, "optional") + block(m2, "mandatory") + block(o1, "yes") + block(m1, "MANDATORY"));
  };
  const Reference<HintFile> first = file("A1", "A2", "a1", "a2");
  const Reference<HintFile> second = file("B1", "B2", "b1", "b2");
  mixed.RegisterHintFile(*first);
  mixed.RegisterHintFile(*second);
  // Four runs are expected: the mandatory steps of the first file, those of the second, then the
  // optional ones in the same file order. Inside a run the order is that of the keys, which need
  // not be alphabetical, so each run is sorted by Key32.
  std::vector<std::string> expected;
  for (const std::vector<std::string>& run :
       {std::vector<std::string>{"A1", "A2"}, {"B1", "B2"}, {"a1", "a2"}, {"b1", "b2"}}) {
    std::vector<std::string> sorted = run;
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string& a, const std::string& b) { return Key32(a.c_str()) < Key32(b.c_str()); });
    expected.insert(expected.end(), sorted.begin(), sorted.end());
  }
  EXPECT_EQ(StepNames(mixed), expected);
  EXPECT_EQ(mixed.GetMandatoryCount(), 4u);
}

TEST_F(TutorialTest, AWaitingGuideIsHeldByItsViewUntilItEndsUnstarted) {
  Tutorial& guide = MakeGuide();
  EXPECT_EQ(HeldGuide(), &guide);
  EXPECT_FALSE(guide.HasWindow());
  EXPECT_TRUE(GLX::HasExited(guide)) << "it starts hidden";
  // The button exists from the beginning but is not yet a child of the guide.
  EXPECT_NE(&guide.GetExitButton().GetParent(), static_cast<GLX::Core::Object*>(&guide)) << "shown when a step asks";
  // Taken before the guide ends, because the plain reference may not be used after the release.
  const Vantor::Detail::WeakReference<GLX::Core::Object> weak(guide);
  Tutorial::Private::End(guide);
  EXPECT_FALSE(Tutorial::ShouldView()) << "ended is ended, started or not";
  // Ending stores the setting at once, but the view drops its reference only with the clock.
  GLX::Core::Desktop::OnClock(nullptr);
  EXPECT_EQ(HeldGuide(), nullptr);
  EXPECT_NE(weak.Get()->IsA<Tutorial>(), true) << "released with the view's reference";
}

TEST_F(TutorialTest, TheSettingIsReadThroughItsLowBitAndIsTrueWhenAbsent) {
  Vantor::Data::Dynamic& settings = ORV::global->GetSettings();
  // Must come before anything is stored, as it tests the default.
  EXPECT_TRUE(Tutorial::ShouldView());
  // Only bit 0 counts: 2 is binary 10 and reads as false, 3 is binary 11 and reads as true.
  for (const auto& [byte, shown] : {std::pair<unsigned char, bool>{0, false}, {1, true}, {2, false}, {3, true}}) {
    ORV::StoreSetting(settings, Tutorial::kShowQuickStart, Vantor::Array<unsigned char>{byte});
    EXPECT_EQ(Tutorial::ShouldView(), shown) << int{byte};
  }
}

TEST_F(TutorialTest, EveryMouseDownIsTakenAndNothingElse) {
  Tutorial& guide = MakeGuide();
  GLX::Object& stranger = *new (Vantor::Heap{}) GLX::Object();
  stranger.SetParent(guide);
  // Emitted on a child without a handler of its own, so a true result means that the guide above
  // took it. The step index and setting must stay as they were.
  EXPECT_TRUE(GLX::Event::Emit(stranger, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic()));
  EXPECT_EQ(guide.GetStepIndex(), 0u);
  EXPECT_TRUE(Tutorial::ShouldView()) << "a click elsewhere does nothing";
  EXPECT_FALSE(GLX::Event::Emit(stranger, GLX::MsgID::kMouseUp, Vantor::Data::Dynamic()));
  // Attaches the button to the guide; until then an event emitted on it would have no way up to
  // the guide.
  Tutorial::Private::ShowExitButton(guide);
  EXPECT_TRUE(GLX::Event::Emit(guide.GetExitButton(), GLX::MsgID::kMouseDown, Vantor::Data::Dynamic()));
  EXPECT_FALSE(Tutorial::ShouldView()) << "the exit button ends it";
}

TEST_F(TutorialTest, TheDimmingDrawsItsOverlayOutsideTheInvertedEllipseOfTheHighlight) {
  Tutorial& guide = MakeGuide();
  // Nothing lays the guide out here, so it gets its size by hand; the overlay's corners below
  // depend on it.
  guide.SetSize({400, 300});
  Tutorial::Private::GetHighlight(guide) = {100, 60, 112, 52};
  // Drops what was recorded while setting up, so that index 0 is the mask and index 1 the overlay.
  mRenderer.calls.clear();
  const Reference<Vantor::System::Graphic> dimming(Tutorial::Private::Renderer::OnAlign(guide));
  ASSERT_EQ(mRenderer.calls.size(), 2u) << "the mask, then the overlay";
  const auto& mask = mRenderer.calls[0].points;
  // The highlight's centre is (156, 86) and its half axes are 56 and 26. No point may lie outside
  // that ellipse, and the outermost points must touch all four sides of the rectangle; together
  // this rules out a shape that is too large, too small or displaced.
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  for (const GLX::Point& p : mask) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
    const float dx = (p.x - 156) / 56, dy = (p.y - 86) / 26;
    EXPECT_LE(dx * dx + dy * dy, 1.0001f) << "inside the inscribed ellipse";
  }
  EXPECT_NEAR(left, 100, 0.01);
  EXPECT_NEAR(right, 212, 0.01);
  EXPECT_NEAR(top, 60, 0.01);
  EXPECT_NEAR(bottom, 112, 0.01);
  const auto& overlay = mRenderer.calls[1].points;
  // Six points are two triangles, with corners taken from those of the 400 by 300 guide.
  ASSERT_EQ(overlay.size(), 6u);
  for (const GLX::Point& p : overlay) {
    EXPECT_TRUE(p.x == 0 || p.x == 400) << p.x;
    EXPECT_TRUE(p.y == 0 || p.y == 300) << p.y;
  }

  mRenderer.events.clear();
  const Vantor::System::Transform at{5, 7, 1, 1, 0, 1};
  // Rendered away from the origin, to show that the mask moves along with the overlay; a mask left
  // behind would put the bright ellipse beside the control.
  dimming->Render(at, {1, 1, 1, 1});
  // The mask has to be cleared again, or it would also cut whatever is drawn next.
  EXPECT_EQ(mRenderer.events, (std::vector<std::string>{"SetMask 1", "ClearMask"}));
  ASSERT_EQ(mRenderer.masks.size(), 1u);
  // The mask in use is the very graphic built in the first call, not another one made while
  // rendering.
  EXPECT_EQ(mRenderer.masks[0].mask, mRenderer.calls[0].graphic);
  EXPECT_EQ(mRenderer.masks[0].transform.offsetX, 5);
  EXPECT_EQ(mRenderer.masks[0].transform.offsetY, 7);
}

}  // namespace
}  // namespace Plexa::Testing
