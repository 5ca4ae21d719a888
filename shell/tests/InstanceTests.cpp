/*
 * Runs shell instances through whole sessions and checks what survives from one to the next. One
 * group plays the standalone application on virtual devices: StartHost restores the last state in
 * OnInit, Quit stores the new one in the global settings, and another StartHost stands for the
 * next run. The other group passes plug-in chunks between instances without that host. In both,
 * state that can't be decoded must leave no partial result behind, and the log must report it.
 */
#include "shell/Instance.h"

#include "framework/core/Encoder.h"
#include "framework/system/Platform.h"
#include "framework/testing/host/StandaloneHost.h"
#include "shell/GlobalSettings.h"
#include "shell/LegacyRegistry.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace ORV {
namespace {

using namespace Vantor;
using Testing::AsString;
using Testing::Little;
using Testing::View;
using Vantor::Testing::StandaloneHost;

// A missing setting reads as "(absent)", which keeps it apart from one that is present with an
// empty value.
std::string Setting(Data::Dynamic& settings, const char* name) {
  const Bytes* value = FindSetting(settings, Key32(name));
  return value ? AsString(value->GetValue()) : "(absent)";
}

void StoreText(Data::Dynamic& settings, const char* name, const std::string& text) {
  BytesSetter::Set(settings, Key32(name), Array<unsigned char>(View(text)));
}

/// The host's name of its MIDI port whose name ends in suffix; empty when none does.
WString FindPort(System::AudioPlugin& host, bool output, const std::wstring& suffix) {
  for (const WString& name : host.GetMidiPorts(output)) {
    const std::wstring text(name.GetData(), name.GetSize());
    // The length is compared first because the subtraction is unsigned: a name of 4 characters and
    // a suffix of 5 would give a huge start position, and compare would throw.
    if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
      return name;
  }
  return WString();
}

unsigned int PortIndex(System::AudioPlugin& host, bool output, const WString& name) {
  const Array<WString> ports = host.GetMidiPorts(output);
  // For a name that isn't in the list this is the number of ports, one past the last valid index,
  // so callers look the name up first.
  return static_cast<unsigned int>(std::find(ports.begin(), ports.end(), name) - ports.begin());
}

std::string EnabledChannels(System::AudioPlugin& host, bool output) {
  std::string enabled;
  // Channel 0 comes first in the text, the reverse of a binary literal: the mask 0b1010 over four
  // channels reads "0101".
  for (unsigned int i = 0; i < host.GetAudioChannels(output).GetSize(); ++i)
    enabled += host.AudioChannelEnabled(output, i) ? '1' : '0';
  return enabled;
}

/// Instances on the standalone host's virtual devices, owned by the host as
/// the application has it.
class InstanceTest : public Testing::ShellTest {
 protected:
  // The host goes first because it owns the instance, which must not outlive what the base fixture
  // takes down.
  void TearDown() override {
    mDevices.reset();
    ShellTest::TearDown();
  }

  /// A new host of 2 inputs and outputs channels with the virtual MIDI
  /// source "Keys" and destination "Synth", and its instance, initialised
  /// (keepsState: standing for a product with state of its own).
  Testing::TestInstance& StartHost(unsigned int outputs = 2, bool keepsState = false) {
    // Assigning destroys the host of the previous run, so references to that run's instance must
    // not be used after this call. Names copied out as WString remain usable.
    mDevices = std::make_unique<StandaloneHost>(2, outputs);
    mDevices->AddMidiPort(false, CStringView("Keys"));
    mDevices->AddMidiPort(true, CStringView("Synth"));
    // Makes the host take notice of the two ports just added, before the instance looks for them.
    mDevices->CheckDevices();
    Testing::TestInstance& instance = Testing::MakeInstance(mDevices->Get());
    // Set before OnInit, because that is where the last state is restored and the product's own
    // part is read or refused.
    instance.keepsState = keepsState;
    mDevices->Attach(instance);
    instance.OnInit();
    return instance;
  }

  System::AudioPlugin& Host() { return mDevices->Get(); }

  /// What was kept beside the settings as the last state that did not restore.
  std::string KeptState() const {
    // If the file doesn't exist, the stream has nothing to read and the result is an empty string.
    std::ifstream kept(ProductFolder() + "InstanceState.damaged", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>());
  }
  /// Whether a "File" message logged since the test began holds text.
  bool LoggedLine(const char* text) const {
    const std::vector<std::string> logged = Logged();
    return std::any_of(logged.begin(), logged.end(),
                       [text](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  std::unique_ptr<StandaloneHost> mDevices;
};

TEST_F(InstanceTest, TheStandaloneRestartsWithTheDevicesOfTheLastRun) {
  Open();  // holds the library between the two runs
  Instance& first = StartHost();
  const WString keys = FindPort(Host(), false, L"Keys");
  const WString synth = FindPort(Host(), true, L"Synth");
  ASSERT_FALSE(keys.Empty());
  first.SetAudioDevice(StandaloneHost::GetVirtualDeviceName());
  first.SetBufferSize(256);
  first.SetSampleRate(48000);
  first.EnableMidiPort(false, keys, true);
  first.EnableMidiPort(true, synth, true);
  StoreText(first.GetSettings(), "Preset", "Kit 4");
  // Quitting a started host is what writes the last state; the checks below find it in the global
  // settings.
  mDevices->Start();
  mDevices->Quit();

  const Bytes* state = FindSetting(global->GetSettings(), kInstanceState);
  ASSERT_NE(state, nullptr);
  const std::string statePath = mHome + "/state";
  std::ofstream(statePath, std::ios::binary) << AsString(state->GetValue());
  // Decodes the stored bytes independently of the C++ reader. An 8-byte header gives the magic,
  // the child count and the blob count, and the blobs are skipped by their lengths. After the
  // device name come frames (4 bytes), rate (4) and two channel masks (8 each), hence the step of
  // 24. The final comparison confirms that no bytes are left over.
  EXPECT_EQ(Testing::RunPython(R"(
import struct, sys
b = open(sys.argv[1], 'rb').read()
magic, children, blobs = struct.unpack_from('<IHH', b, 0)
at = 8
for _ in range(blobs):
    key, length = struct.unpack_from('<II', b, at)
    at += 8 + length
def text(at):
    (n,) = struct.unpack_from('<H', b, at)
    return b[at + 2:at + 2 + 2 * n].decode('utf-16-le'), at + 2 + 2 * n
def names(at):
    (count,) = struct.unpack_from('<I', b, at)
    at += 4
    found = []
    for _ in range(count):
        name, at = text(at)
        found.append(name)
    return found, at
device, at = text(at)
frames, rate, inputs, outputs = struct.unpack_from('<IfQQ', b, at)
midi_in, at = names(at + 24)
midi_out, at = names(at)
print(hex(magic), children, blobs, device, frames, int(rate), bin(inputs), bin(outputs),
      [n[-4:] for n in midi_in], [n[-5:] for n in midi_out], at == len(b))
)",
                               statePath),
            "0x2b9008ec 0 2 Virtual Device 256 48000 0b11 0b11 ['Keys'] ['Synth'] True\n");

  // The second run, on a new host that knows nothing of the first. Whatever is found set below
  // came out of the stored state.
  Instance& second = StartHost();
  EXPECT_EQ(Setting(second.GetSettings(), "Preset"), "Kit 4");
  EXPECT_EQ(std::wstring(Host().GetAudioDevice().GetData()), L"Virtual Device");
  EXPECT_EQ(Host().GetBufferSize(), 256u);
  EXPECT_EQ(Host().GetSampleRate(), 48000.0f);
  EXPECT_EQ(EnabledChannels(Host(), false), "11");
  EXPECT_EQ(EnabledChannels(Host(), true), "11");
  // The index is looked up again on the new host; the stored state refers to ports by name.
  EXPECT_TRUE(Host().MidiPortEnabled(false, PortIndex(Host(), false, keys)));
  EXPECT_TRUE(Host().MidiPortEnabled(true, PortIndex(Host(), true, synth)));
  EXPECT_TRUE(second.MidiPortEnabled(false, keys));
}

TEST_F(InstanceTest, ADamagedLastStateStartsEmptyAndIsKeptBesideTheSettings) {
  Open();
  Instance& first = StartHost();
  StoreText(first.GetSettings(), "Preset", "Kit 4");
  mDevices->Start();
  mDevices->Quit();
  const Bytes* state = FindSetting(global->GetSettings(), kInstanceState);
  ASSERT_NE(state, nullptr);
  const std::string whole = AsString(state->GetValue());
  // Cut inside the settings: they used to come back half-decoded, and the next quit overwrote the only copy.
  const std::string damaged = whole.substr(0, 12);
  // Puts the cut bytes under the name behind kInstanceState, so the next start reads them as its
  // last state.
  StoreText(global->GetSettings(), "InstanceState", damaged);

  Instance& second = StartHost();
  EXPECT_EQ(Setting(second.GetSettings(), "Preset"), "(absent)");
  // The file beside the settings must hold the bytes exactly as they were found, not what could be
  // decoded of them.
  EXPECT_EQ(KeptState(), damaged);
  EXPECT_TRUE(LoggedLine("last state does not decode"));
}

TEST_F(InstanceTest, ALastStateTheProductRefusesIsKeptAsideAndNotStoredOverUntilTheUserChangesSomething) {
  Open();
  Testing::TestInstance& first = StartHost(2, true);
  // A value the test product writes like any other but refuses when reading it back, so the first
  // run stores a well-formed state that can't be restored.
  first.held = "refused";
  StoreText(first.GetSettings(), "Preset", "Kit 4");
  mDevices->Start();
  mDevices->Quit();
  // Kept as text because the global setting may be replaced by later runs, and two checks below
  // compare with these bytes.
  const std::string stored = Setting(global->GetSettings(), "InstanceState");

  // The instance used to keep what the product had read of it, report
  // nothing, and store that at the next quit over the user's session.
  Testing::TestInstance& second = StartHost(2, true);
  EXPECT_EQ(second.held, "initial") << "the product back in the state it started from";
  EXPECT_EQ(Setting(second.GetSettings(), "Preset"), "(absent)");
  EXPECT_EQ(KeptState(), stored);
  EXPECT_TRUE(LoggedLine("last state does not decode, starting from the initial state; kept as"));
  // This run quits without a change by the user, so the stored state must still be the refused
  // one.
  mDevices->Start();
  mDevices->Quit();
  EXPECT_EQ(Setting(global->GetSettings(), "InstanceState"), stored) << "nothing of the user's to store";

  Testing::TestInstance& third = StartHost(2, true);
  // One changed setting is enough to make the quit store this session over the refused state.
  StoreText(third.GetSettings(), "Preset", "Kit 5");
  mDevices->Start();
  mDevices->Quit();
  Testing::TestInstance& fourth = StartHost(2, true);
  EXPECT_EQ(Setting(fourth.GetSettings(), "Preset"), "Kit 5") << "the user's session is stored";
  EXPECT_EQ(fourth.held, "initial");
}

TEST_F(InstanceTest, TheFirstRunOpensEveryMidiInputAndRemembersThem) {
  Open();
  StartHost();
  const WString keys = FindPort(Host(), false, L"Keys");
  const WString synth = FindPort(Host(), true, L"Synth");
  EXPECT_TRUE(Host().MidiPortEnabled(false, PortIndex(Host(), false, keys)));
  // With no stored choice, inputs are opened but outputs stay closed.
  EXPECT_FALSE(Host().MidiPortEnabled(true, PortIndex(Host(), true, synth)));
  mDevices->Start();
  mDevices->Quit();

  // A stored choice is the user's: an input closed in the last run stays closed.
  Instance& second = StartHost();
  EXPECT_TRUE(second.MidiPortEnabled(false, keys));
  // Closes the input for the next run. The third instance must follow this choice and not fall
  // back to opening inputs as on a first run.
  second.EnableMidiPort(false, keys, false);
  mDevices->Start();
  mDevices->Quit();
  Instance& third = StartHost();
  EXPECT_FALSE(third.MidiPortEnabled(false, keys));
  EXPECT_FALSE(Host().MidiPortEnabled(false, PortIndex(Host(), false, keys)));
}

TEST_F(InstanceTest, ARememberedInputOpensAgainWhenItIsPluggedBackIn) {
  Instance& instance = StartHost();
  const WString keys = FindPort(Host(), false, L"Keys");
  instance.EnableMidiPort(false, keys, true);
  ASSERT_TRUE(Host().MidiPortEnabled(false, PortIndex(Host(), false, keys)));

  mDevices->RemoveMidiPort(false, 0);
  // Removing the port is not enough; the host has to check its devices before its list and the
  // instance's change.
  mDevices->CheckDevices();
  EXPECT_TRUE(FindPort(Host(), false, L"Keys").Empty());
  EXPECT_EQ(instance.GetMidiPorts(false).Search(keys), (Sequence<WString, unsigned int>::kNotFound));
  EXPECT_TRUE(instance.MidiPortEnabled(false, keys)) << "the choice outlives the port";

  mDevices->AddMidiPort(false, CStringView("Keys"));
  mDevices->CheckDevices();
  // The choice is remembered by name, so the port must come back under the same one for the check
  // below to mean anything.
  ASSERT_EQ(FindPort(Host(), false, L"Keys"), keys);
  // Nothing enabled the port again after it came back; the remembered choice did.
  EXPECT_TRUE(Host().MidiPortEnabled(false, PortIndex(Host(), false, keys)));
}

TEST_F(InstanceTest, SwitchingTheDeviceKeepsTheChannelsOrEnablesTheFirstTwo) {
  Instance& instance = StartHost(4);
  // Without a device the host has no channels, so the text has no characters, not even a '0'.
  EXPECT_EQ(EnabledChannels(Host(), true), "") << "no device is chosen yet";
  instance.SetAudioDevice(StandaloneHost::GetVirtualDeviceName());
  EXPECT_EQ(EnabledChannels(Host(), false), "11");
  EXPECT_EQ(EnabledChannels(Host(), true), "1100");
  EXPECT_EQ(instance.GetChannelMask(true), 0b11u);

  // Starts from 0b0011. Switching channel 3 on gives 0b1011 and switching channel 0 off gives
  // 0b1010; channel 9 doesn't exist among the four outputs and changes nothing.
  instance.EnableAudioChannel(true, 3, true);
  instance.EnableAudioChannel(true, 0, false);
  instance.EnableAudioChannel(true, 9, true);
  EXPECT_EQ(instance.GetChannelMask(true), 0b1010u);
  // Choosing the device again rebuilds its channels; the choice carries over.
  instance.SetAudioDevice(StandaloneHost::GetVirtualDeviceName());
  // The mask 0b1010 written channel by channel. The default of the first two channels would read
  // "1100".
  EXPECT_EQ(EnabledChannels(Host(), true), "0101");
  // The setting exists but holds no bytes; had it not been written, the result would be
  // "(absent)".
  EXPECT_EQ(Setting(instance.GetSettings(), "DevicesChanged"), "");
}

TEST_F(InstanceTest, APlugInNeverReadsOrWritesTheLastState) {
  // Switches the application type for as long as this object lives, so it must come before the
  // instance is opened.
  const Testing::PlayedAs plugIn(System::kApplicationVST);
  Instance& instance = Open();
  // A recognisable text in the place of the last state. OnInit must not read it, and OnDeinit must
  // not replace it.
  StoreText(global->GetSettings(), "InstanceState", "a standalone's state");
  StoreText(instance.GetSettings(), "Preset", "Kit 4");
  instance.OnInit();
  EXPECT_EQ(Setting(instance.GetSettings(), "Preset"), "(absent)") << "OnInit starts from empty settings";
  StoreText(instance.GetSettings(), "Preset", "Kit 5");
  instance.OnDeinit();
  EXPECT_EQ(Setting(global->GetSettings(), "InstanceState"), "a standalone's state");
}

using ChunkTest = Testing::ShellTest;

TEST_F(ChunkTest, AChunkTheProductRefusesLeavesTheInstanceAsItWas) {
  Testing::TestInstance& instance = Open();
  instance.keepsState = true;
  StoreText(instance.GetSettings(), "Preset", "other");
  // The refused chunk is made by the instance itself, with a different Preset and the value its
  // product won't read. The chunk's settings are therefore valid, and only the product's part
  // fails.
  instance.held = "refused";
  Array<unsigned char> refused;
  instance.OnGetPluginChunk(refused);
  instance.held = "mine";
  StoreText(instance.GetSettings(), "Preset", "Kit 4");
  Array<unsigned char> before;
  instance.OnGetPluginChunk(before);

  // The product used to keep what it had read up to its failure, and the
  // settings the refused chunk's.
  instance.OnSetPluginChunk(refused);
  EXPECT_EQ(instance.held, "mine");
  EXPECT_EQ(Setting(instance.GetSettings(), "Preset"), "Kit 4");
  Array<unsigned char> after;
  instance.OnGetPluginChunk(after);
  // Comparing whole chunks covers everything the instance saves, beyond the two values checked
  // above.
  EXPECT_EQ(AsString(after), AsString(before));
  const std::vector<std::string> logged = Logged();
  EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
    return line.find("state chunk does not decode, ignored") != std::string::npos;
  }));

  // A chunk the product takes is applied as a whole.
  Testing::TestInstance& other = Open();
  // Must be set before the chunk arrives, so that the product's part in it is read.
  other.keepsState = true;
  other.OnSetPluginChunk(before);
  EXPECT_EQ(other.held, "mine");
  EXPECT_EQ(Setting(other.GetSettings(), "Preset"), "Kit 4");
}

TEST_F(ChunkTest, AChunkReadsBackIntoEqualSettings) {
  Instance& source = Open();
  StoreText(source.GetSettings(), "Preset", "Kit 4");
  // The length is given because the value begins with a zero byte, which would otherwise end the
  // string at once.
  StoreText(source.GetSettings(), "Volume", std::string("\x00\x01", 2));
  // Filled beforehand to show that the chunk is replaced and not appended to: the bytes checked
  // below must start with the header.
  Array<unsigned char> chunk{9, 9, 9};
  source.OnGetPluginChunk(chunk);
  const std::string bytes = AsString(chunk);
  // The header is three words of 4 bytes; the last one is the format, here 1. The explicit length
  // of 4 keeps the zero byte after "ORV".
  EXPECT_EQ(bytes.substr(0, 12), Little(7u) + std::string("ORV\0", 4) + Little(1u));

  Instance& target = Open();
  target.OnSetPluginChunk(chunk);
  EXPECT_EQ(Setting(target.GetSettings(), "Preset"), "Kit 4");
  EXPECT_EQ(Setting(target.GetSettings(), "Volume"), std::string("\x00\x01", 2));
  Array<unsigned char> again;
  target.OnGetPluginChunk(again);
  EXPECT_EQ(AsString(again), bytes);
}

TEST_F(ChunkTest, FormatZeroIsTheLegacyRegistryWhateverTheHeaderHolds) {
  Data::Dynamic old;
  StoreText(old, "Preset", "Old Kit");
  // "anything" has 8 bytes and so fills the first two header words; the zero after it lands in the
  // format word.
  Array<unsigned char> chunk(View(std::string("anything") + Little(0u)));
  // The encoder writes on from the end of the array, which puts the registry data right behind the
  // 12-byte header.
  Data::Encoder encoder(chunk);
  ExportLegacyRegistry(old, encoder, true);
  Instance& instance = Open();
  instance.OnSetPluginChunk(chunk);
  EXPECT_EQ(Setting(instance.GetSettings(), "Preset"), "Old Kit");
}

// Chunks from a host's project file may be anything; these used to be read
// past their end or to leave the settings half replaced.
TEST_F(ChunkTest, AChunkThatDoesNotDecodeChangesNothing) {
  std::string random;
  // A fixed seed and unsigned arithmetic that wraps give the same 64 bytes in every run, so a
  // failure can be repeated.
  for (unsigned int i = 0, x = 12345; i < 64; ++i, x = x * 1103515245u + 12345u) random += static_cast<char>(x >> 16);
  Data::Dynamic old;
  StoreText(old, "Preset", "Old Kit");
  Array<unsigned char> legacy;
  Data::Encoder encoder(legacy);
  ExportLegacyRegistry(old, encoder, true);
  // The header selects the legacy format, but the registry data lacks its last two bytes.
  const std::string cutLegacy = std::string(8, 'x') + Little(0u) + AsString(legacy).substr(0, legacy.GetSize() - 2);
  // The header is valid and the settings begin with their magic, 0x2b9008ec with the lowest byte
  // first, but the data ends one byte into the child count.
  const std::string cutSet = Little(7u) + std::string("ORV\0", 4) + Little(1u) + std::string("\xEC\x08\x90\x2B\x00", 5);
  // The 11 zero bytes are one short of the 12-byte header. The empty and the 5-byte chunk are too
  // short as well, while the random one is long enough to be looked at.
  const std::string cases[] = {"", std::string(5, 'x'), std::string(11, '\0'), random, cutLegacy, cutSet};

  Instance& instance = Open();
  StoreText(instance.GetSettings(), "Preset", "Kit 4");
  for (const std::string& chunk : cases) {
    // The log keeps growing over the loop, so its length is taken anew for every chunk.
    const unsigned int logged = static_cast<unsigned int>(Logged().size());
    instance.OnSetPluginChunk(View(chunk));
    EXPECT_EQ(Setting(instance.GetSettings(), "Preset"), "Kit 4") << chunk.size() << " bytes";
    // A count of 1 shows that no entry from the rejected chunk was added beside Preset.
    EXPECT_EQ(instance.GetSettings().GetSize(), 1u);
    EXPECT_GT(Logged().size(), logged) << "the refusal is logged";
  }
}

}  // namespace
}  // namespace ORV
