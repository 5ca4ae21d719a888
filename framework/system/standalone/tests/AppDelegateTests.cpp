/*
 * Drives the application delegate through launch, menu handling and termination, with a recording
 * client in place of a product. The fixture installs a hook that catches the client on creation
 * and makes its host use the virtual device. Calls to the client land in a log shared by the whole
 * program, while menu actions and listeners write to the fixture's own log, and the tests compare
 * both with exact sequences. Anything that needs the main loop runs it for real, with a tick
 * listener that decides when to quit.
 */
#include "framework/system/standalone/ApplicationEntry.h"
#include "framework/system/standalone/linux/AppDelegate.h"
#include "framework/system/standalone/tests/RecordingClient.h"
#include "framework/system/tests/AppFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Vantor::System::Linux {
namespace {

using Strings = std::vector<std::string>;
using MenuEntry = AudioPlugin::Configuration::MenuEntry;

/// A delegate around the recording client, whose host plays the virtual device.
class AppDelegateTest : public AppTest {
 protected:
  // The hook has to be in place before OnLaunch, because it runs while the client is being created
  // and is what sets mClient. The call log outlives a single test, so it is emptied here.
  void SetUp() override {
    AppTest::SetUp();
    Testing::CallLog().clear();
    Testing::CreateHook() = [this](AudioPlugin& host, Testing::RecordingClient& client) {
      mClient = &client;
      client.editor = new (Vantor::Heap{}) NullWindow();
      client.onInit = [&host, this] {
        // Sampled inside OnInit, since the host starts playing later in the launch and the state
        // could not be told afterwards.
        mPausedDuringInit = static_cast<ALSA&>(host).IsPaused();
        host.SetAudioDevice(ALSA::kVirtualDeviceName);
        host.EnableAudioChannel(true, 0, true);
        host.EnableAudioChannel(true, 1, true);
      };
    };
  }

  // Runs after every test, including those that never launched and the one that has already
  // terminated, so OnTerminate and Exit must both bear being called with nothing left to do. The
  // hook captures this fixture and has to go before the fixture does.
  void TearDown() override {
    mDelegate.OnTerminate();
    AppDelegate::Exit();
    Testing::CreateHook() = nullptr;
    mListeners.clear();
    AppTest::TearDown();
  }

  /// Runs the main loop until done answers true; false after 3 s.
  bool RunUntil(const std::function<bool()>& done) {
    struct Until {
      const std::function<bool()>& done;
      App& app;
      std::chrono::steady_clock::time_point deadline;
      static void Check(void* user) {
        auto& until = *static_cast<Until*>(user);
        if (until.done() || std::chrono::steady_clock::now() > until.deadline) until.app.Quit();
      }
    } until{done, *mApp, std::chrono::steady_clock::now() + std::chrono::seconds(3)};
    // Declared after until, so the listener is released first and no tick can reach a dead Until.
    // The loop ends on success and on timeout alike; asking done once more after Run tells the two
    // apart.
    Reference<Common::Callback, false> listener(CreateListener(kNotifyTick, &until, Until::Check));
    mApp->Run();
    return done();
  }

  /// A Configuration whose entries log "action <i>" under the given keys.
  AudioPlugin::Configuration Entries(std::initializer_list<wchar_t> keys) {
    AudioPlugin::Configuration configuration;
    for (const wchar_t key : keys) {
      // The size is read before the append, so the numbers start at 0 and match the index that
      // MenuAction takes.
      const std::string name = "action " + std::to_string(configuration.menu.GetSize());
      configuration.menu.Append(
          MenuEntry(WString(L"Entry"), FnOfType<void()>([this, name] { mLog.push_back(name); }), key));
    }
    return configuration;
  }

  /// Listeners of both menu commands that log "listener <kind>".
  void ListenToMenuCommands() {
    for (const Notification kind : {kNotifyMenuCommand0, kNotifyMenuCommand1}) {
      // The fixture keeps these references because a listener has to outlive this call; TearDown
      // drops them.
      mListeners.emplace_back(CreateListener(kind, this, kind == kNotifyMenuCommand0 ? OnCommand0 : OnCommand1));
    }
  }
  static void OnCommand0(void* self) { static_cast<AppDelegateTest*>(self)->mLog.push_back("listener 3"); }
  static void OnCommand1(void* self) { static_cast<AppDelegateTest*>(self)->mLog.push_back("listener 4"); }

  // Flattens a menu into one string so that a test can compare order, separators and keys at once.
  // Items are joined by " | ", a separator shows as "-", and an item whose key is 0 gets no "^"
  // part. Characters are narrowed to char, which suits the plain ASCII titles used here.
  static std::string Describe(const Array<AppDelegate::MenuItem>& menu) {
    std::string text;
    for (const AppDelegate::MenuItem& item : menu) {
      if (!text.empty()) text += " | ";
      if (item.command == AppDelegate::kCommandSeparator) {
        text += "-";
        continue;
      }
      for (const wchar_t c : item.title) text += static_cast<char>(c);
      if (item.key) text += std::string(" ^") + static_cast<char>(item.key);
    }
    return text;
  }

  AppDelegate mDelegate;
  // Not an owning pointer. A test that looks at the client after OnTerminate must hold a reference
  // of its own.
  Testing::RecordingClient* mClient = nullptr;
  bool mPausedDuringInit = false;
  Strings mLog;
  std::vector<Reference<Common::Callback, false>> mListeners;
};

// The order is the contract: configuration, creation, OnInit, then layout, buffer size and sample
// rate, and the editor last. "OnSetIO 0 2" follows from the hook, which enables two outputs and no
// input.
TEST_F(AppDelegateTest, LaunchStartsTheProductInTheContractsOrderAndInstallsItsMenu) {
  mDelegate.OnLaunch();
  ASSERT_NE(mClient, nullptr);
  EXPECT_TRUE(mPausedDuringInit) << "the client restores its choices before anything plays";
  EXPECT_EQ(Testing::CallLog(), (Strings{"OnConfigure", "OnCreate", "OnInit", "OnSetIO 0 2", "OnSetBufferSize 512",
                                         "OnSetSampleRate 44100", "OnOpenEditor"}));
  // Blocks arrive on their own while the loop runs, so the test waits for two before it reads the
  // counters.
  ASSERT_TRUE(RunUntil([this] { return mClient->blocks.load() >= 2; }));
  EXPECT_GE(mClient->callsBeforeFirstBlock.load(), 4u) << "the layout is reported before the first block";
  EXPECT_EQ(mClient->layoutErrors.load(), 0u);

  EXPECT_EQ(Describe(mDelegate.GetMenu()), "Preferences ^, | - | Hide ^h | - | Quit ^q");
  ASSERT_NE(mDelegate.GetHost(), nullptr);
  EXPECT_TRUE(mDelegate.GetHost()->HasEditor());
  EXPECT_EQ(Instance::GetList().GetFirst(), static_cast<Instance*>(mDelegate.GetHost()))
      << "the host joined the instance list";
}

TEST_F(AppDelegateTest, TerminationClosesTheEditorThenStopsAudioThenDeinitsAndReleasesEverything) {
  // Taken before launch as the base for the two checks at the end: one reference more after
  // OnTerminate, and the same count again after Exit.
  const unsigned int references = mApp->GetRetainCount();
  mDelegate.OnLaunch();
  ASSERT_NE(mClient, nullptr);
  ASSERT_TRUE(RunUntil([this] { return mClient->blocks.load() >= 1; }));
  // These two references keep the editor and the client alive past OnTerminate. Without them their
  // retain counts could not be read afterwards, and a count of 1 shows that the delegate and host
  // let go.
  Reference<Window> editor(&mDelegate.GetHost()->GetEditor());
  Reference<AudioPlugin::Client> client(mClient);
  ALSA& host = *mDelegate.GetHost();
  Strings states;
  // Adds the host's state at the moment of each call, which the plain call log lacks. It shows
  // that audio still plays while the editor closes and is paused by the time OnDeinit runs.
  mClient->onRecord = [&](const std::string& call) {
    states.push_back(call + (host.IsPaused() ? " paused" : " playing"));
  };
  Testing::CallLog().clear();

  mDelegate.OnTerminate();
  EXPECT_EQ(Testing::CallLog(), (Strings{"OnCloseEditor", "OnDeinit"}));
  EXPECT_EQ(states, (Strings{"OnCloseEditor playing", "OnDeinit paused"}));
  EXPECT_EQ(mDelegate.GetHost(), nullptr);
  EXPECT_TRUE(Instance::GetList().IsEmpty()) << "the host left the instance list";
  EXPECT_TRUE(mDelegate.GetMenu().Empty());
  EXPECT_TRUE(mDelegate.GetConfiguration().menu.Empty());
  EXPECT_EQ(client->GetRetainCount(), 1u) << "only the test still holds the client";
  const unsigned int blocks = mClient->blocks.load();
  // A block still being played after OnTerminate would raise the count during this pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(mClient->blocks.load(), blocks) << "nothing plays after termination";
  mClient->onRecord = nullptr;
  // The client holds the editor too, so its reference has to go before the count can fall to 1.
  mClient->editor = nullptr;
  EXPECT_EQ(editor->GetRetainCount(), 1u) << "only the test still holds the editor";

  EXPECT_EQ(mApp->GetRetainCount(), references + 1) << "the platform library stays until the exit handler";
  AppDelegate::Exit();
  EXPECT_EQ(mApp->GetRetainCount(), references);
}

TEST_F(AppDelegateTest, MenuHoldsTheEntriesThenHideAndQuitWithNoLeadingSeparatorWithoutEntries) {
  const struct {
    std::initializer_list<wchar_t> keys;
    const char* menu;
  } kCases[] = {
      {{}, "Hide ^h | - | Quit ^q"},
      {{L','}, "Entry ^, | - | Hide ^h | - | Quit ^q"},
      {{L',', 0}, "Entry ^, | Entry | - | Hide ^h | - | Quit ^q"},
  };
  // One delegate takes the three menus in turn, so each InstallMenu must replace the menu before
  // it and not add to it. The separator ahead of Hide appears when there is at least one entry.
  for (const auto& test : kCases) {
    AudioPlugin::Configuration configuration = Entries(test.keys);
    configuration.activateOnLaunch = false;
    mDelegate.InstallMenu(configuration);
    EXPECT_EQ(Describe(mDelegate.GetMenu()), test.menu);
    EXPECT_TRUE(configuration.menu.Empty()) << "the entries moved into the delegate";
    EXPECT_FALSE(mDelegate.GetConfiguration().activateOnLaunch);
  }
}

// Index 0 goes to the listeners of kNotifyMenuCommand0 and index 1 to those of
// kNotifyMenuCommand1, each before the entry's own action. Index 3 equals the number of entries
// and must be ignored.
TEST_F(AppDelegateTest, MenuCommandTellsItsListenersBeforeItsAction) {
  ListenToMenuCommands();
  AudioPlugin::Configuration configuration = Entries({L',', L'p', L'x'});
  mDelegate.InstallMenu(configuration);
  const Strings kExpected[] = {
      {"listener 3", "action 0"},
      {"listener 4", "action 1"},
      {"action 2"},  // past the two listener lists: nobody is told
      {},            // no such entry
  };
  for (unsigned int index = 0; index < 4; ++index) {
    mLog.clear();
    mDelegate.MenuAction(index);
    EXPECT_EQ(mLog, kExpected[index]) << "entry " << index;
  }
}

TEST_F(AppDelegateTest, EntryWithoutAnActionOnlyTellsItsListeners) {
  ListenToMenuCommands();
  AudioPlugin::Configuration configuration;
  configuration.menu.Append(MenuEntry(WString(L"Empty"), FnOfType<void()>(), L','));
  mDelegate.InstallMenu(configuration);
  // Calling the empty action used to throw out of the main loop.
  EXPECT_NO_THROW(mDelegate.MenuAction(0));
  EXPECT_EQ(mLog, Strings{"listener 3"});
}

// The return value tells whether the key was taken, and the log tells what ran. The character
// arrives with Shift already applied, so '?' matches its entry with Shift held, while 'H' does not
// match Hide, which is registered as 'h'. Hide is taken but leaves the log empty, as it belongs to
// neither listener list.
TEST_F(AppDelegateTest, KeyEquivalentsRunTheirItemWithControlOnly) {
  ListenToMenuCommands();
  AudioPlugin::Configuration configuration = Entries({L',', L'?'});
  mDelegate.InstallMenu(configuration);
  constexpr unsigned char kControl = AppDelegate::kControl;
  constexpr unsigned char kShift = AppDelegate::kShift;
  const struct {
    wchar_t character;
    unsigned char modifiers;
    bool taken;
    Strings log;
  } kCases[] = {
      {L',', kControl, true, {"listener 3", "action 0"}},
      {L'?', kControl | kShift, true, {"listener 4", "action 1"}},  // Shift only picks the character
      {L',', 0, false, {}},
      {L',', kControl | 4, false, {}},  // with Alternate it is another shortcut
      {L'H', kControl | kShift, false, {}},
      {L'h', kControl, true, {}},  // Hide, with no editor to hide
      {L'z', kControl, false, {}},
  };
  for (const auto& test : kCases) {
    mLog.clear();
    EXPECT_EQ(mDelegate.OnKeyEquivalent(test.character, test.modifiers), test.taken)
        << static_cast<char>(test.character);
    EXPECT_EQ(mLog, test.log) << static_cast<char>(test.character);
  }
}

TEST_F(AppDelegateTest, QuitFromAMenuActionEndsTheLoopOnlyAfterTheActionReturns) {
  // The launch is needed even though its menu is replaced below: System::Quit has no effect unless
  // the application runs.
  mDelegate.OnLaunch();
  AudioPlugin::Configuration configuration;
  configuration.menu.Append(MenuEntry(WString(L"Quit Now"), FnOfType<void()>([this] {
                                        System::Quit();
                                        mLog.push_back("action returned");
                                      }),
                                      L'k'));
  mDelegate.InstallMenu(configuration);
  struct Ticks {
    std::function<void(unsigned int)> onTick;
    unsigned int count = 0;
    static void OnTick(void* user) {
      auto& ticks = *static_cast<Ticks*>(user);
      ticks.onTick(++ticks.count);
    }
  } ticks{[this](unsigned int count) {
    mLog.push_back("tick " + std::to_string(count));
    // The key is sent from inside a tick, so Quit is called while the loop is dispatching. The
    // action must still finish its log line, and no second tick may follow.
    if (count == 1) mDelegate.OnKeyEquivalent(L'k', AppDelegate::kControl);
    // A loop the Quit did not end goes on to here.
    if (count == 40) mApp->Quit();
  }};
  Reference<Common::Callback, false> listener(CreateListener(kNotifyTick, &ticks, Ticks::OnTick));
  mApp->Run();
  EXPECT_EQ(mLog, (Strings{"tick 1", "action returned"}));
}

// OnLaunch is left out on purpose here. System::Quit is called on each tick, yet the loop goes on
// until the fourth, when the test quits the App directly.
TEST_F(AppDelegateTest, QuitDoesNothingWhereNoApplicationRuns) {
  struct Ticks {
    App& app;
    unsigned int count = 0;
    static void OnTick(void* user) {
      auto& ticks = *static_cast<Ticks*>(user);
      System::Quit();
      if (++ticks.count == 4) ticks.app.Quit();
    }
  } ticks{*mApp};
  Reference<Common::Callback, false> listener(CreateListener(kNotifyTick, &ticks, Ticks::OnTick));
  mApp->Run();
  EXPECT_EQ(ticks.count, 4u) << "a plug-in's host owns the loop";
}

}  // namespace
}  // namespace Vantor::System::Linux
