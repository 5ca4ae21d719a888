#include "audio/dsp/Sample.h"
#include "framework/system/AudioPlugin.h"
#include "instrument/app/InstalledSoundPacks.h"
#include "instrument/ui/HintPane.h"
#include "product/app/tests/MainViewOnXServerTesting.h"
#include "product/editor/Editor.h"
#include "product/editor/SensitivityDrag.h"
#include "product/engine/Engine.h"
#include "product/engine/tests/HeldKeyRender.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "shell/GlobalSettings.h"
#include "shell/recorder/ScreenRecorder.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

// The product's editor window on the X server, played by xdotool: files
// opened from the browser, and keys held with the server's auto-repeat on.

namespace Kerf::Testing {
namespace {

using Plexa::MainViewImpl;

TEST_F(MainViewOnXServerTest, FilesOpenFromTheBrowserSamplesAndSoundPacks) {
  const std::string folder = mHome + "/files/";
  std::filesystem::create_directories(folder);
  const std::string wav = folder + "a.wav";
  ORV::Testing::RunTool("sox -q -n -r 44100 -b 16 -c 1 '" + wav + "' synth 1 sine 220 sine 331 2>&1");
  ORV::Testing::RunTool(std::string("python3 ") + PLEXA_SOUNDPACK_BUILDER + " '" + folder +
                        "c.sndpak' /dev/stdin <<'EOF'\n" +
                        R"({"meta": [[3633349597, "wide", "[Drum Kit]/"], [2089386022, "wide", "Drum Kit"]],)" +
                        R"( "index": {"name": "[Drum Kit]/", "files": ["readme.txt"]},)" +
                        R"( "files": {"[Drum Kit]/readme.txt": "text:Read me"}})" + "\nEOF");
  Browse(folder);
  ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"a.wav", L"c.sndpak"}));

  DoubleClickRow(0);
  Engine& engine = static_cast<Engine&>(mKerf->GetEngine());
  ASSERT_EQ(Str(engine.GetSample().GetName()), Str(Wide(wav)));
  constexpr unsigned int kFrames = 4096;
  const std::vector<float> played = RenderHeldKey(*mKerf, 36, kFrames, 200);
  ASSERT_GE(engine.GetSample().GetFrames(), kFrames);
  EXPECT_GT(Correlation(played.data(), engine.GetSample().GetPlane(0), kFrames), 0.99);

  // The views' tests had no product engine: here the pack installs and then opens in the browser.
  DoubleClickRow(1);
  const Plexa::InstalledSoundPacks installed = Plexa::GetInstalledSoundPacks();
  ASSERT_EQ(installed.GetSize(), 1u);
  EXPECT_EQ(Str(installed[0].value), Str(Wide(folder + "c.sndpak")));
  EXPECT_NE(Str(mView->GetFileBrowser().GetPath()), Str(Wide(folder))) << "the browser went into the pack";
  EXPECT_EQ(Str(engine.GetSample().GetName()), Str(Wide(wav))) << "the editor opened nothing";
}

// With preview on, the double-click's first press previews the preset; the
// open that follows used to leave the loop to the audition bar.
TEST_F(MainViewOnXServerTest, APresetOpensFromTheBrowserWithItsLoop) {
  const std::string folder = mHome + "/files/";
  std::filesystem::create_directories(folder);
  const std::string wav = folder + "a.wav";
  ORV::Testing::RunTool("sox -q -n -r 44100 -b 16 -c 1 '" + wav + "' synth 1 sine 220 sine 331 2>&1");
  Engine& engine = static_cast<Engine&>(mKerf->GetEngine());
  ASSERT_TRUE(mView->GetEditor().Open(Wide(wav).GetView()));
  const std::string preset = folder + "b.kf";
  ASSERT_TRUE(engine.Save(Wide(preset).GetView(), false));
  for (const bool preview : {false, true}) {
    SCOPED_TRACE(preview ? "preview on" : "preview off");
    mView->GetEditor().Reset();
    ASSERT_TRUE(engine.GetFileName().Empty());
    // The bar reads the stored switch as it shows: its button switches it after that.
    Plexa::AuditionBar& bar = mView->GetFileBrowser().GetAuditionBar();
    if (((bar.GetMode() & Plexa::AuditionBar::kPreview) != 0) != preview) {
      Vantor::GLX::Event press(Vantor::GLX::MsgID::kMouseDown);
      bar.GetAuditionButton().Emit(press);
    }
    ASSERT_EQ((bar.GetMode() & Plexa::AuditionBar::kPreview) != 0, preview);
    Browse(folder);
    ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"a.wav", L"b.kf"}));
    DoubleClickRow(1);
    EXPECT_EQ(Str(engine.GetFileName()), Str(Wide(preset)));
    ASSERT_TRUE(FrameUntil([&] { return Str(engine.GetSample().GetName()) == Str(Wide(wav)); }))
        << Str(engine.GetSample().GetName());
    constexpr unsigned int kFrames = 4096;
    ASSERT_GE(engine.GetSample().GetFrames(), kFrames);
    const std::vector<float> played = RenderHeldKey(*mKerf, 36, kFrames, 200);
    EXPECT_GT(Correlation(played.data(), engine.GetSample().GetPlane(0), kFrames), 0.99);
  }
}

TEST_F(MainViewOnXServerTest, HeldCtrlZUndoesSeveralTimesAndHeldCtrlSSavesOnce) {
  Nodal::Network& network = mKerf->GetNetwork();
  for (int i = 0; i < 12; ++i) mView->GetEditor().Reset();
  Hold("ctrl+z", 1.0);
  EXPECT_GE(network.GetOffset(), 3u) << "the repeats undo too";

  const std::string folder = mHome + "/presets";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(mKerf->GetEngine().Save(Wide(folder + "/mine.kf").GetView(), false));
  const auto writes = [&](const std::string& keys, double seconds) {
    const int watch = inotify_init1(IN_NONBLOCK);
    EXPECT_GE(inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO), 0);
    if (seconds > 0)
      Hold(keys, seconds);
    else
      XDoTool("key " + keys);
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t size; (size = read(watch, buffer, sizeof buffer)) > 0;)
      for (char* at = buffer; at < buffer + size;
           at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
        count += std::string(reinterpret_cast<inotify_event*>(at)->name) == "mine.kf";
    close(watch);
    return count;
  };
  // The editor page used to save again at every repeat of a held Ctrl+S.
  const int once = writes("ctrl+s", 0);
  ASSERT_GT(once, 0) << "a press saves in place";
  EXPECT_EQ(writes("ctrl+s", 1.0), once) << "one save for the press, none for its repeats";
}

/// Holds the sensitivity searches back on their worker while held is set.
std::atomic<bool> gSearchHeld{false};
std::atomic<int> gSearchesHeld{0};
void HoldSearch() {
  ++gSearchesHeld;
  while (gSearchHeld) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

/// The slice starts of engine in order.
std::vector<std::int32_t> Starts(Engine& engine) {
  std::vector<std::int32_t> starts;
  for (const auto& entry : engine.GetSlices().slices) starts.push_back(entry.key);
  return starts;
}

// A drag of the sensitivity knob by the pointer while its search is held
// back: the window goes on ticking and the knob on following the pointer,
// and the slices come once the search is let go, the drag one undo step.
// The search used to run inside each move.
TEST_F(MainViewOnXServerTest, ASensitivityDragWhoseSearchIsHeldKeepsTheWindowLive) {
  // Eight hits, each softer than the one before, so that every sensitivity
  // finds a different number of them: a drag that moves no slice changes
  // the property set alone, which files no step.
  const std::string wav = mHome + "/hits.wav";
  std::string sox;
  std::string hits;
  for (const char* volume : {"1", "0.5", "0.25", "0.12", "0.06", "0.03", "0.015", "0.008"}) {
    const std::string hit = mHome + "/hit" + volume + ".wav";
    sox += "sox -n -r 44100 -b 16 -c 1 '" + hit + "' synth 0.05 pinknoise fade 0 0.05 0.04 vol " + volume +
           " pad 0 0.45 2>&1; ";
    hits += "'" + hit + "' ";
  }
  ORV::Testing::RunTool(sox + "sox " + hits + "'" + wav + "' 2>&1");
  ASSERT_TRUE(mView->GetEditor().Open(Wide(wav).GetView()));
  Engine& engine = static_cast<Engine&>(mKerf->GetEngine());
  auto& page = static_cast<Editor::Editor&>(mView->GetEditor());
  GLX::Poti& knob = page.GetSensitivityKnob();
  ASSERT_TRUE(FrameUntil([&] { return GLX::GetAbsRect(knob).width > 0; })) << "the knob shows in detect mode";
  const float before = knob.GetValue();
  Nodal::Network& network = engine.GetNetwork();
  const unsigned int steps = network.GetPosition();
  const std::vector<std::int32_t> sliced = Starts(engine);

  gSearchHeld = true;
  gSearchesHeld = 0;
  Editor::SensitivityDrag::SetHold(&HoldSearch);
  const GLX::Rect rect = GLX::GetAbsRect(knob);
  const int x = static_cast<int>(rect.x + rect.width / 2), y = static_cast<int>(rect.y + rect.height / 2);
  XDoTool("mousemove --window " + WindowId() + " " + std::to_string(x) + " " + std::to_string(y) +
          " mousedown 1 mousemove_relative -- 0 15 sleep 0.1 mousemove_relative -- 0 15");
  const bool reached = FrameUntil([] { return gSearchesHeld > 0; });
  EXPECT_TRUE(reached) << "the drag started a search";
  if (reached) {
    const float moved = knob.GetValue();
    EXPECT_NE(moved, before) << "the knob follows the pointer";
    // A key or a focus change would end the drag: the page answers the pointer instead.
    ORV::Testing::RunTool("xdotool mousemove_relative -- 0 15");
    EXPECT_TRUE(FrameUntil([&] { return knob.GetValue() != moved; })) << "the knob follows the pointer while held";
    EXPECT_EQ(gSearchesHeld, 1) << "one search in flight";
    EXPECT_NE(engine.GetSliceSettings().sensitivity, knob.GetValue()) << "nothing landed while held";
  }
  ORV::Testing::RunTool("xdotool mouseup 1");
  gSearchHeld = false;
  EXPECT_TRUE(FrameUntil([&] { return std::fabs(engine.GetSliceSettings().sensitivity - knob.GetValue()) < 1e-4f; }))
      << "the drag's last value lands once the search is let go";
  Editor::SensitivityDrag::SetHold(nullptr);
  ASSERT_TRUE(FrameUntil([&] { return network.GetPosition() != steps; })) << "the drag filed its step";
  EXPECT_EQ(network.GetPosition(), steps + 1) << "the whole drag is one step";
  EXPECT_EQ(Str(Nodal::Network::GetHistoryDescription(*network.GetOlder(*network.GetCurrent()))), L"Set Sensitivity");
  EXPECT_NE(Starts(engine), sliced) << "the drag sliced the loop again";
  network.Undo();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Starts(engine), sliced) << "one undo brings back the slices from before the drag";
  EXPECT_NEAR(engine.GetSliceSettings().sensitivity, before, 1e-4f);
}

TEST_F(MainViewOnXServerTest, F8HidesAndShowsTheBrowserPane) {
  for (const std::uint8_t flags : {0, 1}) {
    XDoTool("key F8");
    EXPECT_TRUE(FrameUntil([&] { return mView->GetLayoutFlags() == flags; })) << int(flags);
  }
}

TEST_F(MainViewOnXServerTest, CtrlFShowsTheContentPaneAndWhatIsTypedLandsInItsQuickSearchBox) {
  const GLX::AnimationScope still;
  mView->SelectSidePane(1);
  XDoTool("key ctrl+f");
  GLX::Selector& panes = mView->GetPaneSelector();
  EXPECT_EQ(&panes.GetItem(panes.GetIndex()), &mView->GetDatabaseView());
  auto& search = static_cast<Quarry::DatabaseViewImpl&>(mView->GetDatabaseView().GetDatabaseView());
  GLX::TextEdit& box = search.GetResultsPane().GetSearchBox();
  EXPECT_EQ(&GLX::Core::desktop->GetFocus(), &static_cast<GLX::Core::Object&>(box.GetContent()));
  XDoTool("type --delay 15 kick");
  EXPECT_EQ(Str(GLX::GetText(box.GetContent(), Vantor::Key32())), L"kick");
}

// With the feature on by default, the player view is a click away: a click
// used to turn it on for good, and a start in it opened a window of a pixel.
TEST_F(MainViewOnXServerTest, ThePlayerButtonTurnsThePlayerViewOnAndOffAndTheWindowKeepsItsSize) {
  EnableFeatures({"Player"});
  CloseEditor();
  mView = &OpenEditor();
  mView->GetPrefsDialog().Hide();
  ASSERT_TRUE(FrameUntil([&] { return mView->GetSize().width > 0; }));
  const GLX::Rect before = mView->GetWindow().GetRect();
  for (const bool on : {true, false, true}) {
    GLX::Button* player = Vantor::Data::Detail::Setter<GLX::Button>::Get(*mView, Vantor::Key32("Player"));
    ASSERT_NE(player, nullptr);
    const GLX::Rect button = GLX::GetAbsRect(*player);
    XDoTool("mousemove --window " + WindowId() + " " + std::to_string(static_cast<int>(button.x + button.width / 2)) +
            " " + std::to_string(static_cast<int>(button.y + button.height / 2)) + " click 1");
    EXPECT_TRUE(FrameUntil([&] { return ((mView->GetLayoutFlags() & MainViewImpl::kPlayerView) != 0) == on; })) << on;
    EXPECT_EQ(mView->GetEditor().HasWindow(), !on);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(mView->GetWindow().GetRect().width, before.width) << on;
    EXPECT_EQ(mView->GetWindow().GetRect().height, before.height) << on;
  }
  // Closed in the player view, the editor opens in it again at its size.
  CloseEditor();
  mView = &OpenEditor();
  EXPECT_TRUE(FrameUntil([&] { return (mView->GetLayoutFlags() & MainViewImpl::kPlayerView) != 0; }));
  EXPECT_GT(mView->GetWindow().GetRect().width, 400);
  EXPECT_GT(mView->GetWindow().GetRect().height, 400);
  EnableFeatures({});
}

class PlayerViewOnXServerTest : public MainViewOnXServerTest {
 protected:
  void SetUp() override {
    MainViewOnXServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    EnableFeatures({"Player", "ScreenCapture"});
    Reopen();
  }
  void TearDown() override {
    EnableFeatures({});
    MainViewOnXServerTest::TearDown();
  }
  /// The editor closed and opened again, laid out, as at a new start.
  void Reopen() {
    CloseEditor();
    mView = &OpenEditor();
    mView->GetPrefsDialog().Hide();
    ASSERT_TRUE(FrameUntil([&] { return mView->GetSize().width > 0; }));
  }
  bool InPlayerView() const { return (mView->GetLayoutFlags() & MainViewImpl::kPlayerView) != 0; }
  GLX::Button& PlayerButton() { return *Vantor::Data::Detail::Setter<GLX::Button>::Get(*mView, Vantor::Key32("Player")); }
  GLX::Size WindowSize() {
    const GLX::Rect& rect = mView->GetWindow().GetRect();
    return {rect.width, rect.height};
  }
  /// A click on "Back to Editor" at the fraction at of its width, once it is laid out in the window's size.
  void ClickBackToEditor(float at) {
    GLX::Button& back = PlayerButton();
    ASSERT_TRUE(FrameUntil([&] {
      return GLX::GetAbsRect(back).width > 100 && mView->GetSize().width == WindowSize().width &&
             mView->GetSize().height == WindowSize().height;
    })) << "\"Back to Editor\" laid out";
    PointAt(back, {at, 0.5f});
    // The frames that lay out what the pointer's arrival changed, as a user's pointer rests before the press.
    for (int i = 0; i < 5; ++i) Frame();
    ORV::Testing::RunTool("xdotool click 1");
  }
  /// The window's sizes after each of count presses of Ctrl+W, each once the window took it.
  std::vector<std::pair<float, float>> CtrlWSizes(int count) {
    std::vector<std::pair<float, float>> sizes;
    for (int press = 0; press < count; ++press) {
      const GLX::Size before = WindowSize();
      XDoTool("key ctrl+w");
      FrameUntil([&] { return WindowSize().width != before.width || WindowSize().height != before.height; });
      sizes.emplace_back(WindowSize().width, WindowSize().height);
    }
    return sizes;
  }
};

// In the player view Ctrl+W used to turn the window to a pixel (1x1, 1x1,
// 1280x720, 1280x800, 1x1), after which nothing in it could be reached; and a
// start in the player view opened at 698 x 712, narrower than the page.
TEST_F(PlayerViewOnXServerTest, CtrlWTurnsThroughTheSameSizesInBothViewsAndAStartInThePlayerViewKeepsThePagesSize) {
  const GLX::Size own = WindowSize();
  ASSERT_EQ(own.width, mView->GetLayoutData().measured_size.width);
  // The own size, 1280 x 720, 1920 x 1080 held to the 1280 x 800 screen, the own size again.
  const std::vector<std::pair<float, float>> cycle{{1280, 720}, {1280, 800}, {own.width, own.height}};
  EXPECT_EQ(CtrlWSizes(3), cycle) << "the normal view";
  mView->TogglePlayerView();
  ASSERT_TRUE(InPlayerView());
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(WindowSize().width, own.width);
  EXPECT_EQ(WindowSize().height, own.height);
  EXPECT_EQ(CtrlWSizes(6), (std::vector<std::pair<float, float>>{cycle[0], cycle[1], cycle[2], cycle[0], cycle[1],
                                                                   cycle[2]}))
      << "the player view";

  Reopen();
  EXPECT_TRUE(FrameUntil([&] { return InPlayerView(); })) << "it starts where it was left";
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(WindowSize().width, own.width) << "a start in the player view";
  EXPECT_EQ(WindowSize().height, own.height);
  EXPECT_EQ(CtrlWSizes(3), cycle) << "the player view after a start";
  mView->TogglePlayerView();
  ASSERT_FALSE(InPlayerView());
}

// Leaving the player view used to fit the window to the editor, so that a
// window set to 1280 x 720 came back at the editor's own size. A window keeps
// the size it was given last, in either view; one at its own size stays at it.
TEST_F(PlayerViewOnXServerTest, BackToEditorGivesTheWindowBackTheSizeItWasGiven) {
  const GLX::Size own = WindowSize();
  const struct {
    int pressesBefore;
    int pressesInPlayerView;
    std::pair<float, float> back;
  } steps[] = {
      {0, 0, {own.width, own.height}},  // the editor's own size stays
      {1, 0, {1280, 720}},              // Ctrl+W's first size
      {1, 0, {1280, 800}},              // 1920 x 1080 held to the 1280 x 800 screen
      {0, 0, {1280, 800}},              // the same again, no press before
      {0, 1, {own.width, own.height}},  // Ctrl+W in the player view, to the own size
      {0, 1, {1280, 720}},              // and from it, to 1280 x 720
  };
  for (const auto& step : steps) {
    const unsigned int index = static_cast<unsigned int>(&step - steps);
    CtrlWSizes(step.pressesBefore);
    mView->TogglePlayerView();
    ASSERT_TRUE(InPlayerView()) << index;
    CtrlWSizes(step.pressesInPlayerView);
    ClickBackToEditor(0.5f);
    ASSERT_TRUE(FrameUntil([&] { return !InPlayerView(); })) << index;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(std::make_pair(WindowSize().width, WindowSize().height), step.back) << index;
  }
  // Ctrl+W goes on from the kept size.
  EXPECT_EQ(CtrlWSizes(1), (std::vector<std::pair<float, float>>{{1280, 800}}));
  // Held lower than the editor, as a screen of 600 lines holds 1280 x 720, the window grows to it.
  mView->TogglePlayerView();
  ASSERT_TRUE(InPlayerView());
  mView->GetWindow().SetRect({0, 0, 1100, 600});
  ClickBackToEditor(0.5f);
  ASSERT_TRUE(FrameUntil([&] { return !InPlayerView(); }));
  EXPECT_TRUE(FrameUntil([&] { return WindowSize().height == own.height; })) << WindowSize().height;
  EXPECT_EQ(WindowSize().width, 1100);
  // A window that may not be resized opens at the editor's own size: its stored size is not taken.
  Reopen();
  EXPECT_EQ(std::make_pair(WindowSize().width, WindowSize().height), std::make_pair(own.width, own.height));
}

// F8 used to fit the window to the editor with or without its browser pane, so
// that a window set to 1280 x 720 shrank to the editor's size. A window at its
// own size follows the pane; one of a size the user gave it keeps that size.
TEST_F(PlayerViewOnXServerTest, F8KeepsASizeTheUserGaveTheWindowAndAnOwnSizeFollowsThePane) {
  const GLX::Size own = WindowSize();
  const auto pressF8 = [this](std::uint8_t shown) {
    XDoTool("key F8");
    EXPECT_TRUE(FrameUntil([&] { return (mView->GetLayoutFlags() & MainViewImpl::kBrowserShown) == shown; }));
    for (int i = 0; i < 10; ++i) Frame();
    return std::make_pair(WindowSize().width, WindowSize().height);
  };
  const std::pair<float, float> hidden = pressF8(0);
  EXPECT_LT(hidden.first, own.width) << "the window follows the editor without its pane";
  EXPECT_EQ(hidden.first, mView->GetLayoutData().measured_size.width);
  EXPECT_EQ(pressF8(MainViewImpl::kBrowserShown), std::make_pair(own.width, own.height)) << "and with it";
  ASSERT_EQ(CtrlWSizes(1), (std::vector<std::pair<float, float>>{{1280, 720}}));
  EXPECT_EQ(pressF8(0), std::make_pair(1280.0f, 720.0f)) << "the pane hidden";
  EXPECT_EQ(pressF8(MainViewImpl::kBrowserShown), std::make_pair(1280.0f, 720.0f)) << "the pane shown";
}

// The pointer over "Back to Editor" used to shrink the button to its icon at
// the far end, so that a click anywhere but there met nothing: 5 of 20 answered.
TEST_F(PlayerViewOnXServerTest, BackToEditorAnswersEveryQuickClickAcrossItsWidth) {
  constexpr int kClicks = 20;
  int answered = 0;
  for (int click = 0; click < kClicks; ++click) {
    if (!InPlayerView()) mView->TogglePlayerView();
    ASSERT_TRUE(InPlayerView());
    // Away from the button first, as a user's pointer comes to it.
    XDoTool("mousemove --window " + WindowId() + " 4 " + std::to_string(static_cast<int>(WindowSize().height) - 4));
    ClickBackToEditor((click + 0.5f) / kClicks);
    if (FrameUntil([&] { return !InPlayerView(); })) ++answered;
  }
  EXPECT_EQ(answered, kClicks);
}

TEST_F(MainViewOnXServerTest, F1FlipsTheHintsSwitch) {
  const bool before = ORV::ReadBoolSetting(ORV::global->GetSettings(), Plexa::kShowHints, true);
  XDoTool("key F1");
  EXPECT_TRUE(
      FrameUntil([&] { return ORV::ReadBoolSetting(ORV::global->GetSettings(), Plexa::kShowHints, true) != before; }));
}

TEST_F(MainViewOnXServerTest, EscapeDuringAPreviewStopsItAndARecordingAndShiftEscapeAborts) {
  const std::string wav = mHome + "/long.wav";
  ORV::Testing::RunTool("sox -q -n -r 44100 -b 16 -c 1 '" + wav + "' synth 5 sine 220 2>&1");
  const Vantor::Reference<CountingRecorder> recorder(*new (Vantor::Heap{}) CountingRecorder());
  Vantor::Data::Detail::Setter<ORV::ScreenRecorder>::Set(*mView, Vantor::Key32(), *recorder);
  // The bar hears Escape while its browser is in the window.
  Browse(mHome + "/");
  Plexa::AuditionBar& bar = mView->GetFileBrowser().GetAuditionBar();
  ASSERT_TRUE(bar.StartAudition(Wide(wav).GetView()));
  ASSERT_TRUE(mKerf->GetAudition().Playing());
  XDoTool("key Escape");
  EXPECT_TRUE(FrameUntil([&] { return !mKerf->GetAudition().Playing(); })) << "the key went on to the audition bar";
  EXPECT_EQ(recorder->stops, std::vector<bool>{false});
  // Shift gives Escape a code of its own, which used to reach no row: Shift+Escape never aborted.
  XDoTool("key shift+Escape");
  EXPECT_EQ(recorder->stops, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace Kerf::Testing
