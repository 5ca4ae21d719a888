/*
 * Sends key presses to an editor's main view and checks two things: what Press returns, which
 * tells whether the view took the key, and the state the key should or should not have changed.
 * The fixture opens an instance and its editor before each test; tests that need another page
 * register their own callback, open a second instance and use the editor at index 1. Features, the
 * IDE switch and the callback table are not part of the fixture, so tests that change them set
 * them back at their end. After a restart of the editors the view has to be looked up again. The
 * KeepOnScreen test needs no window and checks placement arithmetic alone.
 */
#include "framework/core/Address.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"
#include "framework/system/tests/ScriptedProgram.h"
#include "instrument/app/CheckFeature.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/Transport.h"
#include "instrument/ui/HintPane.h"
#include "product/app/tests/MainViewTesting.h"
#include "product/engine/Product.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/recorder/ScreenRecorder.h"
#include "shell/recorder/ScreenRecorderImpl.h"
#include "shell/tests/NotificationTexts.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <initializer_list>
#include <vector>

// The shortcuts of the product's editor windows, offered to the main view as
// key-down messages: which it takes, and what each does.

namespace Kerf::Testing {
namespace {

using Plexa::MainView;
using Plexa::MainViewImpl;
namespace System = Vantor::System;

// Each modifier is a bit of its own, so they join with |: Ctrl+Shift is 8 | 1 = 9.
constexpr std::uint8_t kShift = 1;
constexpr std::uint8_t kAlt = 4;
constexpr std::uint8_t kControl = 8;

// Reads the settings again at each call, so that a value taken before a press can be compared with
// the one after it.
bool ShowHints() { return ORV::ReadBoolSetting(ORV::global->GetSettings(), Plexa::kShowHints, true); }

/// The product's answers, but for a bare editor page, whose header keeps the
/// transport view and which may be resized.
Vantor::Array<unsigned char> BarePage(Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> argument) {
  if (key != MainView::kEditorPageRequest) return Kerf::Callback(key, argument);
  auto& instance = *static_cast<Plexa::Instance*>(Plexa::ReadAddress(argument));
  auto* page = new (Vantor::Heap{}) Plexa::Editor(instance.GetEngine());
  Vantor::GLX::SetFlag(*page, Vantor::GLX::kResizeX, true);
  // An address passed as bytes carries no type, so the pointer is turned into its base class
  // before it is written; whoever reads it back cannot make that adjustment.
  return Plexa::WriteAddress(static_cast<Vantor::GLX::Object*>(page));
}

// Both pointers are borrowed and own nothing. A test that makes the editors restart has to store
// the new view in mView before it presses another key.
class MainViewKeysTest : public MainViewTest {
 protected:
  void SetUp() override {
    MainViewTest::SetUp();
    // A skip in the base class only returns from the base class's SetUp. Without this check the
    // override would go on and open an instance for a test that is not going to run.
    if (IsSkipped()) return;
    mKerf = &OpenKerf();
    mView = &OpenEditor();
  }

  Plexa::Instance* mKerf = nullptr;
  MainViewImpl* mView = nullptr;
};

TEST_F(MainViewKeysTest, TheFunctionKeysActOnceAndAFixedSizeLeavesF11Untaken) {
  const Vantor::GLX::AnimationScope still;
  // Compared with its own earlier value, the setting may start either way, and the second F1 puts
  // it back.
  const bool hints = ShowHints();
  ASSERT_TRUE(Press(*mView, System::kKeyF1));
  EXPECT_EQ(ShowHints(), !hints);
  ASSERT_TRUE(Press(*mView, System::kKeyF1));
  EXPECT_EQ(ShowHints(), hints);

  // The first F8 leaves the flags at 0 and the second at 1. The loop has to end with the browser
  // shown, because the table below expects kBrowserShown after every row.
  for (const std::uint8_t flags : {0, 1}) {
    ASSERT_TRUE(Press(*mView, System::kKeyF8));
    EXPECT_EQ(mView->GetLayoutFlags(), flags);
  }
  const bool setup = mView->GetPrefsDialog().IsVisible();
  ASSERT_TRUE(Press(*mView, System::kKeyF9));
  EXPECT_EQ(mView->GetPrefsDialog().IsVisible(), !setup);

  // The field taken is what Press should return, and it says nothing about an effect: several rows
  // are taken while the function behind the key is off.
  struct Case {
    const char* keys;
    System::KeyCode key;
    std::uint8_t modifiers;
    bool repeat;
    bool taken;
  };
  // Found through the module, not the page, so the playing state can be watched although the page
  // has no play button.
  Plexa::Engine::Transport* transport =
      Vantor::Data::Detail::Setter<Plexa::Engine::Transport, true>::Get(mView->GetModule(), Vantor::Key32());
  ASSERT_NE(transport, nullptr);
  const bool playing = transport->IsPlaying();
  // F8 was taken above as a fresh press; with the repeat flag it is refused, so holding the key
  // does not flip the browser to and fro.
  const Case cases[] = {
      {"F11 on a fixed-size editor", System::kKeyF11, 0, false, false},
      // The page keeps the transport view for its tempo; its buttons are not shown.
      {"Space on a transport without buttons", System::kKeySpace, 0, false, true},
      {"Ctrl+Space on a transport without buttons", System::kKeySpace, kControl, false, true},
      {"F8 repeated", System::kKeyF8, 0, true, false},
      {"F12 with the IDE off", System::kKeyF12, 0, false, true},
      {"Ctrl+P without the player", System::kKeyP, kControl, false, true},
      {"Ctrl+R without screen capture", System::kKeyR, kControl, false, true},
      {"Ctrl+W without screen capture", System::kKeyW, kControl, false, true},
      {"Escape without a recorder", System::kKeyEscape, 0, false, false},
      {"Alt+S", System::kKeyS, kAlt, false, false},
      {"Shift+Z", System::kKeyZ, kShift, false, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.keys);
    // The checks below are the same for each row, so a taken key must also leave the browser, the
    // recorder and the transport as they were.
    EXPECT_EQ(Press(*mView, test.key, test.modifiers, test.repeat), test.taken) << test.keys;
    EXPECT_EQ(mView->GetLayoutFlags(), MainViewImpl::kBrowserShown);
    EXPECT_EQ(mView->GetScreenRecorder(), nullptr);
    EXPECT_EQ(transport->IsPlaying(), playing) << "the page shows no play button";
  }
}

TEST_F(MainViewKeysTest, CtrlFShowsTheContentPane) {
  const Vantor::GLX::AnimationScope still;
  // Starts with the browser flag cleared, so the press itself has to bring the browser back as
  // well as select the pane.
  mView->SetLayoutFlags(0);
  mView->SelectSidePane(2);
  mView->BuildLayout();
  ASSERT_TRUE(Press(*mView, System::kKeyF, kControl));
  EXPECT_EQ(mView->GetLayoutFlags(), MainViewImpl::kBrowserShown);
  // Compares addresses: the item at the selector's index must be the database view itself, not one
  // like it.
  EXPECT_EQ(&mView->GetPaneSelector().GetItem(mView->GetPaneSelector().GetIndex()), &mView->GetDatabaseView());
}

TEST_F(MainViewKeysTest, CtrlZRepeatsUndoCtrlShiftZRedoesAndCtrlYDoesNothing) {
  Nodal::Network& network = mKerf->GetNetwork();
  // Four resets provide history for the three undos below. Too few items would stop the offset
  // short of 3 for a reason that has nothing to do with the keys.
  for (int i = 0; i < 4; ++i) mView->GetEditor().Reset();
  ASSERT_GE(network.GetNumItem(), 4u);
  ASSERT_EQ(network.GetOffset(), 0u);
  // The offset counts steps back from the newest state: one press and two repeats take it from 0
  // to 3, the redo brings it to 2, and Ctrl+Y is taken but leaves it at 2.
  ASSERT_TRUE(Press(*mView, System::kKeyZ, kControl));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Press(*mView, System::kKeyZ, kControl, true));
  EXPECT_EQ(network.GetOffset(), 3u) << "held, undo repeats";
  ASSERT_TRUE(Press(*mView, System::kKeyZ, kControl | kShift));
  EXPECT_EQ(network.GetOffset(), 2u);
  ASSERT_TRUE(Press(*mView, System::kKeyY, kControl));
  EXPECT_EQ(network.GetOffset(), 2u) << "the platform's redo is Ctrl+Shift+Z";
}

TEST_F(MainViewKeysTest, RepeatedSavesAreNotTakenByTheView) {
  const std::string preset = mHome + "/mine.kf";
  // This first save gives the preset its file, which the later Ctrl+S writes again.
  ASSERT_TRUE(mKerf->GetEngine().Save(Wide(preset).GetView(), false));
  // Setting the time far from now makes a new save visible however fast the test runs. It is read
  // back because a file system may round the time it stores.
  std::filesystem::last_write_time(preset, std::filesystem::file_time_type());
  const auto old = std::filesystem::last_write_time(preset);
  // The repeated press comes first, while the file still has its old time; after a real save there
  // would be nothing left to tell the two apart.
  EXPECT_FALSE(Press(*mView, System::kKeyS, kControl, true));
  EXPECT_EQ(std::filesystem::last_write_time(preset), old);
  EXPECT_TRUE(Press(*mView, System::kKeyS, kControl));
  EXPECT_NE(std::filesystem::last_write_time(preset), old) << "saved in place";
}

TEST_F(MainViewKeysTest, EscapeStopsAStoredRecordingAndGoesOn) {
  // This reference keeps the recorder alive for the checks at the end, whatever the view does with
  // its own.
  const Vantor::Reference<CountingRecorder> recorder(*new (Vantor::Heap{}) CountingRecorder());
  Vantor::Data::Detail::Setter<ORV::ScreenRecorder>::Set(*mView, Vantor::Key32(), *recorder);
  // Escape acts and is still reported as not taken, so the return value cannot show the stop; the
  // entries in stops do.
  EXPECT_FALSE(Press(*mView, System::kKeyEscape));
  EXPECT_FALSE(Press(*mView, System::kKeyEscape, 0, true));
  // Shift gives Escape a code of its own, which used to reach no row, so Shift+Escape never aborted.
  EXPECT_FALSE(Press(*mView, System::kKeyEscape, kShift));
  // Each press adds one entry, so three presses give three. The Shift of the last one is only in
  // the message, and that alone does not turn its entry to true.
  EXPECT_EQ(recorder->stops, (std::vector<bool>{false, false, false})) << "the keyboard's Shift is up";
  EXPECT_EQ(mView->GetScreenRecorder(), recorder.Get()) << "kept after stopping";
}

// A second Ctrl+R used to start a new recorder over the running one, which
// dropped the recording made so far.
TEST_F(MainViewKeysTest, CtrlRStopsARecordingIntoItsVideoAndLeavesOneThatMakesItsVideo) {
  EnableFeatures({"ScreenCapture"});
  const Vantor::Reference<CountingRecorder> recorder(*new (Vantor::Heap{}) CountingRecorder());
  Vantor::Data::Detail::Setter<ORV::ScreenRecorder>::Set(*mView, Vantor::Key32(), *recorder);
  struct Case {
    unsigned int status;
    std::vector<bool> stops;
  };
  // A running recording is stopped once, with false; one that is producing its video gets no stop
  // at all. In both cases the key is taken and the same recorder stays stored.
  const Case cases[] = {{ORV::ScreenRecorder::kRecording, {false}}, {ORV::ScreenRecorder::kProducing, {}}};
  for (const Case& c : cases) {
    recorder->status = static_cast<int>(c.status);
    // Both cases share one recorder, so the entry of the first has to go before the second is
    // checked for an empty list.
    recorder->stops.clear();
    ASSERT_TRUE(Press(*mView, System::kKeyR, kControl));
    EXPECT_EQ(recorder->stops, c.stops) << c.status;
    EXPECT_EQ(mView->GetScreenRecorder(), recorder.Get()) << c.status << ": kept";
  }
  // The empty list turns the feature off again; the table of function keys counts on Ctrl+R and
  // Ctrl+W having no effect.
  EnableFeatures({});
}

TEST_F(MainViewKeysTest, WithScreenCaptureCtrlRStartsARecorderAndCtrlWTurnsTheWindowSize) {
  EnableFeatures({"ScreenCapture"});
  // No encoder is kept; the one on the search path is taken, and the system's chooser never asked.
  const Vantor::System::Testing::ScriptedProgram zenity(mHome, "zenity");
  // A refusal is ready for each of the two Ctrl+R presses, so a chooser opened by mistake would
  // end at once instead of waiting for a user.
  zenity.Script({"exit 1", "exit 1"});
  const std::string encoder = mHome + "/bin/ffmpeg";
  std::ofstream(encoder) << "#!/bin/sh\n";
  // The stub needs execute permission to count as a program; the path the recorder reports must be
  // exactly this file.
  std::filesystem::permissions(encoder, std::filesystem::perms::owner_all);
  ASSERT_TRUE(Press(*mView, System::kKeyR, kControl));
  ORV::ScreenRecorder* first = mView->GetScreenRecorder();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetStatus(), 1u) << "recording starts at once";
  // This refers into the first recorder, so it is compared before the next press puts another in
  // its place.
  const Vantor::WString& found = static_cast<ORV::ScreenRecorderImpl&>(*first).GetEncoderPath();
  EXPECT_EQ(std::string(found.begin(), found.end()), encoder);
  ASSERT_TRUE(Press(*mView, System::kKeyR, kControl, true));
  EXPECT_NE(mView->GetScreenRecorder(), first) << "a new recording replaces the stored one";
  EXPECT_EQ(zenity.Runs().size(), 0u) << zenity.Log();

  // The window's own size came back only with a new start, and 1920 x 1080 went past a smaller screen.
  Vantor::GLX::Core::Window& window = mView->GetWindow();
  const System::Rect<int> screen = System::GetScreen(0);
  const Vantor::GLX::Size own = mView->GetLayoutData().measured_size;
  // Each side is cut on its own. On a 1280 x 800 screen the large step becomes 1280 x 800 and
  // clamped is true; on 1920 x 1080 nothing is cut.
  const float largeWidth = std::min(1920.0f, static_cast<float>(screen.width));
  const float largeHeight = std::min(1080.0f, static_cast<float>(screen.height));
  const bool clamped = largeWidth < 1920 || largeHeight < 1080;
  struct Step {
    float width, height;
  };
  // From a size of none of the steps, the window's own size first.
  const Step steps[] = {{own.width, own.height}, {1280, 720}, {largeWidth, largeHeight}, {own.width, own.height},
                        {1280, 720}};
  window.SetRect({10, 20, 1000, 500});
  // Five presses go once round the three sizes and two steps further, which shows that the cycle
  // wraps to the window's own size.
  for (const Step& step : steps) {
    ASSERT_TRUE(Press(*mView, System::kKeyW, kControl));
    const Vantor::GLX::Rect& rect = window.GetRect();
    EXPECT_NEAR(rect.width, step.width, 0.5f);
    EXPECT_NEAR(rect.height, step.height, 0.5f);
    EXPECT_GE(rect.x, screen.x) << step.width;
    EXPECT_GE(rect.y, 0) << step.width;
    EXPECT_LE(rect.x + rect.width, screen.x + screen.width) << step.width;
    EXPECT_LE(rect.y + rect.height, screen.height) << step.width;
  }
  const std::wstring said = L"1920 x 1080 is larger than the screen: the window is " +
                            std::to_wstring(static_cast<int>(largeWidth)) + L" x " +
                            std::to_wstring(static_cast<int>(largeHeight));
  const std::vector<std::wstring> notices = ORV::Testing::NotificationTexts(mView->GetEditor());
  // The large step comes up once in the five presses, so a cut size gives exactly one notice and
  // an uncut one none.
  EXPECT_EQ(std::count(notices.begin(), notices.end(), said), clamped ? 1 : 0);
  EnableFeatures({});
}

// Ctrl+W used to set the first-start window at (128, 64) to 1280 x 720 where it stood, past a
// 1280 x 800 screen.
TEST(KeepOnScreenTest, AWindowMovesInOnlyAsFarAsItMustAndFromTheNearEdgeWhereItDoesNotFit) {
  const Vantor::GLX::Rect screen{0, 0, 1280, 800};
  struct Case {
    Vantor::GLX::Rect window;
    float x, y, width, height;
  };
  // The axes are independent: a size is cut to the screen's, then the position is held between the
  // near edge and the far edge less the size. For the third row that is 1280 - 640 = 640 across
  // and 800 - 360 = 440 down.
  const Case cases[] = {
      {{128, 64, 1280, 720}, 0, 64, 1280, 720},      // the first start's place, sized by Ctrl+W
      {{100, 50, 640, 360}, 100, 50, 640, 360},      // on the screen already
      {{1000, 600, 640, 360}, 640, 440, 640, 360},   // past the right and bottom edges
      {{-50, -30, 640, 360}, 0, 0, 640, 360},        // past the left and top edges
      {{128, 64, 1920, 1080}, 0, 0, 1280, 800},      // larger than the screen: as large as it
      {{128, 64, 1920, 600}, 0, 64, 1280, 600},      // wider only
  };
  for (const Case& c : cases) {
    const Vantor::GLX::Rect kept = MainViewImpl::KeepOnScreen(c.window, screen);
    // Exact comparison works here because all the numbers are whole and small enough for a float
    // to hold exactly.
    EXPECT_EQ(kept.x, c.x) << c.window.x << ", " << c.window.width;
    EXPECT_EQ(kept.y, c.y) << c.window.x << ", " << c.window.width;
    EXPECT_EQ(kept.width, c.width) << c.window.width;
    EXPECT_EQ(kept.height, c.height) << c.window.height;
  }
  // The right edge lies at 1280 + 1024 = 2304, so x becomes 2304 - 640 = 1664. The lower limit for
  // y is -200 + 1280 - 360 = 720, so 100 stays.
  const Vantor::GLX::Rect second{1280, -200, 1024, 1280};
  const Vantor::GLX::Rect kept = MainViewImpl::KeepOnScreen({2200, 100, 640, 360}, second);
  EXPECT_EQ((std::vector<float>{kept.x, kept.y}), (std::vector<float>{1664, 100})) << "a second screen's own edges";
}

TEST_F(MainViewKeysTest, OnAResizableEditorWithATransportSpaceAndF11AreTaken) {
  // RegisterCallback returns the table it replaces. The substitute is needed only while the editor
  // opens and asks for its page, so the product's table goes back right after.
  const Plexa::CallbackTable product = Plexa::RegisterCallback(&BarePage);
  OpenKerf();
  // Index 1, because SetUp has already opened an instance with the editor at 0.
  MainViewImpl& view = OpenEditor(1);
  Plexa::RegisterCallback(product);
  ASSERT_TRUE(view.IsResizable());
  Plexa::Engine::Transport* transport =
      Vantor::Data::Detail::Setter<Plexa::Engine::Transport, true>::Get(view.GetModule(), Vantor::Key32());
  ASSERT_NE(transport, nullptr);
  const bool playing = transport->IsPlaying();
  EXPECT_TRUE(Press(view, System::kKeySpace));
  EXPECT_EQ(transport->IsPlaying(), !playing);
  EXPECT_TRUE(Press(view, System::kKeySpace));
  EXPECT_EQ(transport->IsPlaying(), playing);
  // Only the taking of Ctrl+Space is checked here, not what it does to the transport.
  EXPECT_TRUE(Press(view, System::kKeySpace, kControl));
  auto& window = static_cast<Vantor::GLX::Window&>(view.GetWindow());
  // F11 works as a switch: full screen first, then back, so the window ends in its normal mode.
  for (const System::WindowDisplay mode : {System::kWindowFullScreen, System::kWindowNormal}) {
    EXPECT_TRUE(Press(view, System::kKeyF11));
    EXPECT_EQ(window.GetDisplayMode(), mode);
  }
}

TEST_F(MainViewKeysTest, CtrlShiftDSwitchesTheIDEOnAndOff) {
  ASSERT_FALSE(ORV::global->IsIDEEnabled());
  // The second round switches the IDE off again, which leaves it as the test found it.
  for (const bool on : {true, false}) {
    // The rebuilt view often takes the ended one's address: the old view's
    // end says the rebuild happened, not a new address.
    const Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> pressed(*mView);
    EXPECT_TRUE(Press(*mView, System::kKeyD, kControl | kShift));
    EXPECT_EQ(ORV::global->IsIDEEnabled(), on);
    // The editors are rebuilt at the next tick, with or without the IDE.
    ASSERT_TRUE(FrameUntil([&] { return !pressed.Get()->IsA<MainView>() && FindView(0) != nullptr; }));
    // The old pointer belongs to the ended view; the next round has to press its key on the new
    // one.
    mView = FindView(0);
  }
}

TEST_F(MainViewKeysTest, F12RestartsTheEditorsOnlyWithTheIDEOn) {
  struct Row {
    const char* name;
    bool ide;
  };
  const Row rows[] = {{"IDE off", false}, {"IDE on", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The first row finds the IDE off already and skips this block. Otherwise the switch's own
    // restart could be mistaken for one caused by F12.
    if (ORV::global->IsIDEEnabled() != row.ide) {
      // Switching the IDE restarts the editors itself; that restart is over first.
      const Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> switched(*mView);
      ORV::global->EnableIDE(row.ide);
      ASSERT_TRUE(FrameUntil([&] { return !switched.Get()->IsA<MainView>() && FindView(0) != nullptr; }));
      mView = FindView(0);
    }
    const Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> pressed(*mView);
    EXPECT_TRUE(Press(*mView, System::kKeyF12));
    // A fixed number of frames serves both rows: with the IDE off no restart is expected, and
    // waiting for one could not show that it stays away.
    for (int i = 0; i < 5; ++i) Frame();
    // A restart closes the editor, which ends its main view, and opens a new one.
    EXPECT_EQ(!pressed.Get()->IsA<MainView>(), row.ide);
    mView = FindView(0);
    ASSERT_NE(mView, nullptr);
  }
  // The last row leaves the IDE on. It is switched off here, and the restart this causes is waited
  // for before the test ends.
  const Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> last(*mView);
  ORV::global->EnableIDE(false);
  ASSERT_TRUE(FrameUntil([&] { return !last.Get()->IsA<MainView>() && FindView(0) != nullptr; }));
  mView = FindView(0);
}

TEST_F(MainViewKeysTest, SpaceWithoutATransportViewIsNotTaken) {
  Plexa::Instance& kerf = OpenKerf();
  // Removed before the editor opens, so the page is built without a transport. With one, the same
  // page takes Space, as the resizable-editor test shows.
  kerf.GetEngine().OnRemoveObject(Vantor::Address::Of<Plexa::Engine::Transport>(Vantor::Key32()));
  const Plexa::CallbackTable product = Plexa::RegisterCallback(&BarePage);
  MainViewImpl& view = OpenEditor(1);
  Plexa::RegisterCallback(product);
  EXPECT_FALSE(Press(view, System::kKeySpace));
  EXPECT_FALSE(Press(view, System::kKeySpace, kControl));
}

}  // namespace
}  // namespace Kerf::Testing
