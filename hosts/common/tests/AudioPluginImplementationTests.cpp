/*
 * Checks what AudioPluginImplementation does whatever the plug-in format: queued display updates,
 * restoring a state, the fixed device answers and lending a host to the editor window.
 * CountingPlugin plays the wrapper and EditorClient the product, and the tests read what the two
 * recorded. The main timer runs when a test calls Tick or when RestoreState runs it within the
 * call, so the count of updates shows whether a restore did the queued work itself.
 */
#include "hosts/common/AudioPluginImplementation.h"

#include "framework/system/tests/AppFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace Vantor::System::Common {
namespace {

/// A client whose editor is whatever the test makes in OnOpenEditor, and
/// which keeps the last state it was given.
class EditorClient final : public AudioPlugin::NullClient {
 public:
  Reference<Window> OnOpenEditor() override { return openEditor(); }
  bool OnSetPluginChunk(ArrayViewOfType<const unsigned char> chunk) override {
    state.assign(chunk.begin(), chunk.end());
    return true;
  }

  // Gives no window by default, the case of a client that makes none; a test replaces it to look
  // around during the call.
  std::function<Reference<Window>()> openEditor = [] { return Reference<Window>(); };
  std::vector<unsigned char> state;
};

/// A wrapper that counts its display updates and remembers the last size.
class CountingPlugin final : public AudioPluginImplementation {
 public:
  explicit CountingPlugin(EditorClient& client) { SetClient(client); }
  ~CountingPlugin() override { ReleaseClient(); }

  Object& GetLibrary() override { return System::GetLibrary(); }
  void OpenEditor() override { mEditor = CreateEditorWindow(); }
  void CloseEditor() override { mEditor = nullptr; }
  unsigned int GetBufferSize() override { return 0; }
  float GetSampleRate() override { return 1; }
  void ReportProcessingDelay(unsigned int) override {}
  void BeginAutomation(unsigned int) override {}
  void Automate(unsigned int, float) override {}
  void EndAutomation(unsigned int) override {}
  bool OnSetSize(int width, int height) override {
    size = {width, height};
    return true;
  }
  void OnUpdateDisplay() override { ++updates; }

  using AudioPluginImplementation::RestoreState;
  using AudioPluginImplementation::SetHostView;

  int updates = 0;
  Size<int> size{0, 0};
  Reference<Window> mEditor;
};

class AudioPluginImplementationTest : public Linux::AppTest {
 protected:
  void Tick(unsigned int count = 1) {
    for (unsigned int i = 0; i < count; ++i) mApp->OnTimer();
  }

  // Held by the fixture, so the client outlives each test's plug-in, whose destructor still has to
  // release it.
  Reference<EditorClient> mClient{new (Heap{}) EditorClient()};
};

TEST_F(AudioPluginImplementationTest, ReportsBeforeATickGiveOneDisplayUpdate) {
  CountingPlugin plugin(*mClient);
  for (int i = 0; i < 3; ++i) plugin.ReportParametersChanged();
  EXPECT_EQ(plugin.updates, 0) << "nothing before the tick";
  EXPECT_TRUE(plugin.IsDisplayUpdatePending());
  // Three ticks rather than one, to show that the update leaves the queue after the first.
  Tick(3);
  EXPECT_EQ(plugin.updates, 1);
  EXPECT_FALSE(plugin.IsDisplayUpdatePending());
  plugin.ReportParametersChanged();
  Tick();
  EXPECT_EQ(plugin.updates, 2) << "a report after the tick queues a new update";
}

TEST_F(AudioPluginImplementationTest, AnInstanceDestroyedWithAnUpdatePendingIsNeverUpdated) {
  // Starts at a value no count can have, and is set inside the block because the plug-in is gone
  // afterwards.
  int updates = -1;
  {
    CountingPlugin plugin(*mClient);
    plugin.ReportParametersChanged();
    updates = plugin.updates;
  }
  // With the listener left queued, this tick would call into the destroyed plug-in.
  Tick();
  EXPECT_EQ(updates, 0);
  // An empty signal shows that the listener was really removed, not merely that the tick happened
  // to do no harm.
  EXPECT_EQ(mApp->GetSignal(kNotifyTick).GetCount(), 0u);
}

TEST_F(AudioPluginImplementationTest, ARestoredStateRunsTheMainTimersWorkAtOnceOnTheMainThreadOnly) {
  // Without an editor a host makes no idle call: work queued for the next
  // tick (here a display update) used to wait for one that never came.
  CountingPlugin plugin(*mClient);
  const std::vector<unsigned char> state = {1, 2, 3};
  plugin.ReportParametersChanged();
  // Joined at once, so the checks below cannot race with the other thread. The state has to arrive
  // from there, while the update queued above stays queued.
  std::thread([&] { plugin.RestoreState({state.data(), 3}); }).join();
  EXPECT_EQ(mClient->state, state) << "the client has the state";
  EXPECT_EQ(plugin.updates, 0) << "no tick from another thread";
  // Two bytes instead of three, so that the client's state proves this second call arrived. The
  // update it runs is the one still waiting from before the thread.
  plugin.RestoreState({state.data(), 2});
  EXPECT_EQ(mClient->state, std::vector<unsigned char>(state.begin(), state.begin() + 2));
  EXPECT_EQ(plugin.updates, 1) << "the queued work ran within the call";
  EXPECT_FALSE(plugin.IsDisplayUpdatePending());
}

TEST_F(AudioPluginImplementationTest, AStateTicksTheTimerOnlyOnTheThreadThatShowsTheEditors) {
  // A host that shows editors from a thread of its own has them drawn
  // there: a tick on the loader's thread would draw them beside it.
  CountingPlugin plugin(*mClient);
  const std::vector<unsigned char> state = {1, 2};
  const auto restore = [&] {
    // Queues an update first, so that a tick within RestoreState shows as one more in updates.
    plugin.ReportParametersChanged();
    plugin.RestoreState({state.data(), 2});
  };
  std::thread([&] {
    // A view other than 0 counts as a shown editor and makes the calling thread the editor thread.
    // No window is opened in this test, so the 1 is never used as a parent.
    plugin.SetHostView(1);
    restore();
  }).join();
  EXPECT_EQ(plugin.updates, 1) << "on the editor thread";
  restore();
  EXPECT_EQ(plugin.updates, 1) << "the host's editor thread drives the loop";
  // The update from the restore above is still queued and the next report joins it, so the count
  // goes from 1 to 2, not to 3.
  plugin.SetHostView(0);
  restore();
  EXPECT_EQ(plugin.updates, 2) << "with no editor shown the loader's thread drives again";
}

TEST_F(AudioPluginImplementationTest, DeviceQuestionsHaveFixedAnswers) {
  CountingPlugin plugin(*mClient);
  EXPECT_TRUE(plugin.GetMidiPorts(false).Empty());
  EXPECT_TRUE(plugin.GetMidiPorts(true).Empty());
  EXPECT_TRUE(plugin.GetAudioDevices().Empty());
  EXPECT_TRUE(plugin.GetBufferSizes().Empty());
  EXPECT_TRUE(plugin.GetSampleRates().Empty());
  EXPECT_TRUE(plugin.GetAudioChannels(true).Empty());
  EXPECT_TRUE(plugin.GetAudioDevice().Empty());
  plugin.SetAudioDevice(WStringView(L"Some Device", 11));
  EXPECT_TRUE(plugin.GetAudioDevice().Empty());
  for (unsigned int index : {0u, 1u, 63u, 64u, 0xFFFFFFFFu}) {
    for (bool output : {false, true}) {
      EXPECT_TRUE(plugin.MidiPortEnabled(output, index)) << index;
      EXPECT_TRUE(plugin.AudioChannelEnabled(output, index)) << index;
      plugin.EnableAudioChannel(output, index, false);
      EXPECT_TRUE(plugin.AudioChannelEnabled(output, index)) << index;
    }
  }
  EXPECT_EQ(&plugin.GetClient(), mClient.Get());
  EXPECT_EQ(plugin.GetHostView(), 0u);
}

TEST_F(AudioPluginImplementationTest, StPluginNamesThePluginOnlyWhileTheClientMakesItsEditor) {
  CountingPlugin plugin(*mClient);
  AudioPluginImplementation* during = nullptr;
  mClient->openEditor = [&] {
    during = AudioPluginImplementation::st_plugin;
    return Reference<Window>();
  };
  EXPECT_EQ(AudioPluginImplementation::st_plugin, nullptr);
  plugin.OpenEditor();
  EXPECT_EQ(during, &plugin);
  EXPECT_EQ(AudioPluginImplementation::st_plugin, nullptr) << "also when the client made no window";
  EXPECT_EQ(Window::TakeHost(), nullptr) << "the host lent for a window nobody made is taken back";
}

TEST_F(AudioPluginImplementationTest, TheEditorWindowBelongsToTheHostViewAndReportsItsSize) {
  CountingPlugin plugin(*mClient);
  plugin.SetHostView(0x1234);
  Window::Host* lent = nullptr;
  mClient->openEditor = [&] {
    // TakeHost empties the place the host is lent through, so the host is put back before
    // Window::Create, which takes it from there.
    lent = Window::TakeHost();
    Window::SetHost(lent);
    return Window::Create(0, false);
  };
  plugin.OpenEditor();
  ASSERT_NE(lent, nullptr);
  EXPECT_EQ(lent->GetParentView(), 0x1234u);
  EXPECT_EQ(Window::TakeHost(), nullptr) << "the window took the lent host";
  // The test never calls OnSetSize itself: the size has to come from the window, which shows that
  // it is tied to this plug-in.
  plugin.mEditor->SetRect(0, 0, 320, 200);
  EXPECT_EQ(plugin.size, (Size<int>{320, 200}));
  plugin.CloseEditor();
}

}  // namespace
}  // namespace Vantor::System::Common
