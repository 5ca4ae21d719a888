/*
 * Runs the audio setup page against a fake host and checks both directions: what the page shows
 * comes from the host's getters, and what a click or a menu choice causes arrives as a string in
 * the host's log of calls. Host and client need each other, so the fixture makes both, then
 * attaches the client, and undoes the link before it drops either. The tests change the host's
 * lists directly, some while a menu is open, and compare the log as a whole, so one stray setter
 * call fails them.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/system/Platform.h"
#include "instrument/ui/AudioDialog.h"
#include "instrument/ui/tests/DevicePagesTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The "Audio" page over a host that writes down every call the page's
// choices reach it with: the plug-in wrappers' fixed answers, and lists
// that change while a menu is open.

namespace Plexa::Testing {
namespace {

using Vantor::Array;
using Vantor::WString;
using Vantor::WStringView;
using Vantor::System::AudioPlugin;

/// A host of fixed lists that keeps no choice: it writes each setter call
/// down and reports every channel enabled, as the plug-in wrappers do.
class RecordingHost final : public AudioPlugin {
 public:
  Vantor::Object& GetLibrary() override { return Vantor::Detail::gNullObject; }
  Client& GetClient() override { return *mClient; }
  // Needs an attached client, since the client makes the window. The window is held here until
  // CloseEditor, which lets go of it before the client hears of the closing.
  void OpenEditor() override { mEditor = mClient->OnOpenEditor(); }
  void CloseEditor() override {
    mEditor = Vantor::Reference<Vantor::System::Window>();
    mClient->OnCloseEditor();
  }

  Array<WString> GetMidiPorts(bool) override { return {}; }
  void EnableMidiPort(bool, unsigned int, bool) override {}
  bool MidiPortEnabled(bool, unsigned int) override { return true; }
  Array<WString> GetAudioDevices() override { return devices; }
  void SetAudioDevice(WStringView name) override { calls.push_back("device " + Narrow(name)); }
  WString GetAudioDevice() override { return {}; }
  Array<unsigned int> GetBufferSizes() override { return sizes; }
  void SetBufferSize(unsigned int frames) override { calls.push_back("size " + std::to_string(frames)); }
  unsigned int GetBufferSize() override { return 1024; }
  Array<float> GetSampleRates() override { return rates; }
  void SetSampleRate(float rate) override { calls.push_back("rate " + std::to_string(static_cast<int>(rate))); }
  // Just below a whole number so that the page has to round: cutting the fraction off would show
  // 47999, not 48000.
  float GetSampleRate() override { return 47999.6f; }
  // The flag is the index: false picks the inputs, true the outputs.
  Array<WString> GetAudioChannels(bool output) override { return channels[output]; }
  // Only writes the call down; AudioChannelEnabled goes on answering true. Indices count from 0,
  // so switching "Out 2" off is logged as "output 1 off".
  void EnableAudioChannel(bool output, unsigned int index, bool enable) override {
    calls.push_back(std::string(output ? "output " : "input ") + std::to_string(index) + (enable ? " on" : " off"));
  }
  bool AudioChannelEnabled(bool, unsigned int) override { return true; }
  void ReportProcessingDelay(unsigned int) override {}
  void ReportParametersChanged() override {}
  void BeginAutomation(unsigned int) override {}
  void Automate(unsigned int, float) override {}
  void EndAutomation(unsigned int) override {}

  void OnGetProperty2(Vantor::Address address, void* value) override {
    // Without a panel the value is left untouched, so whatever the caller put there before asking
    // stands.
    if (address == Vantor::Address::Of<bool>(AudioDialog::kHasControlPanel) && hasControlPanel)
      *static_cast<bool*>(value) = true;
  }
  void OnSetProperty2(Vantor::Address address, const void* value) override {
    if (address == Vantor::Address::Of<bool>(AudioDialog::kShowControlPanel))
      calls.push_back(*static_cast<const bool*>(value) ? "show panel" : "hide panel");
  }

  void Attach(Client& client) { mClient = &client; }
  // Releases the client; OpenEditor and CloseEditor must not be called after this.
  void Detach() { mClient = Vantor::Reference<Client>(); }

  Array<WString> devices;
  Array<float> rates;
  Array<unsigned int> sizes;
  Array<WString> channels[2] = {{WString(L"In 1"), WString(L"In 2")},
                                {WString(L"Out 1"), WString(L"Out 2"), WString(L"Out 3")}};
  /// Answers HasControlPanel true.
  bool hasControlPanel = false;
  // Setter calls in the order they came. Nothing clears it, so an expected list covers everything
  // since the host was made.
  std::vector<std::string> calls;

 private:
  // Cuts each character down to a char, which is enough for the plain ASCII names used here.
  static std::string Narrow(WStringView text) { return std::string(text.begin(), text.end()); }

  Vantor::Reference<Client> mClient;
  Vantor::Reference<Vantor::System::Window> mEditor;
};

class DevicePagesOnRecordingHost : public DevicePagesTest {
 protected:
  void SetUp() override {
    DevicePagesTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be asked for here
    // before going on. The references then stay null, which is why TearDown checks the host.
    if (IsSkipped()) return;
    mHost = new (Vantor::Heap{}) RecordingHost();
    mInstance = new (Vantor::Heap{}) DeviceInstance(*mHost);
    mHost->Attach(*mInstance);
  }
  void TearDown() override {
    // Comes before Detach because closing the editor still calls the client through the host. The
    // base TearDown closes Setup again, which then finds nothing left to close.
    CloseSetup();
    if (mHost.Get()) mHost->Detach();
    mInstance = nullptr;
    mHost = nullptr;
    // The application type is a global that a test may have changed; the next test must start as
    // standalone again.
    Vantor::System::kApplicationType = Vantor::System::kApplicationStandalone;
    DevicePagesTest::TearDown();
  }

  /// Chooses entry index of menu as a click on it would.
  static void Select(Vantor::GLX::Object& menu, unsigned int index) {
    // Sends the message without the pointer or the popup, so a test can also choose an index the
    // menu has no entry for.
    Vantor::Data::Dynamic data;
    Vantor::Data::Detail::Setter<unsigned int>::Set(data, Vantor::GLX::Property::kIndex, index);
    Vantor::GLX::Event::Emit(menu, Vantor::GLX::MsgID::kMenuSelect, std::move(data));
  }

  Vantor::Reference<RecordingHost, false> mHost;
  Vantor::Reference<DeviceInstance, false> mInstance;
};

TEST_F(DevicePagesOnRecordingHost, InAPlugInTheMenusAreEmptyAndThePageShowsTheHostsRateSizeAndChannels) {
  OpenEditor(*mHost);
  // Switched after the editor is open but before Setup is built, so the pages are made under the
  // plug-in type.
  Vantor::System::kApplicationType = Vantor::System::kApplicationVST;
  OpenSetup(*mInstance);
  EXPECT_EQ(Value(mAudio->GetDeviceRow()), L"");
  EXPECT_EQ(Value(mAudio->GetSampleRateRow()), L"48000") << "47999.6 Hz, rounded";
  EXPECT_EQ(Value(mAudio->GetLatencyRow()), L"1024");
  Vantor::GLX::Vector& outputs = mAudio->GetChannels().GetList(true);
  EXPECT_EQ(Shown(outputs, 3), (std::vector<std::wstring>{L"Out 1", L"Out 2", L"Out 3"}));
  EXPECT_EQ(Selected(outputs), (std::vector<unsigned int>{0, 1, 2}));
  EXPECT_EQ(Selected(mAudio->GetChannels().GetList(false)), (std::vector<unsigned int>{0, 1}));
  mAudio->Update();
  Tick(3);
  EXPECT_TRUE(mHost->calls.empty()) << "a refresh enables and disables nothing";

  for (AudioDialog::Chooser* row : {&mAudio->GetDeviceRow(), &mAudio->GetSampleRateRow(), &mAudio->GetLatencyRow()}) {
    ASSERT_TRUE(Click(*row));
    Tick(5);
    EXPECT_EQ(Vantor::Data::Detail::Setter<Vantor::GLX::Object>::Get(*row, Vantor::GLX::Property::kMenu), nullptr)
        << "an empty menu does not open";
    // What the popup asks its owners, with a menu of the test's.
    const Vantor::Reference<Vantor::GLX::Menu> menu = Vantor::GLX::Menu::Create();
    Vantor::Data::Dynamic fields;
    Vantor::Data::Detail::Setter<Vantor::GLX::Object>::Set(fields, Vantor::GLX::Property::kMenu, *menu);
    // The row has to answer the request even though it has no entries to add. Choosing index 0
    // afterwards is already past the end of the empty list.
    EXPECT_TRUE(Vantor::GLX::Event::Emit(*row, Vantor::GLX::MsgID::kMenuOpen, std::move(fields)));
    std::vector<Vantor::GLX::Object*> entries;
    Texts(*menu, entries);
    EXPECT_TRUE(entries.empty());
    Select(*menu, 0);
  }
  EXPECT_TRUE(mHost->calls.empty()) << "a choice from an empty list reaches nobody";

  // The host keeps every channel on: the click reaches it, the next refresh shows it on again.
  ASSERT_TRUE(ClickItem(outputs, L"Out 2"));
  // The click travels through the X server, so the call is waited for rather than expected at
  // once.
  ASSERT_TRUE(TickUntil([&] { return !mHost->calls.empty(); }));
  EXPECT_EQ(mHost->calls, std::vector<std::string>{"output 1 off"});
  mAudio->Update();
  EXPECT_TRUE(TickUntil([&] { return Selected(outputs) == std::vector<unsigned int>{0, 1, 2}; }));
}

TEST_F(DevicePagesOnRecordingHost, EachMenuIsTheHostsListOfThatMomentAndALateChoiceReadsItAgain) {
  mHost->rates = {44100.0f, 48000.0f, 96000.0f};
  OpenSetup(*mHost, *mInstance);
  EXPECT_EQ(MenuOf(mAudio->GetSampleRateRow()), (std::vector<std::wstring>{L"44100", L"48000", L"96000"}));
  // Replaced between two openings: a menu built once and kept would still show the three old
  // rates.
  mHost->rates = {88200.0f};
  EXPECT_EQ(MenuOf(mAudio->GetSampleRateRow()), std::vector<std::wstring>{L"88200"});

  mHost->sizes = {128, 256, 512};
  Vantor::GLX::Object* menu = OpenMenu(mAudio->GetLatencyRow());
  ASSERT_NE(menu, nullptr);
  // The open menu still holds three entries while the host now has one. Index 2 is past the new
  // list and must be dropped; index 0 read 128 when the menu opened but is looked up again and
  // sets 64.
  mHost->sizes = {64};
  Select(*menu, 2);
  EXPECT_TRUE(mHost->calls.empty()) << "past the list as it is now";
  Select(*menu, 0);
  EXPECT_EQ(mHost->calls, std::vector<std::string>{"size 64"});
}

TEST_F(DevicePagesOnRecordingHost, AHostWithAControlPanelGetsAButtonThatShowsIt) {
  // Set before Setup opens, because the button must already be in a window right afterwards.
  mHost->hasControlPanel = true;
  OpenSetup(*mHost, *mInstance);
  AudioDialog::Action& button = mAudio->GetControlPanelButton();
  ASSERT_TRUE(button.HasWindow());
  EXPECT_EQ(&button.GetParent(), &mAudio->GetDeviceSection().GetBody());
  EXPECT_EQ(Text(button), L"Control Panel");
  ASSERT_TRUE(Click(button));
  EXPECT_TRUE(TickUntil([&] { return mHost->calls == std::vector<std::string>{"show panel"}; }));
}

}  // namespace
}  // namespace Plexa::Testing
