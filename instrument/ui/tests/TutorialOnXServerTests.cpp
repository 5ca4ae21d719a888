/*
 * Drives the quick-start guide inside an editor window and checks when it starts, where its ring,
 * frame and exit button lie, and when it ends. The fixture opens an editor whose view carries
 * three hinted controls and closes the preferences dialog; a test then makes a guide and advances
 * it by ticking. Geometry is read after Settled holds, since steps fade and move in. Steps are
 * advanced either by emitting a mouse down on the OK object or by a pointer click through the X
 * server, which takes effect in later ticks.
 */
#include "instrument/ui/Tutorial.h"

#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/HangWatch.h"
#include "framework/system/tests/PrivateServer.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/TutorialPrivate.h"
#include "instrument/ui/tests/TutorialTesting.h"
#include "shell/GlobalSettings.h"
#include "shell/tests/EditorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

// The quick-start guide over a main view in an editor window on a virtual X
// server of the test's own, clicked by xdotool.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using GLX::Rect;
using Vantor::Key32;
using Vantor::Reference;

// Limits in the tests follow from this size: a frame must end by 480 - 40 = 440, and the exit
// button is centred at x = 320.
constexpr GLX::Size kViewSize{640, 480};

/// Two mandatory steps and an optional one, each on a control of the view,
/// and a mandatory step whose control the view does not have.
constexpr char kSheet[] =
    "Square:\n{\n\ttitle: Square;\n\tbody: [ \"A square control\" ];\n\ttutorial: mandatory;\n};\n"
    "Low:\n{\n\ttitle: Low;\n\tbody: [ \"Rather low in the view\" ];\n\ttutorial: mandatory;\n};\n"
    "Wide:\n{\n\ttitle: Wide;\n\ttutorial: optional;\n};\n"
    "Absent:\n{\n\ttitle: Absent;\n\ttutorial: mandatory;\n};\n";

class TutorialOnXServerTest : public ORV::Testing::EditorTest {
 protected:
  // The server is made before the base SetUp and destroyed after the base TearDown, so it outlives
  // the window opened on it. The skips come after the base SetUp and return from here; TearDown
  // still runs then, with view and mStyles null.
  void SetUp() override {
    mServer = std::make_unique<Vantor::System::Linux::PrivateServer>();
    EditorTest::SetUp();
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    mHints = HintsOf(kSheet);
    ORV::Testing::TestInstance& instance = StartHost();
    // OpenEditor has no view to return, so the factory stores it in the fixture and the wait below
    // watches that member. The styles are acquired before the view is built, and once, should the
    // factory be called again.
    instance.makeView = [this] {
      if (!mStyles.Get()) mStyles = &Styles::Aquire(mClass);
      view = new (Vantor::Heap{}) GuideView(kViewSize);
      // Centred at (110, 110), the point the ring test measures around.
      PlaceControl(*view, {100, 100, 20, 20}, *mHints, "Square");
      // Low enough that a frame below it would end in the exit button's 40 pixels.
      PlaceControl(*view, {300, 280, 40, 20}, *mHints, "Low");
      // Ten times as wide as it is high, and ending at x = 600, inside the view.
      PlaceControl(*view, {400, 100, 200, 20}, *mHints, "Wide");
      return Reference<GLX::Object>(*view);
    };
    OpenEditor(0);
    ASSERT_TRUE(TickUntil([&] { return view.Get() && view->HasWindow(); }));
    // GetPrefsDialog dereferences prefs, which is null up to here, so a guide must not be made any
    // earlier.
    view->prefs = new (Vantor::Heap{}) ORV::PrefsDialog(Editor().GetForeground(), instance);
    // The standalone application opens it at its first start; the tests start closed.
    Tick(2);
    // An open dialog keeps a guide from starting, as the first test shows; StartGuide would time
    // out if the dialog still had its window.
    view->prefs->Hide();
    ASSERT_TRUE(TickUntil([&] { return !view->prefs->HasWindow(); }));
  }
  // The view and styles are let go before the base closes the editor, and the server goes last
  // because the window lives on it.
  void TearDown() override {
    view = nullptr;
    mStyles = nullptr;
    EditorTest::TearDown();
    mServer.reset();
  }

  /// A guide over the view with the test's steps, waiting for its first frame.
  Tutorial& MakeGuide(bool force) {
    // The caller gets a plain reference and no ownership: the view holds the guide while it waits
    // and is its parent once started. The reference dangles after the guide ends, so tests that
    // end one watch it through a weak reference.
    Tutorial& guide = *new (Vantor::Heap{}) Tutorial(*view, force);
    guide.RegisterHintFile(*mHints);
    return guide;
  }
  Tutorial& StartGuide(bool force) {
    Tutorial& guide = MakeGuide(force);
    // A timeout is recorded as a failure but still returns the guide, which then has step index 0.
    EXPECT_TRUE(TickUntil([&] { return guide.HasWindow(); }));
    return guide;
  }

  static GLX::Object* Find(GLX::Object& guide, Key32 id) { return Tutorial::Private::FindByID(guide, id); }
  /// Whether the step's frame and ring stand still, fully shown.
  static bool Settled(Tutorial& guide) {
    // Parts may be missing between steps; that counts as not settled, so the function can be
    // polled from the first tick.
    GLX::Object* frame = Find(guide, Tutorial::kFrameID);
    GLX::Object* ok = Find(guide, Tutorial::kOKID);
    if (!frame || !ok || !ok->HasWindow()) return false;
    // The frame's last child holds the step's content. Full opacity is not enough: while that
    // child is away from the origin it is still moving, and positions read now would be off.
    const GLX::Core::Object* inner = frame->GetLast();
    return GLX::GetOpacity(*frame, Vantor::kZeroKey) == 1.0f && inner && inner->GetPosition() == GLX::kOrigin;
  }
  /// The step's target, as the hint ID of the control the ring surrounds.
  Key32 CurrentStep(Tutorial& guide) const { return guide.GetSteps()[guide.GetStepIndex() - 1]; }

  static std::string Id(GLX::Core::Window& window) {
    // Both casts are unchecked and hold because the test runs an ORV::Window on the Linux
    // platform. The X window number goes to xdotool in decimal.
    auto& shell = static_cast<ORV::Window&>(window);
    return std::to_string(
        static_cast<Vantor::System::Linux::View*>(shell.GetPlatformWindow().GetSystemWindow())->GetXWindow());
  }
  /// A left click at the middle of object, through the X server.
  void Click(GLX::Object& object) {
    // With --window, xdotool takes coordinates relative to the window, which is what the absolute
    // rectangle gives. A control at (100, 100) of 20 by 20 is clicked at (110, 110). Callers have
    // to tick afterwards for the guide to see the click.
    const Rect rect = GLX::GetAbsRect(object);
    const int x = static_cast<int>(rect.x + rect.width / 2);
    const int y = static_cast<int>(rect.y + rect.height / 2);
    GLX::Core::Window& window = GLX::Core::Desktop::GetWindow(0);
    ORV::Testing::RunTool("xdotool mousemove --window " + Id(window) + " " + std::to_string(x) + " " +
                          std::to_string(y) + " click 1");
  }

  // MakeGuide reads this at the time of the call, so a test can put in another sheet first.
  Reference<HintFile> mHints;
  Engine::Class mClass{0x3006u, L"Toured", Key32("Toured"), 1u, 1u, L"tou"};
  Reference<Styles, false> mStyles;
  Reference<GuideView, false> view;

 private:
  std::unique_ptr<Vantor::System::Linux::PrivateServer> mServer;
  Vantor::System::Linux::HangWatch mHangWatch{std::chrono::seconds(150)};
};

TEST_F(TutorialOnXServerTest, NothingShowsWhileSetupIsOpenAndTheGuideStartsOnceItCloses) {
  view->prefs->Show();
  ASSERT_TRUE(TickUntil([&] { return view->prefs->HasWindow(); }));
  Tutorial& guide = MakeGuide(false);
  // Ten frames give the guide ample chance to start wrongly behind the dialog.
  Tick(10);
  EXPECT_FALSE(guide.HasWindow());
  EXPECT_EQ(guide.GetStepIndex(), 0u);
  view->prefs->Hide();
  ASSERT_TRUE(TickUntil([&] { return !view->prefs->HasWindow(); }));
  Tick();
  EXPECT_TRUE(guide.HasWindow()) << "on the first frame the dialog is closed";
  EXPECT_EQ(&guide.GetParent(), static_cast<GLX::Core::Object*>(view.Get()));
  using GuideSetter = Vantor::Data::Detail::Setter<Tutorial, true>;
  // Once started, the guide hangs in the view's tree as a child, and the separate reference used
  // for waiting is gone.
  EXPECT_EQ(GuideSetter::Get(*view, Key32()), nullptr) << "the view lets go of a started guide";
  EXPECT_TRUE(TickUntil([&] { return guide.GetSize() == kViewSize; })) << "it covers the main view";
}

TEST_F(TutorialOnXServerTest, TheRingOfASquareControlIsSixtyWideAroundItsCentre) {
  Tutorial& guide = StartGuide(false);
  ASSERT_TRUE(TickUntil([&] { return Settled(guide); }));
  const Key32 square("Square");
  // Each OK moves on; step to the square control.
  while (CurrentStep(guide) != square) {
    // Steps in a file run by ascending ID rather than by their place in the sheet, so the test
    // steps until it meets the square instead of counting.
    ASSERT_TRUE(GLX::Event::Emit(*Find(guide, Tutorial::kOKID), GLX::MsgID::kMouseDown, Vantor::Data::Dynamic()));
    ASSERT_TRUE(TickUntil([&] { return Settled(guide); }));
  }
  GLX::Object* ring = Find(guide, Tutorial::kTargetID);
  ASSERT_NE(ring, nullptr);
  // The control's centre is (110, 110), and half of 60 is 30, hence 80 on both axes.
  EXPECT_EQ(ring->GetPosition(), (GLX::Point{80, 80}));
  EXPECT_EQ(ring->GetSize(), (GLX::Size{60, 60}));
  EXPECT_EQ(Tutorial::Private::GetHighlight(guide), (Rect{80, 80, 60, 60})) << "what the dimming leaves out";
}

TEST_F(TutorialOnXServerTest, AControlNearTheBottomGetsItsFrameAboveOrBesideClearOfTheExitButtonsSpace) {
  Tutorial& guide = StartGuide(true);
  ASSERT_TRUE(TickUntil([&] { return Settled(guide); }));
  while (CurrentStep(guide) != Key32("Low")) {
    ASSERT_TRUE(GLX::Event::Emit(*Find(guide, Tutorial::kOKID), GLX::MsgID::kMouseDown, Vantor::Data::Dynamic()));
    ASSERT_TRUE(TickUntil([&] { return Settled(guide); }));
  }
  GLX::Object& frame = *Find(guide, Tutorial::kFrameID);
  const Rect ring = Tutorial::Private::GetHighlight(guide);
  const GLX::Point at = frame.GetPosition();
  const GLX::Size size = frame.GetSize();
  // 480 - 40 = 440 is the lowest edge allowed.
  EXPECT_LE(at.y + size.height, kViewSize.height - 40) << "never in the lowest 40 pixels";
  EXPECT_GE(at.x, 0);
  EXPECT_LE(at.x + size.width, kViewSize.width);
  // Half a pixel of slack allows for fractional positions where the frame touches the ring.
  const bool above = at.y + size.height <= ring.y + 0.5f;
  const bool beside = at.x + size.width <= ring.x + 0.5f || at.x >= ring.x + ring.width - 0.5f;
  EXPECT_LT(at.y, ring.y + ring.height - 0.5f) << "not below";
  EXPECT_TRUE(above || beside) << at.x << "," << at.y << " " << size.width << "x" << size.height;
  // The arrow points back at the control.
  const GLX::Core::Object* inner = frame.GetLast();
  ASSERT_NE(inner, nullptr);
  // The arrow is found by its state among the content's children. The list has no northward state,
  // since that would suit a frame below the control.
  bool pointing = false;
  for (const GLX::Core::Object* child = inner->GetFirst(); child; child = child->GetNext())
    for (const char* state : {"East", "West", "South", "SouthEast", "SouthWest"})
      pointing |= static_cast<const GLX::Object*>(child)->CheckState(Key32(state));
  EXPECT_TRUE(pointing);
}

TEST_F(TutorialOnXServerTest, UnforcedTheExitButtonComesAtTheLastMandatoryStepAndForcedAtTheFirst) {
  for (bool force : {true, false}) {
    // The previous round ended its guide and so stored false; without this the last check of the
    // second round would prove nothing.
    ORV::StoreBoolSetting(ORV::global->GetSettings(), Tutorial::kShowQuickStart, true);
    Tutorial& guide = StartGuide(force);
    const Vantor::Detail::WeakReference<GLX::Core::Object> alive(guide);
    // Absent counts as mandatory although its control is missing.
    ASSERT_EQ(guide.GetMandatoryCount(), 3u);
    ASSERT_TRUE(TickUntil([&] { return Settled(guide); }));
    EXPECT_EQ(guide.GetExitButton().HasWindow(), force) << "at step 1, force " << force;
    // The step at which the button was first seen, with 0 for not yet.
    unsigned int shownAt = force ? 1 : 0;
    // Clicked through by the pointer; the mandatory step without a control is passed over.
    while (alive.Get() == &guide && guide.GetStepIndex() < guide.GetSteps().GetSize()) {
      Click(*Find(guide, Tutorial::kOKID));
      // Read before ticking, while the index is still the old one. The wait asks for greater
      // rather than one more, because passing over Absent takes the index from 1 to 3.
      const unsigned int before = guide.GetStepIndex();
      ASSERT_TRUE(TickUntil([&] { return guide.GetStepIndex() > before && Settled(guide); }));
      if (!shownAt && guide.GetExitButton().HasWindow()) shownAt = guide.GetStepIndex();
    }
    // Low, Absent (passed over), Square: the last mandatory step is the third.
    EXPECT_EQ(shownAt, force ? 1u : 3u) << "force " << force;
    Click(*Find(guide, Tutorial::kOKID));
    // Compares addresses without touching the guide, which may already be released.
    EXPECT_TRUE(TickUntil([&] { return alive.Get() != &guide; })) << "OK on the last step ends it, force " << force;
    EXPECT_FALSE(Tutorial::ShouldView());
  }
}

// The button used to come only at a step whose index equals the mandatory
// count, so a last mandatory step whose control is absent kept it away.
TEST_F(TutorialOnXServerTest, ALastMandatoryStepPassedOverStillBringsTheExitButtonOnTheNextStep) {
  // The controls keep the hints they were placed with; the guide's steps find them by the same
  // IDs. Here two steps are mandatory and Wide is the third, so the button has to appear at an
  // index beyond the mandatory count.
  mHints = HintsOf(
      "Low:\n{\n\ttutorial: mandatory;\n};\n"
      "Absent:\n{\n\ttutorial: mandatory;\n};\n"
      "Wide:\n{\n\ttutorial: yes;\n};\n");
  Tutorial& guide = StartGuide(false);
  ASSERT_TRUE(TickUntil([&] { return Settled(guide); }));
  ASSERT_EQ(CurrentStep(guide), Key32("Low"));
  EXPECT_FALSE(guide.GetExitButton().HasWindow());
  ASSERT_TRUE(GLX::Event::Emit(*Find(guide, Tutorial::kOKID), GLX::MsgID::kMouseDown, Vantor::Data::Dynamic()));
  // The step is checked as well, since the old one may still stand settled just after the OK.
  ASSERT_TRUE(TickUntil([&] { return Settled(guide) && CurrentStep(guide) == Key32("Wide"); }));
  EXPECT_EQ(guide.GetStepIndex(), 3u) << "Absent was passed over";
  EXPECT_TRUE(guide.GetExitButton().HasWindow());
}

TEST_F(TutorialOnXServerTest, ClickingTheExitButtonEndsTheGuideAndStoresThatItNeedNotOpenAgain) {
  ASSERT_TRUE(Tutorial::ShouldView());
  // Forced, so that the exit button is there from the first step.
  Tutorial& guide = StartGuide(true);
  const Vantor::Detail::WeakReference<GLX::Core::Object> alive(guide);
  GLX::Button& exit = guide.GetExitButton();
  ASSERT_TRUE(TickUntil([&] { return exit.HasWindow() && GLX::GetOpacity(exit, Vantor::kZeroKey) == 1.0f; }))
      << "it fades in";
  const Rect button = GLX::GetAbsRect(exit);
  EXPECT_NEAR(button.x + button.width / 2, kViewSize.width / 2, 1) << "at the bottom centre";
  EXPECT_LE(button.y + button.height, kViewSize.height);
  EXPECT_GE(button.y, kViewSize.height - 80);
  Click(exit);
  // Looks at the stored byte itself, so that the result does not rest on ShouldView alone.
  EXPECT_TRUE(TickUntil([&] { return StoredSettingHex(Tutorial::kShowQuickStart) == "00"; }))
      << StoredSettingHex(Tutorial::kShowQuickStart);
  EXPECT_FALSE(Tutorial::ShouldView());
  EXPECT_TRUE(TickUntil([&] { return alive.Get() != &guide; })) << "it leaves and is released";
}

}  // namespace
}  // namespace Plexa::Testing
