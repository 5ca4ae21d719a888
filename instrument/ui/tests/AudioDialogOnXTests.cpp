/*
 * Drives the setup dialog's audio page with synthetic X input against a real standalone host, then
 * checks the host, the page and the plug-in instance against one another. The fixture keeps one
 * host at a time: StartHost() builds it with a fresh instance, OpenSetup() puts the dialog over
 * both, and the dialog has to be closed before the host goes. Choices and clicks take effect
 * later, so the tests poll with TickUntil() before they compare. One test also follows the chosen
 * device, rate and size through the saved settings into a second host.
 */
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/ui/AudioDialog.h"
#include "instrument/ui/tests/DevicePagesTesting.h"
#include "shell/GlobalSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

// The "Audio" page over the standalone host itself (ALSA's own devices and
// the virtual one): the choosers and the output list played by xdotool.

namespace Plexa::Testing {
namespace {

using Vantor::Testing::StandaloneHost;

// One character per channel, channel 0 leftmost: four outputs with the first two on give "1100". A
// channel mask reads the other way round, with channel 0 in the lowest bit.
std::string EnabledChannels(Vantor::System::AudioPlugin& host, bool output) {
  std::string enabled;
  for (unsigned int i = 0; i < host.GetAudioChannels(output).GetSize(); ++i)
    enabled += host.AudioChannelEnabled(output, i) ? '1' : '0';
  return enabled;
}

// Whether ALSA offers its null device depends on the machine's configuration, so the test that
// needs it asks here first and skips if it is not listed.
bool ListsNull(Vantor::System::AudioPlugin& host) {
  for (const Vantor::WString& name : host.GetAudioDevices())
    if (name == Vantor::WStringView(L"null")) return true;
  return false;
}

class AudioDialogOnXTest : public DevicePagesTest {
 protected:
  // The dialog shows the host's state, so it closes first, then the host goes, and the base
  // fixture cleans up last. After a test that never opened the dialog or never started a host,
  // CloseSetup() still runs and the reset does nothing.
  void TearDown() override {
    CloseSetup();
    mDevices.reset();
    DevicePagesTest::TearDown();
  }

  /// The instance on a new standalone host of 2 inputs and outputs
  /// channels, initialised and started as the application does.
  DeviceInstance& StartHost(unsigned int outputs = 2) {
    // A test may call this twice, and a dialog still open would be left over the old host.
    CloseSetup();
    // The right-hand side is evaluated first, so a second call constructs the new host while the
    // old one still exists; the assignment then destroys the old one. A test that wants the old
    // host's state saved calls Quit() before it gets here.
    mDevices = std::make_unique<StandaloneHost>(2, outputs);
    // Allocated on the framework's heap and handed to the host by Attach(); nothing in this
    // fixture deletes it, and callers get a plain reference.
    auto& instance = *new (Vantor::Heap{}) DeviceInstance(mDevices->Get());
    mDevices->Attach(instance);
    instance.OnInit();
    mDevices->Start();
    return instance;
  }
  // Dereferences mDevices unchecked, so StartHost() must have run.
  Vantor::System::AudioPlugin& Host() const { return mDevices->Get(); }

  std::unique_ptr<StandaloneHost> mDevices;
};

// Covers what the page shows before anything is chosen: the audio page starts on tab 1, its
// outputs, and the MIDI page on tab 0, its inputs.
TEST_F(AudioDialogOnXTest, OpeningSetupShowsTheOutputsOfTheDeviceAndTheInputPortsOfMidi) {
  DeviceInstance& instance = StartHost();
  OpenSetup(Host(), instance);
  EXPECT_EQ(mAudio->GetChannels().GetTabs().GetPages().GetIndex(), 1u);
  EXPECT_EQ(Text(mAudio->GetDeviceSection().GetHeader()), L"Device");
  EXPECT_EQ(Text(mAudio->GetDeviceRow().key), L"Device");
  EXPECT_EQ(Text(mAudio->GetSampleRateRow().key), L"SampleRate");
  EXPECT_EQ(Text(mAudio->GetLatencyRow().key), L"Latency");
  EXPECT_FALSE(mAudio->GetControlPanelButton().HasWindow()) << "no host here has a control panel";
  // Compared with the host's own answers, not with literals, because the device and buffer size at
  // the start depend on the machine.
  EXPECT_EQ(Value(mAudio->GetDeviceRow()), std::wstring(Host().GetAudioDevice().GetData()));
  EXPECT_EQ(Value(mAudio->GetLatencyRow()), std::to_wstring(Host().GetBufferSize()));
  // Switching to the MIDI page builds its window over the following ticks, so its tabs are awaited
  // before their index is read.
  mDialog->SetIndex(1);
  ASSERT_TRUE(TickUntil([&] { return mMidi->GetPorts().GetTabs().HasWindow(); }));
  EXPECT_EQ(mMidi->GetPorts().GetTabs().GetPages().GetIndex(), 0u);
}

// Makes three choices in a row, each on top of the last, then checks them in the running device,
// in the stored bytes and in a new host.
TEST_F(AudioDialogOnXTest, ChoosingNullThenARateThenASizeRunsTheAlsaDeviceAndIsThereAtTheNextStart) {
  Open();  // holds the shell library from one run to the next
  DeviceInstance& instance = StartHost();
  // The list comes from the host, so the check can only follow StartHost().
  if (!ListsNull(Host())) GTEST_SKIP() << "ALSA lists no null device";
  OpenSetup(Host(), instance);

  ASSERT_TRUE(Choose(mAudio->GetDeviceRow(), L"null"));
  ASSERT_TRUE(TickUntil([&] { return Value(mAudio->GetDeviceRow()) == L"null"; })) << "the page reads it back";
  EXPECT_TRUE(Host().GetAudioDevice() == Vantor::WStringView(L"null"));
  EXPECT_TRUE(mDevices->RunsAlsaPcm()) << "no stand-in: ALSA's own null device";
  // Counted from after the change of device, so blocks that ran on the former device cannot
  // satisfy the wait.
  const unsigned int before = instance.blocks.load();
  EXPECT_TRUE(ORV::Testing::WaitUntil([&] { return instance.blocks.load() > before + 10; })) << "blocks run";

  ASSERT_TRUE(Choose(mAudio->GetSampleRateRow(), L"48000"));
  ASSERT_TRUE(TickUntil([&] { return Value(mAudio->GetSampleRateRow()) == L"48000"; }));
  EXPECT_EQ(instance.heardRate, 48000.0f);

  ASSERT_TRUE(Choose(mAudio->GetLatencyRow(), L"256"));
  ASSERT_TRUE(TickUntil([&] { return Value(mAudio->GetLatencyRow()) == L"256"; }));
  // The count is taken once the page shows 256. More than ten further blocks must pass before the
  // size is read, so a last block of the old size is not mistaken for the new one.
  const unsigned int resized = instance.blocks.load();
  ASSERT_TRUE(ORV::Testing::WaitUntil([&] { return instance.blocks.load() > resized + 10; }));
  EXPECT_EQ(instance.lastFrames.load(), 256u);

  // The dialog is closed while its host still runs; Quit() then comes before the lookup, which
  // expects the instance's state in the settings.
  CloseSetup();
  mDevices->Quit();
  const ORV::Bytes* state = ORV::FindSetting(ORV::global->GetSettings(), ORV::kInstanceState);
  ASSERT_NE(state, nullptr);
  const std::string path = mHome + "/state";
  std::ofstream(path, std::ios::binary) << ORV::Testing::AsString(state->GetValue());
  // The script walks the stored bytes without the program's own reader, so a matching error in
  // writer and reader would still show. After an 8-byte header it skips each blob, 8 bytes plus
  // its length, then reads a 16-bit count of UTF-16 units, the name, the frames and the rate. For
  // "null" the count is 4, so the name takes 8 bytes and the frames start 10 bytes after the
  // count.
  EXPECT_EQ(ORV::Testing::RunPython(R"(
import struct, sys
b = open(sys.argv[1], 'rb').read()
magic, children, blobs = struct.unpack_from('<IHH', b, 0)
at = 8
for _ in range(blobs):
    key, length = struct.unpack_from('<II', b, at)
    at += 8 + length
(n,) = struct.unpack_from('<H', b, at)
device = b[at + 2:at + 2 + 2 * n].decode('utf-16-le')
frames, rate = struct.unpack_from('<If', b, at + 2 + 2 * n)
print(device, frames, int(rate))
)",
                                    path),
            "null 256 48000\n");

  // No device is set on this second host, so null, 256 and 48000 can only have come from the
  // stored state.
  StartHost();
  EXPECT_TRUE(Host().GetAudioDevice() == Vantor::WStringView(L"null"));
  EXPECT_EQ(Host().GetBufferSize(), 256u);
  EXPECT_EQ(Host().GetSampleRate(), 48000.0f);
}

TEST_F(AudioDialogOnXTest, AClickOnAnOutputTogglesThatOutputAloneAndTheChoiceFollowsTheDevice) {
  // Four outputs leave two disabled at the start, so both switching on and switching off can be
  // seen.
  DeviceInstance& instance = StartHost(4);
  instance.SetAudioDevice(StandaloneHost::GetVirtualDeviceName());
  ASSERT_EQ(EnabledChannels(Host(), true), "1100");
  OpenSetup(Host(), instance);
  Vantor::GLX::Vector& outputs = mAudio->GetChannels().GetList(true);
  EXPECT_EQ(Shown(outputs, 4), (std::vector<std::wstring>{L"Virtual Device 1", L"Virtual Device 2",
                                                          L"Virtual Device 3", L"Virtual Device 4"}));
  EXPECT_EQ(Selected(outputs), (std::vector<unsigned int>{0, 1}));

  // Starting from "1100", the click on the third output gives "1110" and the one on the first
  // gives "0110". Comparing the whole string shows that no other output moved.
  ASSERT_TRUE(ClickItem(outputs, L"Virtual Device 3"));
  ASSERT_TRUE(TickUntil([&] { return EnabledChannels(Host(), true) == "1110"; }));
  EXPECT_EQ(Selected(outputs), (std::vector<unsigned int>{0, 1, 2}));
  ASSERT_TRUE(ClickItem(outputs, L"Virtual Device 1"));
  ASSERT_TRUE(TickUntil([&] { return EnabledChannels(Host(), true) == "0110"; }));
  EXPECT_EQ(Selected(outputs), (std::vector<unsigned int>{1, 2}));
  // Outputs 1 and 2 are bits 1 and 2, so the mask is 2 + 4 = 6, and the cleared lowest bit is
  // output 0.
  EXPECT_EQ(instance.GetChannelMask(true), 0b110u);

  // Each channel change reports a new layout, so a refresh that sent its
  // own deselections and selections on would show here.
  const unsigned int layouts = instance.layouts;
  mAudio->Update();
  // Nothing is expected to happen, so there is no condition to wait for; a few ticks give a
  // wrongly sent change the time to arrive.
  Tick(3);
  EXPECT_EQ(instance.layouts, layouts) << "a refresh enables and disables nothing";
  EXPECT_EQ(EnabledChannels(Host(), true), "0110");

  // This device is already the current one. Choosing it again still reports a layout, which is the
  // sign to wait for, and the outputs picked by hand must survive it.
  ASSERT_TRUE(Choose(mAudio->GetDeviceRow(), L"Virtual Device"));
  ASSERT_TRUE(TickUntil([&] { return instance.layouts > layouts; })) << "the device was chosen again";
  EXPECT_EQ(EnabledChannels(Host(), true), "0110") << "the outputs follow the device";
  EXPECT_TRUE(TickUntil([&] { return Selected(outputs) == std::vector<unsigned int>{1, 2}; }));
}

TEST_F(AudioDialogOnXTest, TheChoosersListWhatTheHostOffersInItsOrder) {
  DeviceInstance& instance = StartHost();
  // The virtual device is selected so that the rates and sizes can be written out below without
  // depending on a sound card.
  instance.SetAudioDevice(StandaloneHost::GetVirtualDeviceName());
  OpenSetup(Host(), instance);
  std::vector<std::wstring> devices;
  for (const Vantor::WString& name : Host().GetAudioDevices()) devices.emplace_back(name.GetData(), name.GetSize());
  // Comparing vectors checks the order as well as the entries.
  EXPECT_EQ(MenuOf(mAudio->GetDeviceRow()), devices);
  EXPECT_EQ(MenuOf(mAudio->GetSampleRateRow()),
            (std::vector<std::wstring>{L"44100", L"48000", L"88200", L"96000", L"192000"}));
  EXPECT_EQ(MenuOf(mAudio->GetLatencyRow()),
            (std::vector<std::wstring>{L"64", L"128", L"256", L"512", L"1024", L"2048"}));
}

}  // namespace
}  // namespace Plexa::Testing
