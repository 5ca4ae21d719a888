#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/AudioPlugin.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/app/CheckFeature.h"
#include "instrument/app/Instance.h"
#include "instrument/ui/MainViewImpl.h"
#include "product/app/Start.h"
#include "shell/GlobalSettings.h"
#include "shell/recorder/ScreenRecorder.h"
#include "shell/tests/ShellFixture.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace Kerf::Testing {

/// Switches the features of keys on for the process, every other off.
inline void EnableFeatures(std::initializer_list<const char*> keys) {
  Vantor::Array<unsigned char> bytes(static_cast<unsigned int>(4 * (keys.size() + 1)));
  const std::uint32_t count = static_cast<std::uint32_t>(keys.size());
  std::memcpy(bytes.GetData(), &count, 4);
  unsigned int at = 4;
  for (const char* key : keys) {
    const std::uint32_t value = Vantor::Key32(key).GetValue();
    std::memcpy(bytes.GetData() + at, &value, 4);
    at += 4;
  }
  ORV::StoreSetting(ORV::global->GetSettings(), Plexa::kFeaturesKey, std::move(bytes));
}

/// A screen recorder that writes down its calls; status, when set, is what it says of itself.
class CountingRecorder final : public ORV::ScreenRecorder {
 public:
  void Start(Vantor::GLX::Core::Window&, Vantor::Flags<unsigned char>) override { ++starts; }
  void Stop(bool abort) override { stops.push_back(abort); }
  unsigned int GetStatus() const override {
    if (status >= 0) return static_cast<unsigned int>(status);
    return starts ? kRecording : kIdle;
  }

  int starts = 0;
  int status = -1;
  std::vector<bool> stops;
};

/// The product's instances on standalone hosts of their own, as the
/// application makes them (AudioPlugin::OnCreate), whose editors open in
/// windows of the X server the tests run under. Skips without one.
class MainViewTest : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    // The factory folder lies below the shared data folder, which the App takes as it starts.
    char pattern[] = "/tmp/kerf-shared-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mShared = pattern;
    std::filesystem::create_directories(mShared + "/Orvane/Kerf/Factory Library");
    setenv("KERF_FOLDER_SHARED_DATA", mShared.c_str(), 1);
    ShellTest::SetUp();
    Start();
  }
  void TearDown() override {
    for (auto& host : mHosts) host->Get().CloseEditor();
    mHosts.clear();
    ShellTest::TearDown();
    unsetenv("KERF_FOLDER_SHARED_DATA");
    std::error_code ignored;
    std::filesystem::remove_all(mShared, ignored);
  }

  Plexa::Instance& OpenKerf() {
    mHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(0, 2));
    Vantor::System::AudioPlugin::Configuration configuration;
    Vantor::System::AudioPlugin::Client* client =
        Vantor::System::AudioPlugin::OnCreate(mHosts.back()->Get(), configuration);
    mHosts.back()->Attach(*client);
    return static_cast<Plexa::Instance&>(*client);
  }

  /// Opens the editor of the index-th instance; its main view.
  Plexa::MainViewImpl& OpenEditor(unsigned int index = 0) {
    mHosts[index]->Get().OpenEditor();
    Plexa::MainViewImpl* view = FindView(index);
    EXPECT_NE(view, nullptr) << "the editor window holds a main view";
    Frame();
    return *view;
  }
  void CloseEditor(unsigned int index = 0) { mHosts[index]->Get().CloseEditor(); }

  /// The main view in the editor window of the index-th instance, or null.
  Plexa::MainViewImpl* FindView(unsigned int index) const {
    Plexa::Instance& instance = static_cast<Plexa::Instance&>(mHosts[index]->Get().GetClient());
    for (unsigned int i = 0; i < Vantor::GLX::Core::Desktop::GetNumWindow(); ++i) {
      Vantor::GLX::Core::Window& window = Vantor::GLX::Core::Desktop::GetWindow(i);
      if (!window.IsA<Vantor::GLX::Window>()) continue;
      Vantor::GLX::Object& content = static_cast<Vantor::GLX::Window&>(window).GetContent();
      if (!content.IsA<Plexa::MainView>()) continue;
      auto& view = static_cast<Plexa::MainViewImpl&>(content);
      if (&view.GetModule() == &instance.GetEngine()) return &view;
    }
    return nullptr;
  }

  /// One round of X events and one tick of the main timer.
  void Frame() {
    mApp->Poll();
    Tick();
  }
  template <class Done>
  bool FrameUntil(Done done) {
    return ORV::Testing::WaitUntil([&] {
      Frame();
      return done();
    });
  }

  /// Runs the program of arguments while frames run, as a peer that talks to
  /// the window needs; whether it ended by itself with 0.
  bool RunBesideFrames(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t peer = -1;
    if (posix_spawn(&peer, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = -1;
    const bool ended = FrameUntil([&] { return waitpid(peer, &status, WNOHANG) == peer; });
    if (!ended) kill(peer, SIGKILL), waitpid(peer, &status, 0);
    const bool succeeded = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(succeeded) << argv[0] << "'s exit status " << status;
    return succeeded;
  }

  /// Offers view a key-down of key with the message's modifier bits (1 Shift,
  /// 2 Super, 4 Alt, 8 Control); whether the view took it.
  static bool Press(Plexa::MainViewImpl& view, Vantor::System::KeyCode key, std::uint8_t modifiers = 0,
                    bool repeat = false) {
    Vantor::GLX::Event msg(Vantor::GLX::MsgID::kKeyDown);
    Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(msg, Vantor::GLX::Property::kKeycode, key);
    Vantor::Data::Detail::Setter<Vantor::Flags<std::uint8_t>>::Set(msg, Vantor::GLX::Property::kModifiers,
                                                                   Vantor::Flags<std::uint8_t>(modifiers));
    Vantor::Data::Detail::Setter<bool>::Set(msg, Vantor::GLX::Property::kRepeat, repeat);
    return view.OnMessage(view, msg);
  }

  std::string mShared;
  std::vector<std::unique_ptr<Vantor::Testing::StandaloneHost>> mHosts;
};

}  // namespace Kerf::Testing
