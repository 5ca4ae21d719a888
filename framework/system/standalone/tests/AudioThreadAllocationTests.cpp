/*
 * Plays blocks through a running host while AudioThreadCounter watches, and expects zero heap
 * calls, standard allocator calls and mutex locks. One test sends live notes through virtual MIDI,
 * on the virtual device and on "null"; the other plays a note list supplied by a MIDI file reader.
 * Both keep the same order: make and stop the counter, build the host, let two blocks pass, count
 * over 200 more, stop counting, then stop the host.
 */
#include "framework/system/standalone/tests/HostFixture.h"
#include "framework/system/standalone/MidiFile.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>

namespace Vantor::System::Linux {
namespace {

using Vantor::Testing::AudioThreadCounter;

void ExpectNothingCounted(const AudioThreadCounter& counter) {
  EXPECT_EQ(counter.GetHeapCalls(), 0u) << "C heap calls on the audio thread";
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u) << "standard allocator calls on the audio thread";
  EXPECT_EQ(counter.GetMutexLocks(), 0u) << "mutex locks on the audio thread";
}

class AudioThreadAllocations : public HostTest, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(AudioThreadAllocations, ProcessingBlocksNeitherAllocatesNorFrees) {
  const wchar_t* device = GetParam();
  // The virtual device needs no look-up. For another name, a throwaway host lists the devices and
  // is dropped before the host under test is built.
  if (std::wcscmp(device, ALSA::kVirtualDeviceName) != 0) {
    bool listed = false;
    for (const WString& name : Build().GetAudioDevices()) listed |= name == WStringView(device);
    mHost = nullptr;
    if (!listed) GTEST_SKIP() << "ALSA does not list this device";
  }
  // Made before the host, so the host builds its buffers on the counting
  // standard allocator; the first blocks are not counted.
  AudioThreadCounter counter(false);
  counter.Stop();
  ALSA& host = Build(Layout(2, 8, true));
  host.GetVirtualMidi().Add(false, "Keys", "");
  Client& client = Attach();
  // OnProcess calls this first in each block, so it runs on the audio thread itself; set before
  // Start, it is in place from block 0.
  client.onBlock.store(AudioThreadCounter::CountThisThread);
  client.onInit = [&] {
    host.SetAudioDevice(device);
    host.SetBufferSize(64);
    for (unsigned int channel = 0; channel < host.GetAudioChannels(true).GetSize(); ++channel)
      host.EnableAudioChannel(true, channel, true);
    host.EnableAudioChannel(false, 0, true);
  };
  Start();
  host.EnableMidiPort(false, FindPort(L"Keys "), true);
  ASSERT_TRUE(WaitForBlocks(2));

  counter.Start();
  const unsigned int start = client.blocks.load();
  const unsigned char notes[] = {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00};
  for (unsigned int i = 0; i < 100; ++i) host.GetVirtualMidi().Send(0, {notes, 6});
  ASSERT_TRUE(WaitForBlocks(start + 200));
  counter.Stop();
  host.OnStop();

  // Zero counts would also come from a run in which no MIDI arrived, so the client must have
  // received events.
  EXPECT_GT(client.eventCount.load(), 0u);
  ExpectNothingCounted(counter);
}

/// A note-on and note-off every 2 ms for 2 s.
Array<MidiFileMessage> ReadNotes(CStringView) {
  Array<MidiFileMessage> messages;
  // Even i is a note-on and odd i a note-off, with the status in the low byte: message 3 is
  // 0x00003C80 at 0.006 s.
  for (unsigned int i = 0; i < 1000; ++i) messages.Append({i * 0.002, i % 2 ? 0x00003C80u : 0x00643C90u});
  return messages;
}

TEST_F(HostTest, PlayingAMidiFileNeitherAllocatesNorLocks) {
  const MidiFileReader previous = GetMidiFileReader();
  RegisterMidiFileReader(&ReadNotes);
  // The variable and the reader are in place just while Build runs, so the host has to pick up
  // both during construction.
  setenv("KERF_MIDI_FILE", "notes.mid", 1);
  AudioThreadCounter counter(false);
  counter.Stop();
  ALSA& host = Build(Layout(0, 2, true));
  unsetenv("KERF_MIDI_FILE");
  RegisterMidiFileReader(previous);
  Client& client = Attach();
  client.onBlock.store(AudioThreadCounter::CountThisThread);
  client.onInit = [&] {
    host.SetAudioDevice(ALSA::kVirtualDeviceName);
    host.SetBufferSize(64);
    host.EnableAudioChannel(true, 0, true);
  };
  Start();
  ASSERT_TRUE(WaitForBlocks(2));
  counter.Start();
  const unsigned int start = client.blocks.load();
  ASSERT_TRUE(WaitForBlocks(start + 200));
  counter.Stop();
  host.OnStop();

  EXPECT_GT(client.eventCount.load(), 0u);
  ExpectNothingCounted(counter);
}

INSTANTIATE_TEST_SUITE_P(Devices, AudioThreadAllocations, ::testing::Values(ALSA::kVirtualDeviceName, L"null"));

}  // namespace
}  // namespace Vantor::System::Linux
