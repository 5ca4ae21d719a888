/*
 * Tests the part of a plug-in host that does not depend on a device: packed events, configuration,
 * the instance list, and the editor's opening and closing. A host with stubbed device methods
 * stands on the shared standalone base, and the recording client is attached to it where a test
 * needs one. Ownership is checked through retain counts, and the calls that reach the client
 * through the shared call log, which a test clears before the steps it looks at.
 */
#include "framework/system/AudioPlugin.h"

#include "framework/core/Library.h"
#include "framework/system/standalone/Standalone.h"
#include "framework/system/standalone/tests/RecordingClient.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace Vantor::System {
namespace {

using EventBuffer = AudioPlugin::EventBuffer;
using Strings = std::vector<std::string>;

/// A standalone host without devices.
class TestHost final : public Common::Standalone<AudioPlugin> {
 public:
  explicit TestHost(Object& library) : Standalone(library) {}

  // The device methods answer with nothing and ignore what they are given, so the behaviour under
  // test comes from the base class.
  Array<WString> GetMidiPorts(bool) override { return {}; }
  void EnableMidiPort(bool, unsigned int, bool) override {}
  bool MidiPortEnabled(bool, unsigned int) override { return false; }
  Array<WString> GetAudioDevices() override { return {}; }
  void SetAudioDevice(WStringView) override {}
  WString GetAudioDevice() override { return {}; }
  Array<unsigned int> GetBufferSizes() override { return {}; }
  void SetBufferSize(unsigned int) override {}
  unsigned int GetBufferSize() override { return 0; }
  Array<float> GetSampleRates() override { return {}; }
  void SetSampleRate(float) override {}
  float GetSampleRate() override { return 0; }
  Array<WString> GetAudioChannels(bool) override { return {}; }
  void EnableAudioChannel(bool, unsigned int, bool) override {}
  bool AudioChannelEnabled(bool, unsigned int) override { return false; }
};

class AudioPluginTest : public ::testing::Test {
 protected:
  Reference<TestHost, false> NewHost() { return new (Vantor::Heap{}) TestHost(*mCore); }

  /// A host with the hooks' client attached.
  Reference<TestHost, false> NewHostWithClient() {
    // Follows the order a real start needs: the hooks fill the configuration, OnCreate builds the
    // client for an existing host, and SetClient hands it over. The local reference ends with this
    // function, so from then on the host keeps the client alive.
    Reference<TestHost, false> host = NewHost();
    AudioPlugin::Configuration configuration;
    AudioPlugin::OnConfigure(configuration);
    Reference<AudioPlugin::Client> client(AudioPlugin::OnCreate(*host, configuration));
    host->SetClient(*client);
    return host;
  }

  Reference<Library, false> mCore{&Vantor::AquireLibrary()};
};

// The low 32 bits hold the kind in bit 0 (1 for a parameter), the offset from bit 1 and the index
// from bit 16; the high 32 bits hold the payload. Index 5 at offset 0 gives 5 * 65536 + 1 = 327681
// for a parameter.
TEST(AudioPluginEvent, WordsPackKindOffsetIndexAndPayload) {
  const std::uint64_t parameter = EventBuffer::MakeParameterEvent(0, 5, 0.5f);
  EXPECT_EQ(parameter & 0xFFFFFFFFu, 5u * 65536 + 1);
  EXPECT_EQ(parameter >> 32, std::bit_cast<std::uint32_t>(0.5f));
  EXPECT_TRUE(EventBuffer::IsParameter(parameter));
  EXPECT_EQ(EventBuffer::GetValue(parameter), 0.5f);

  const std::uint64_t note = EventBuffer::MakeMidiEvent(300, 7, 0x91, 0x3C, 0x64);
  EXPECT_FALSE(EventBuffer::IsParameter(note));
  EXPECT_EQ(EventBuffer::GetOffset(note), 300u);
  EXPECT_EQ(EventBuffer::GetIndex(note), 7u);
  // The status byte is the lowest one, so 0x91, 0x3C, 0x64 read back as 0x643C91.
  EXPECT_EQ(EventBuffer::GetMidiBytes(note), 0x643C91u);
  EXPECT_EQ(note & 0xFFFFFFFFu, 7u * 65536 + 300 * 2);
}

// Both values are too large for their fields. Shifted by one, 20000 becomes 0x9C40 and would set
// bit 15, so the offset stops at kMaxOffset. The 17th bit of 0x1FFFF would land in the lowest
// payload bit and turn status 0x90 into 0x91.
TEST(AudioPluginEvent, OffsetsAndIndicesOutOfRangeNeverSpillIntoOtherFields) {
  const std::uint64_t late = EventBuffer::MakeMidiEvent(20000, 0x1FFFF, 0x90);
  EXPECT_EQ(EventBuffer::GetOffset(late), EventBuffer::kMaxOffset);
  EXPECT_EQ(late & 0x8001u, 0u) << "bit 15 stays zero and the kind stays MIDI";
  EXPECT_EQ(EventBuffer::GetIndex(late), 0xFFFFu);
  EXPECT_EQ(EventBuffer::GetMidiBytes(late), 0x90u);
}

TEST(AudioPluginEvent, ADefaultBufferHoldsNoEventsAt120BeatsPerMinute) {
  const EventBuffer buffer;
  EXPECT_FALSE(buffer.playing);
  EXPECT_EQ(buffer.beatsPerSecond, 2.0);
  EXPECT_EQ(buffer.count, 0u);
}

TEST_F(AudioPluginTest, ConfigurationDefaultsAndHooksFillIt) {
  AudioPlugin::Configuration configuration;
  EXPECT_TRUE(configuration.hasEditor);
  EXPECT_TRUE(configuration.activateOnLaunch);
  EXPECT_FALSE(configuration.isInstrument);
  EXPECT_EQ(configuration.inputs, 2);
  EXPECT_EQ(configuration.outputs, 2);
  EXPECT_EQ(configuration.parameterCount, 0);
  EXPECT_TRUE(configuration.menu.Empty());

  Reference<TestHost, false> host = NewHost();
  AudioPlugin::OnConfigure(configuration);
  Reference<AudioPlugin::Client> client(AudioPlugin::OnCreate(*host, configuration));
  EXPECT_EQ(client->GetRetainCount(), 1u) << "the caller takes the first reference";
  // OnCreate may still change the configuration, so the layout is final only after it returns:
  // inputs drop from the default 2 to 0.
  EXPECT_EQ(configuration.outputs, 2);
  EXPECT_EQ(configuration.inputs, 0) << "OnCreate sets the layout of its client";
  ASSERT_EQ(configuration.menu.GetSize(), 1u);
  EXPECT_EQ(configuration.menu[0].Get<2>(), L',');
}

TEST_F(AudioPluginTest, DestroyingAConfigurationDestroysEachMenuActionOnce) {
  int live = 0;
  // Counts living copies, with every copy adding one and every destruction taking one away. Three
  // entries must leave exactly 3 once the temporaries are gone. At the end a leaked action would
  // leave more than 0, and one destroyed twice would go below it.
  struct Counted {
    explicit Counted(int& count) : live(&count) { ++*live; }
    Counted(const Counted& other) : live(other.live) { ++*live; }
    ~Counted() { --*live; }
    void operator()() const {}
    int* live;
  };
  {
    AudioPlugin::Configuration configuration;
    for (const wchar_t* title : {L"One", L"Two", L"Three"})
      configuration.menu.Append(
          AudioPlugin::Configuration::MenuEntry(WString(title), FnOfType<void()>(Counted(live)), L'x'));
    EXPECT_EQ(live, 3);
  }
  EXPECT_EQ(live, 0);
}

TEST_F(AudioPluginTest, HostsJoinTheInstanceListAndLeaveItWhenReleased) {
  Instance::InstanceList& list = Instance::GetList();
  // Other instances may already be listed, so positions and counts are taken relative to this
  // number.
  const unsigned int before = list.GetCount();
  Reference<TestHost, false> first = NewHost();
  Reference<TestHost, false> second = NewHost();
  ASSERT_EQ(list.GetCount(), before + 2);
  std::vector<Instance*> order;
  for (Instance& instance : list) order.push_back(&instance);
  EXPECT_EQ(order[before], first.Get()) << "walked from the oldest";
  EXPECT_EQ(order[before + 1], second.Get());
  EXPECT_EQ(first->GetRetainCount(), 1u) << "the list holds no reference";
  // Drops the last reference. Because the list holds none, this destroys the host, which must take
  // itself out of the list.
  first = nullptr;
  EXPECT_EQ(list.GetCount(), before + 1);
  order.clear();
  for (Instance& instance : list) order.push_back(&instance);
  EXPECT_EQ(order.back(), second.Get());
}

TEST_F(AudioPluginTest, AHostWithoutAClientHoldsTheNullClient) {
  Reference<TestHost, false> host = NewHost();
  // GetClient returns a reference, so a host without a client hands out a shared null object, and
  // OpenEditor can call it without a check.
  EXPECT_EQ(&host->GetClient(), Vantor::Detail::NullOf<AudioPlugin::Client>());
  host->OpenEditor();
  EXPECT_FALSE(host->HasEditor()) << "no client, no editor";
  EXPECT_EQ(&host->GetLibrary(), static_cast<Object*>(mCore.Get()));
}

TEST_F(AudioPluginTest, OpenEditorAsksOnceAndKeepsTheFirstWindow) {
  Reference<TestHost, false> host = NewHostWithClient();
  auto& client = static_cast<Testing::RecordingClient&>(host->GetClient());
  Reference<Window> window(new (Vantor::Heap{}) NullWindow());
  client.editor = window;
  Testing::CallLog().clear();
  host->OpenEditor();
  // The client gives up its own reference, leaving the test and the host as the two holders
  // counted below. The second OpenEditor must keep the window it has and not ask again.
  client.editor = nullptr;
  host->OpenEditor();
  EXPECT_EQ(Testing::CallLog(), Strings{"OnOpenEditor"});
  EXPECT_EQ(window->GetRetainCount(), 2u);
  host->CloseEditor();
  EXPECT_EQ(window->GetRetainCount(), 1u);
  host->CloseEditor();
  EXPECT_EQ(Testing::CallLog(), (Strings{"OnOpenEditor", "OnCloseEditor"})) << "closing twice tells the client once";
}

// The client has no editor set and answers with the null window, which the host does not count as
// open. OnOpenEditor is therefore logged without a matching OnCloseEditor.
TEST_F(AudioPluginTest, CloseEditorWithoutAnEditorDoesNotTellTheClient) {
  Reference<TestHost, false> host = NewHostWithClient();
  Testing::CallLog().clear();
  host->OpenEditor();
  host->CloseEditor();
  EXPECT_EQ(Testing::CallLog(), Strings{"OnOpenEditor"}) << "the client answered the null window";
  EXPECT_FALSE(host->HasEditor());
}

TEST(AudioPluginHost, PluginHostNameIsEmptyUntilSetAndCutToFit) {
  EXPECT_STREQ(kPluginHost, "");
  SetPluginHost("Some DAW");
  EXPECT_STREQ(kPluginHost, "Some DAW");
  // Longer than the buffer, so the name is cut to kPluginHostSize - 1 characters, which leaves
  // room for the terminating zero.
  const std::string longName(400, 'n');
  SetPluginHost(CStringView(longName.c_str()));
  EXPECT_EQ(std::strlen(kPluginHost), kPluginHostSize - 1);
  // The name is global to the program and is put back to empty, the state that the first check
  // above relies on.
  SetPluginHost("");
  EXPECT_STREQ(kPluginHost, "");
}

}  // namespace
}  // namespace Vantor::System
