/*
 * Drives the editor through real X11 windows: the fixture opens a host window and a unit,
 * ShowEditor gets a container from the view factory and reparents it, and the tests then read the
 * window tree and the instrument's counts of openings and closings. Two X connections are at work,
 * the test's and the plug-in's, so the tests synchronise before they look. The view record is the
 * test's to release, and releasing it is itself one of the cases.
 */
#include "framework/system/primitives/Thread.h"
#include "hosts/audiounit/PluginView.h"
#include "hosts/audiounit/tests/AuHostFixture.h"
#include "hosts/common/testing/HostWindow.h"

// The tests play the host's window over a connection of their own.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Vantor::System::Testing {
namespace {

/// Unit and editor in a host window of the test's own, under the X server
/// the test programs run with.
class AudioUnitEditorTest : public ::testing::Test {
 protected:
  // Without a display the test is skipped here, before anything is opened; TearDown still runs and
  // finds neither view nor unit. The unit opens through the factory, AuHost's default, because the
  // view factory takes the factory's block.
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server (scripts/test starts one)";
    ASSERT_TRUE(mHostWindow.Open());
    mDisplay = mHostWindow.GetDisplay();
    mWindow = mHostWindow.GetWindow();
    ASSERT_EQ(mHost.Open(), kNoError);
  }
  void TearDown() override {
    // The container goes first, while its unit is alive, which is the usual order; a test that
    // wants another order closes the host itself.
    if (mView) CF::Release(mView);
    mHost.Close();
  }

  /// What a host does: the view factory named by property 31, its view,
  /// reparented into the host's window at (10, 20).
  void ShowEditor() {
    const AUCocoaUIBase& factory = AudioUnitkerfV2_PluginViewFactory;
    // The preferred 100 by 100 has no effect: the container takes the editor's own size, 320 by
    // 200 in these tests.
    mView = factory.uiViewForAudioUnit(mHost.GetBlock(), 100, 100);
    ASSERT_NE(mView, nullptr);
    ASSERT_EQ(mView->head.typeID, CF::kTypeView);
    ASSERT_NE(mView->window, 0u);
    // Embed has already waited for a server reply on the plug-in's connection, so the container
    // exists by the time the test's connection names it.
    XReparentWindow(mDisplay, mView->window, mWindow, 10, 20);
    XMapWindow(mDisplay, mView->window);
    // Waits until the server has carried out the reparenting and mapping, so that a tree read next
    // shows them.
    XSync(mDisplay, False);
  }
  std::string Tree(unsigned long window) const { return mHostWindow.Tree(window); }
  // Writes a window id as the tree text does, so that find can locate the window's entry.
  static std::string Hex(std::uint64_t window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(window));
    return text;
  }
  PluginView& GetContainer() const { return PluginView::Of(*mView); }
  /// The host's idle calls after the main timer's interval.
  void Idle() {
    // The wait lets the timer's interval pass; without it the idle call could come too early to do
    // any work.
    SuspendThread(30);
    AudioUnitIdle();
  }

  Vantor::Testing::HostWindow mHostWindow;
  Display* mDisplay = nullptr;
  ::Window mWindow = 0;
  AuHost mHost;
  // The one reference the test owns. A test that releases it early sets it to null, or TearDown
  // would release it twice.
  View* mView = nullptr;
};

TEST_F(AudioUnitEditorTest, TheFactoryDescribesItself) {
  const AUCocoaUIBase& factory = AudioUnitkerfV2_PluginViewFactory;
  EXPECT_EQ(factory.interfaceVersion(), 0u);
  // The caller owns the returned string and releases it below. It is compared by its length of 12,
  // so the check does not lean on a terminator.
  CF::String* description = factory.description();
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(std::string(description->bytes, description->length), "Default View");
  CF::Release(description);
}

// Geometry reads as width x height + x + y within the parent: the container lies at the +10+20
// ShowEditor chose, the editor at +0+0 inside it.
TEST_F(AudioUnitEditorTest, HostWindowHoldsTheContainerWhichHoldsTheEditorAtItsSize) {
  ShowEditor();
  AudioUnit& unit = mHost.GetUnit();
  EXPECT_EQ(unit.GetPluginView(), &GetContainer());
  EXPECT_EQ(Common::AudioPluginImplementation::st_plugin, nullptr);
  EXPECT_EQ(unit.GetHostView(), 0u) << "the container, not the host, holds the editor";
  const std::uint64_t editor = GetContainer().GetEditorView();
  ASSERT_NE(editor, 0u);
  const std::string tree = Tree(mWindow);
  const std::size_t container = tree.find(Hex(mView->window));
  ASSERT_NE(container, std::string::npos) << tree;
  // The search starts at the container's entry, so the host window's own geometry, listed before
  // it, cannot match.
  EXPECT_NE(tree.find("320x200+10+20", container), std::string::npos) << tree;
  const std::size_t inside = tree.find(Hex(editor), container);
  ASSERT_NE(inside, std::string::npos) << "the editor lies below the container:\n" << tree;
  EXPECT_NE(tree.find("320x200+0+0", inside), std::string::npos) << tree;

  // The tree is read straight after the resize, with no idle call between, so the container has to
  // follow within the call itself.
  mHost.GetInstrument().ResizeEditor(400, 300);
  const std::string resized = Tree(mWindow);
  EXPECT_NE(resized.find("400x300+10+20"), std::string::npos) << "the container keeps its origin:\n" << resized;
  EXPECT_NE(resized.find("400x300+0+0"), std::string::npos) << resized;
}

TEST_F(AudioUnitEditorTest, OpenAsksTheClientOnceAndAgainAfterClose) {
  ShowEditor();
  TestInstrument& instrument = mHost.GetInstrument();
  AudioUnit& unit = mHost.GetUnit();
  EXPECT_EQ(instrument.GetEditorOpenings(), 1u);
  unit.OpenEditor();
  EXPECT_EQ(instrument.GetEditorOpenings(), 1u) << "open twice asks once";
  // Closing the editor leaves the container and its window in place, which is why the tree can
  // still be read and the later OpenEditor has somewhere to put the editor.
  unit.CloseEditor();
  EXPECT_EQ(instrument.GetEditorClosings(), 1u);
  EXPECT_FALSE(GetContainer().IsOpen());
  EXPECT_EQ(unit.GetHostView(), 0u);
  EXPECT_NE(Tree(mView->window).find("0 children"), std::string::npos) << "the container is empty";
  unit.OpenEditor();
  EXPECT_EQ(instrument.GetEditorOpenings(), 2u);
  EXPECT_TRUE(GetContainer().IsOpen());
}

TEST_F(AudioUnitEditorTest, ReleasingTheContainerClosesTheEditor) {
  ShowEditor();
  // Kept beforehand, since the last release ends the record that holds the id.
  const std::uint64_t container = mView->window;
  CF::Release(mView);
  mView = nullptr;
  EXPECT_EQ(mHost.GetInstrument().GetEditorClosings(), 1u);
  EXPECT_EQ(mHost.GetUnit().GetPluginView(), nullptr);
  EXPECT_EQ(Tree(mWindow).find(Hex(container)), std::string::npos) << "the container window is gone";
  mHost.GetUnit().OpenEditor();
  EXPECT_EQ(mHost.GetInstrument().GetEditorOpenings(), 1u) << "without a container nothing opens";
}

TEST_F(AudioUnitEditorTest, ANewContainerTakesTheEditorOverFromTheOldOne) {
  // The older container used to keep its editor open beside the new one,
  // and a unit it could outlive.
  ShowEditor();
  // Both records are now the test's: the older is released by hand at the end, the newer by
  // TearDown.
  View* older = mView;
  mView = nullptr;
  ShowEditor();
  TestInstrument& instrument = mHost.GetInstrument();
  EXPECT_EQ(instrument.GetEditorOpenings(), 2u);
  EXPECT_EQ(instrument.GetEditorClosings(), 1u);
  EXPECT_FALSE(PluginView::Of(*older).IsOpen());
  EXPECT_EQ(mHost.GetUnit().GetPluginView(), &GetContainer());
  // The unit ends while both containers are still held, so the two later releases must not reach
  // for it: the older forgot it at the takeover, the newer at this close.
  mHost.Close();
  CF::Release(older);
}

TEST_F(AudioUnitEditorTest, KeysTheEditorLeavesReachTheHostsWindow) {
  ShowEditor();
  XEvent key{};
  key.xkey.type = KeyPress;
  key.xkey.display = mDisplay;
  key.xkey.window = GetContainer().GetEditorView();
  key.xkey.root = DefaultRootWindow(mDisplay);
  // Key codes differ between servers, so the code for the key is asked from this one.
  key.xkey.keycode = XKeysymToKeycode(mDisplay, XK_a);
  key.xkey.same_screen = True;
  // Propagate is False, so the server does not offer the key to the parent windows by itself; if
  // it turns up in the host's window, the plug-in passed it on.
  XSendEvent(mDisplay, key.xkey.window, False, KeyPressMask, &key);
  XSync(mDisplay, False);
  XEvent passed{};
  bool arrived = false;
  // The key needs the plug-in's idle work to travel, so up to 20 rounds of at least 30 ms are
  // allowed, about 0.6 s, ending at the first arrival. XSync brings waiting events into the queue,
  // and XCheckWindowEvent looks there without blocking.
  for (int i = 0; i < 20 && !arrived; ++i) {
    Idle();
    XSync(mDisplay, False);
    arrived = XCheckWindowEvent(mDisplay, mWindow, KeyPressMask, &passed);
  }
  ASSERT_TRUE(arrived) << "the editor's client took no key, so the host gets it";
  EXPECT_EQ(passed.xkey.keycode, key.xkey.keycode);
}

}  // namespace
}  // namespace Vantor::System::Testing
