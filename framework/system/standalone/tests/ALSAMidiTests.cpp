/*
 * Exercises MIDI in three layers: decoding raw packets into 64-bit events, naming ports, and
 * carrying events through a host to its client. The host tests send packets to virtual sources on
 * a thread that is joined at once, then run a period by hand with RunCycle, so which block must
 * hold which event is fixed. Host ports are looked up by name, as their indices differ from the
 * source numbers of VirtualMidi. The last test uses a clocked host, because it measures whether a
 * call waits for the audio thread.
 */
#include "framework/system/standalone/linux/ALSA.h"

#include "framework/system/standalone/linux/AlsaSequencer.h"
#include "framework/system/standalone/linux/VirtualMidi.h"
#include "framework/system/standalone/tests/HostFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace Vantor::System::Linux {
namespace {

using EventBuffer = AudioPlugin::EventBuffer;
using Bytes = std::vector<unsigned char>;

// Collects the events in the order the decoder hands them to the callback, so a comparison with
// the result also checks their order.
std::vector<std::uint64_t> Decode(const Bytes& packet, std::uint16_t port) {
  std::vector<std::uint64_t> events;
  ALSA::DecodeMidiPacket({packet.data(), static_cast<unsigned int>(packet.size())}, port,
                         [&](std::uint64_t event) { events.push_back(event); });
  return events;
}

// Builds the expected event at offset 0. The first byte on the wire is the lowest of bytes:
// 0x643C90 stands for 90 3C 64.
std::uint64_t Midi(std::uint16_t port, std::uint32_t bytes) { return EventBuffer::MakeMidiEvent(0, port, bytes); }

TEST(ALSAMidiPacket, ChannelMessagesSplitByTheFirstStatusAndOthersDropThePacket) {
  struct Case {
    Bytes packet;
    std::vector<std::uint32_t> messages;
  };
  // C0 makes messages of two bytes, so C0 05 90 3C splits into C0 05 and 90 3C, although a note-on
  // has three. A remainder shorter than the length is dropped: 90 3C 64 40 gives one message, 90
  // 3C none.
  const Case cases[] = {
      {{0x90, 0x3C, 0x64, 0x90, 0x3E, 0x64}, {0x643C90, 0x643E90}},
      {{0x90, 0x3C, 0x64, 0x40}, {0x643C90}},
      // The length comes from the first status alone.
      {{0xC0, 0x05, 0x90, 0x3C}, {0x05C0, 0x3C90}},
      {{0xE0, 0x00, 0x40}, {0x4000E0}},
      {{0x90, 0x3C}, {}},
      {{0xF8}, {0xF8}},
      {{0xFC, 0x00}, {0xFC}},
      {{0xF0, 0x7E, 0x7F, 0xF7}, {}},
      {{0xFE}, {}},
      {{0xFF}, {}},
      {{0xF2, 0x00, 0x00}, {}},
      {{0x3C, 0x64}, {}},
      {{}, {}},
  };
  for (const Case& test : cases) {
    std::vector<std::uint64_t> expected;
    // Port 3 rather than 0, so that a decoder which loses the port fails the comparison.
    for (std::uint32_t message : test.messages) expected.push_back(Midi(3, message));
    EXPECT_EQ(Decode(test.packet, 3), expected) << "packet of " << test.packet.size() << " bytes";
  }
  const std::uint64_t event = Decode({0x90, 0x3C, 0x64}, 7)[0];
  // The mask keeps the lower half only. It equals 7 × 65536 exactly, so the three MIDI bytes must
  // sit in the upper 32 bits.
  EXPECT_EQ(event & 0xFFFFFFFFu, 7u * 65536) << "kind MIDI, offset 0, the port in bits 16 to 31";
}

// The number in a name is the index passed in, counted from 0, and it stands in for an empty model
// only. The separating space stays when the name is empty, as in "Pads ".
TEST(ALSAMidiPortName, ModelAndNameOrThePortNumberWithATrailingSpace) {
  Reference<VirtualMidi, false> midi(new (Vantor::Heap{}) VirtualMidi());
  const std::string longModel(200, 'm');
  midi->Add(false, "Keys", "Port A");
  midi->Add(false, "Pads", "");
  midi->Add(false, "", "");
  midi->Add(false, "", "Solo");
  // The literal is split because a hex escape takes every hex digit after it: written in one
  // piece, the b and e of "ber" would join \x9C. C3 9C is UTF-8 for U+00DC, so this also checks
  // the conversion to wide characters.
  midi->Add(false,
            CStringView("\xC3\x9C"
                        "ber"),
            "");
  midi->Add(false, CStringView(longModel.c_str()), "x");
  const wchar_t* expected[] = {L"Keys Port A", L"Pads ", L"Port 2 ", L"Port 3 Solo", L"\u00DCber "};
  for (unsigned int i = 0; i < 5; ++i) {
    const WString name = ALSA::GetMidiPortName(*midi, midi->GetEndpoint(false, i), i);
    EXPECT_TRUE(name == WStringView(expected[i])) << i;
  }
  const WString cut = ALSA::GetMidiPortName(*midi, midi->GetEndpoint(false, 5), 5);
  // The model is cut to kMaxMidiString characters; the space and the x make up the other 2.
  EXPECT_EQ(cut.GetSize(), ALSA::kMaxMidiString + 2);
}

TEST(ALSASequencer, WithoutASequencerListsNothingAndOpensNothing) {
  if (access("/dev/snd/seq", F_OK) == 0) GTEST_SKIP() << "this machine has a sequencer";
  Reference<AlsaSequencer, false> sequencer(new (Vantor::Heap{}) AlsaSequencer());
  EXPECT_FALSE(sequencer->IsOpen());
  EXPECT_EQ(sequencer->GetCount(false), 0u);
  EXPECT_EQ(sequencer->GetCount(true), 0u);
  EXPECT_EQ(sequencer->GetEndpoint(false, 0), 0u);
  // Open needs some reader to refer to. Its body is empty since no port opens and no packet can
  // arrive.
  struct : MidiReader {
    void OnMidiPacket(std::uint16_t, ArrayViewOfType<const unsigned char>) noexcept override {}
  } reader;
  EXPECT_EQ(sequencer->Open(false, 0x8000, 0, reader), 0u);
  // No port was opened, so 1 names nothing; Close has to return without harm.
  sequencer->Close(1);
}

class ALSAMidi : public HostTest {
 protected:
  /// An unclocked host with the virtual sources "Keys A" and "Pads B", both open.
  void SetUp() override {
    HostTest::SetUp();
    BuildUnclocked();
    // Both sources exist before the start, whose clock call is tick 0 of the check for changed
    // ports. Ports added later are listed only after further ticks, as in OutputPortsOpenAndClose.
    mHost->GetVirtualMidi().Add(false, "Keys", "A");
    mHost->GetVirtualMidi().Add(false, "Pads", "B");
    StartVirtual();
    mKeys = FindPort(L"Keys A");
    mPads = FindPort(L"Pads B");
    mHost->EnableMidiPort(false, mKeys, true);
    mHost->EnableMidiPort(false, mPads, true);
  }

  /// Feeds virtual source index from a thread of its own, like a MIDI driver.
  void Send(unsigned int source, const std::vector<Bytes>& packets) {
    // Joined before returning, so every packet has been handed over when the next RunCycle starts
    // and no test has to wait. source counts the virtual inputs, not the host's ports.
    std::thread driver([&] {
      for (const Bytes& packet : packets)
        mHost->GetVirtualMidi().Send(source, {packet.data(), static_cast<unsigned int>(packet.size())});
    });
    driver.join();
  }

  /// The events the client got in block.
  std::vector<std::uint64_t> EventsOf(unsigned int block) {
    // Blocks count from 0 and only periods that really ran count, so the first successful RunCycle
    // is block 0.
    std::vector<std::uint64_t> events;
    for (unsigned int i = 0; i < mClient->eventCount.load(); ++i)
      if (mClient->events[i].block == block) events.push_back(mClient->events[i].event);
    return events;
  }

  unsigned int mKeys = 0;
  unsigned int mPads = 0;
};

TEST_F(ALSAMidi, ABlockCarriesTheEventsOfEveryOpenPortWithItsIndex) {
  ASSERT_TRUE(Device().RunCycle());
  EXPECT_TRUE(EventsOf(0).empty()) << "a block without events gets a count of 0";
  Send(0, {{0x90, 0x3C, 0x64, 0x90, 0x3E, 0x64}});
  Send(1, {{0xC0, 0x05}, {0xF8}});
  ASSERT_TRUE(Device().RunCycle());
  const std::uint16_t keys = static_cast<std::uint16_t>(mKeys), pads = static_cast<std::uint16_t>(mPads);
  EXPECT_EQ(EventsOf(1), (std::vector<std::uint64_t>{Midi(keys, 0x643C90), Midi(keys, 0x643E90), Midi(pads, 0x05C0),
                                                     Midi(pads, 0xF8)}));
  for (std::uint64_t event : EventsOf(1)) EXPECT_EQ(EventBuffer::GetOffset(event), 0u);
  ASSERT_TRUE(Device().RunCycle());
  EXPECT_TRUE(EventsOf(2).empty()) << "each event comes once";
}

TEST_F(ALSAMidi, AFloodOfEventsInOneBlockDropsTheExcessButKeepsNoteOffs) {
  // The write count used to wrap at 128: a flood delivered only the events
  // after the last wrap and lost the rest, note-offs included.
  std::vector<Bytes> notes;
  // The modulo keeps the note number within the 7 bits of a MIDI data byte.
  for (unsigned int i = 0; i < 200; ++i) notes.push_back({0x90, static_cast<unsigned char>(i % 128), 0x64});
  std::vector<Bytes> releases;
  for (unsigned int i = 0; i < 10; ++i) releases.push_back({0x80, static_cast<unsigned char>(i), 0x00});
  Send(0, notes);
  Send(0, releases);
  ASSERT_TRUE(Device().RunCycle());
  const std::vector<std::uint64_t> events = EventsOf(0);
  const unsigned int kept = EventBanks::kBankSize - EventBanks::kReleaseReserve;
  // Note-ons may fill the bank only up to the reserve; the ten note-offs then go into the reserve.
  // Fatal on a mismatch, since the loops below index by these sizes.
  ASSERT_EQ(events.size(), kept + 10);
  // The shift binds before the or: note 5 gives 0x640590. i is used without the modulo of the
  // sending loop, so the comparison holds only while kept is at most 128.
  for (unsigned int i = 0; i < kept; ++i)
    ASSERT_EQ(events[i], Midi(static_cast<std::uint16_t>(mKeys), 0x640090 | i << 8));
  for (unsigned int i = 0; i < 10; ++i) EXPECT_EQ(EventBuffer::GetMidiBytes(events[kept + i]), 0x80u | i << 8);
  EXPECT_EQ(mHost->GetDroppedEventCount(), 200 - kept);
  ASSERT_TRUE(Device().RunCycle());
  EXPECT_TRUE(EventsOf(1).empty());
}

TEST_F(ALSAMidi, EventsWrittenWhilePausedComeWithTheFirstBlockAfter) {
  VirtualPcm& device = Device();
  mHost->Pause();
  Send(1, {{0x90, 0x40, 0x7F}});
  EXPECT_FALSE(device.RunCycle()) << "a stopped device runs no block";
  mHost->Resume();
  ASSERT_TRUE(device.RunCycle());
  // The refused RunCycle counted no block, so the event sent during the pause arrives in block 0.
  EXPECT_EQ(EventsOf(0), (std::vector<std::uint64_t>{Midi(static_cast<std::uint16_t>(mPads), 0x7F4090)}));
}

TEST_F(ALSAMidi, AClosedPortHearsNothing) {
  mHost->EnableMidiPort(false, mPads, false);
  EXPECT_FALSE(mHost->MidiPortEnabled(false, mPads));
  EXPECT_TRUE(mHost->MidiPortEnabled(false, mKeys));
  // Calls VirtualMidi directly for its result: false says that nobody has source 1 open.
  EXPECT_FALSE(mHost->GetVirtualMidi().Send(1, {}));
  EXPECT_FALSE(mHost->MidiPortEnabled(false, 1000));
  ASSERT_TRUE(Device().RunCycle());
  EXPECT_TRUE(EventsOf(0).empty());
}

/// Counts device-change notifications and whether the host was paused in them.
struct ChangeProbe {
  ALSA* host;
  int calls = 0;
  int paused = 0;
};

void OnDevicesChanged(void* user) {
  auto& probe = *static_cast<ChangeProbe*>(user);
  ++probe.calls;
  // Adds 1 for a call that finds the host paused, so paused equals calls when all of them did.
  probe.paused += probe.host->IsPaused();
}

TEST_F(ALSAMidi, EveryThirtySecondTickRebuildsChangedPortsAndReopensThemByName) {
  ChangeProbe probe{mHost.Get()};
  Reference<Common::Callback, false> listener(CreateListener(kNotifyDevicesChanged, &probe, OnDevicesChanged));
  mHost->GetVirtualMidi().Add(true, "Synth", "Out");
  // Removing source 0 moves "Pads B" from source 1 to source 0, which is why the Send further down
  // uses 0.
  mHost->GetVirtualMidi().Remove(false, 0);
  // Starts at 1, so it runs one tick fewer than kClockPeriod and the single call after it
  // completes the period.
  for (unsigned int tick = 1; tick < ALSA::kClockPeriod; ++tick) mApp->OnTimer();
  EXPECT_EQ(probe.calls, 0) << "the start's clock call was tick 0; the next look comes 32 ticks later";
  mApp->OnTimer();
  EXPECT_EQ(probe.calls, 1);
  EXPECT_EQ(probe.paused, 1) << "listeners re-apply their choices while the host is paused";
  const Array<WString> inputs = mHost->GetMidiPorts(false);
  // mPads was the last input's index, thus the old count less one. With no other inputs it was 1
  // of 2 ports, and 1 port is left.
  ASSERT_EQ(inputs.GetSize(), mPads);
  const unsigned int pads = FindPort(L"Pads B");
  EXPECT_TRUE(mHost->MidiPortEnabled(false, pads)) << "the port still there is reopened by name";
  EXPECT_TRUE(mHost->GetMidiPorts(true).GetLast() == WStringView(L"Synth Out"));
  EXPECT_FALSE(mHost->MidiPortEnabled(true, mHost->GetMidiPorts(true).GetSize() - 1));
  Send(0, {{0x90, 0x41, 0x10}});
  ASSERT_TRUE(Device().RunCycle());
  EXPECT_EQ(EventsOf(0), (std::vector<std::uint64_t>{Midi(static_cast<std::uint16_t>(pads), 0x104190)}));

  for (unsigned int tick = 0; tick < ALSA::kClockPeriod; ++tick) mApp->OnTimer();
  EXPECT_EQ(probe.calls, 1) << "unchanged counts rebuild nothing";
}

TEST_F(ALSAMidi, OutputPortsOpenAndClose) {
  mHost->GetVirtualMidi().Add(true, "Synth", "Out");
  // A full period of ticks contains one check for changed ports wherever the counter stands, so
  // the new output is listed afterwards.
  for (unsigned int tick = 0; tick < ALSA::kClockPeriod; ++tick) mHost->OnClock();
  const unsigned int synth = mHost->GetMidiPorts(true).GetSize() - 1;
  mHost->EnableMidiPort(true, synth, true);
  EXPECT_TRUE(mHost->MidiPortEnabled(true, synth));
  mHost->EnableMidiPort(true, synth, true);
  EXPECT_TRUE(mHost->MidiPortEnabled(true, synth)) << "enabling an open port reopens it";
  mHost->EnableMidiPort(true, synth, false);
  EXPECT_FALSE(mHost->MidiPortEnabled(true, synth));
}

using ALSAMidiClocked = HostTest;

TEST_F(ALSAMidiClocked, EnablingAPortPastTheLastDoesNotPause) {
  ALSA& host = Build();
  host.GetVirtualMidi().Add(false, "Keys", "A");
  Client& client = StartVirtual();
  ASSERT_TRUE(WaitForBlocks(1));
  // A pause would wait for the stalled block; a call that does not pause returns at once.
  auto timeEnable = [&](unsigned int index) {
    client.stallMilliseconds.store(300);
    while (client.stallMilliseconds.load() != 0) std::this_thread::yield();
    const auto started = std::chrono::steady_clock::now();
    host.EnableMidiPort(false, index, true);
    return std::chrono::steady_clock::now() - started;
  };
  const unsigned int count = host.GetMidiPorts(false).GetSize();
  // 150 ms is half the stall, which leaves room on both sides: a call that does not pause takes
  // next to nothing, one that does waits for most of the 300 ms.
  EXPECT_LT(timeEnable(count), std::chrono::milliseconds(150));
  EXPECT_FALSE(host.MidiPortEnabled(false, count));
  EXPECT_GE(timeEnable(count - 1), std::chrono::milliseconds(150));
  EXPECT_TRUE(host.MidiPortEnabled(false, count - 1));
}

}  // namespace
}  // namespace Vantor::System::Linux
