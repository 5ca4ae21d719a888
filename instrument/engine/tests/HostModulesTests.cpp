/*
 * Feeds MIDI words and audio into a host input module and compares what a host output module hands
 * back. HostChain wires the two together: Write points them at the test's own memory,
 * ProcessNetwork runs one block, and the results are read from outgoing and outputs. The modules
 * get pointers, so that memory must stay in place until the block has run. The last test repeats
 * these steps on a thread of its own and counts heap, framework and mutex calls.
 */
#include "instrument/engine/ModuleOfType.h"
#include "instrument/engine/ProcessNetwork.h"

#include "audio/dsp/tests/SampleTesting.h"
#include "audio/network/tests/HostTesting.h"
#include "framework/system/linux/App.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>
#include <vector>

namespace Plexa::Engine {
namespace {

using Nodal::Testing::HostEvents;
using Nodal::Testing::Midi;

/// A host's view of one network: host input feeding host output, events
/// and the first stereo pair, run block by block as the plug-in instance
/// runs it.
class HostChain {
 public:
  HostChain() {
    in.SetIO(host.access, 2);
    out.SetIO(host.access, 2);
    in.GetEventPin(0).AddDestination(host.access, out.GetEventPin());
    in.GetAudioPin(0).AddDestination(host.access, out.GetAudioPin(0));
    host.network->Refresh();
  }

  /// One block on the calling thread: host input, the per-block call, host
  /// output; returns the host events of the block.
  std::vector<std::uint64_t> Block(const std::vector<std::uint64_t>& midi, unsigned int frames = 128) {
    Write(midi);
    ProcessNetwork(*host.network, frames);
    // Copies the words into a vector of their own, since the next block reuses outgoing.
    return {outgoing.events, outgoing.events + outgoing.count};
  }

  /// What the owner writes into the host modules before a block (audio thread).
  void Write(const std::vector<std::uint64_t>& midi) noexcept {
    HostEvents& incoming = in.GetHostEvents();
    incoming.events = midi.data();
    incoming.count = static_cast<unsigned int>(midi.size());
    for (unsigned int channel = 0; channel < 2; ++channel) {
      in.GetInputChannels()[channel] = inputs[channel].data();
      out.GetOutputChannels()[channel] = outputs[channel].data();
    }
    out.SetHostEvents(outgoing);
  }

  // Declared first because the initialisers of in and out below use host, and members are built in
  // declaration order.
  Nodal::Testing::HostNetwork host;
  Nodal::ExtIn& in = host.Attach(new (Vantor::Heap{}) Detail::ModuleOfType<Nodal::ExtIn>(*host.network));
  Nodal::ExtOut& out = host.Attach(new (Vantor::Heap{}) Detail::ModuleOfType<Nodal::ExtOut>(*host.network));
  // Twice the default block of 128 frames, so a 256-frame block stays inside the buffers and a
  // write past frame 128 can be seen.
  std::vector<float> inputs[2] = {std::vector<float>(256), std::vector<float>(256)};
  std::vector<float> outputs[2] = {std::vector<float>(256), std::vector<float>(256)};
  HostEvents outgoing;
};

class HostModulesTest : public ::testing::Test {
 protected:
  HostChain chain;
};

// The message packs into 32 bits: status in the low byte, then note, velocity and the fixed 3 on
// top, so 0x90, 60, 127 gives 0x037F3C90. Nothing is masked, so each argument has to fit its byte.
std::uint64_t NoteWord(unsigned int offset, unsigned int status, unsigned int note, unsigned int velocity) {
  return HostEvents::MakeMidiEvent(offset, 0, status | note << 8 | velocity << 16 | 3u << 24);
}

TEST_F(HostModulesTest, TheWrapperCompletesTheHostModulesWithoutAFileExtension) {
  EXPECT_EQ(chain.in.OnGetFileExtension().GetSize(), 0u);
  EXPECT_EQ(chain.out.OnGetFileExtension().GetSize(), 0u);
  EXPECT_EQ(chain.in.OnGetClassID().GetValue(), 0x0D235FADu);
  EXPECT_EQ(chain.out.OnGetClassID().GetValue(), 0xB18F702Eu);
  EXPECT_EQ(Nodal::RetrieveModule<Nodal::ExtIn>(*chain.host.network), &chain.in);
  EXPECT_EQ(Nodal::RetrieveModule<Nodal::ExtOut>(*chain.host.network), &chain.out);
}

TEST_F(HostModulesTest, TheBlockCallHoldsTheProcessorOnlyForTheBlock) {
  const Nodal::Core::Network::Processor& processor = chain.host.network->GetProcessors().GetCurrent();
  const unsigned int retains = processor.GetRetainCount();
  EXPECT_EQ(chain.Block({Midi(10, 0x90, 60, 127)}).size(), 1u);
  EXPECT_EQ(processor.GetRetainCount(), retains);
}

TEST_F(HostModulesTest, ANoteOnLeavesUnchangedWithTopByteThree) {
  EXPECT_EQ(chain.Block({Midi(10, 0x90, 60, 127)}), (std::vector<std::uint64_t>{NoteWord(10, 0x90, 60, 127)}));
  // The release velocity is not carried through: 64 goes in and 0 comes out, while offset and note
  // stay.
  EXPECT_EQ(chain.Block({Midi(3, 0x80, 60, 64)}), (std::vector<std::uint64_t>{NoteWord(3, 0x80, 60, 0)}));
}

TEST_F(HostModulesTest, EveryVelocityRoundTrips) {
  // Truncating v × 127 used to give 9, 13, 18, 26, 36, 52, 72 and 104 back one lower.
  for (unsigned int velocity = 1; velocity <= 127; ++velocity) {
    // The note is released within the same block, before the next velocity is tried. The loop
    // starts at 1 because a MIDI note on with velocity 0 means note off.
    EXPECT_EQ(chain.Block({Midi(0, 0x90, 64, velocity), Midi(1, 0x80, 64, 0)}),
              (std::vector<std::uint64_t>{NoteWord(0, 0x90, 64, velocity), NoteWord(1, 0x80, 64, 0)}))
        << velocity;
  }
}

TEST_F(HostModulesTest, ABlockOfAHundredEventsGivesTheFirst64AndCountsTheRest) {
  std::vector<std::uint64_t> midi;
  for (unsigned int i = 0; i < 100; ++i) midi.push_back(Midi(i, 0xB0, 1 + i, 64));
  const std::vector<std::uint64_t> words = chain.Block(midi);
  ASSERT_EQ(words.size(), 64u);
  // The 64th event has i = 63, hence offset 63 and controller 64; the 36 after it are the dropped
  // ones.
  EXPECT_EQ(words.back(), HostEvents::MakeMidiEvent(63, 0, 0xB0, 64, 64));
  EXPECT_EQ(chain.out.GetDroppedEvents(), 36u);
}

TEST_F(HostModulesTest, AudioPassesThroughUpToTheStreamsFrames) {
  // Starting at 1 keeps the input samples apart from the outputs' initial zeros, and the opposite
  // sign on the right would reveal swapped channels.
  for (unsigned int i = 0; i < 256; ++i) {
    chain.inputs[0][i] = static_cast<float>(i + 1);
    chain.inputs[1][i] = -static_cast<float>(i + 1);
  }
  chain.Block({});
  EXPECT_TRUE(std::equal(chain.inputs[0].begin(), chain.inputs[0].begin() + 128, chain.outputs[0].begin()));
  EXPECT_TRUE(std::equal(chain.inputs[1].begin(), chain.inputs[1].begin() + 128, chain.outputs[1].begin()));

  // A block longer than the streams (128 frames) is the owner's to split;
  // both modules used to copy it whole, past the streams' ends.
  std::fill(chain.outputs[0].begin(), chain.outputs[0].end(), 5.0f);
  chain.Block({}, 256);
  // Frame 127 holds 127 + 1 = 128, the last sample copied. The frames behind it keep the 5 filled
  // in above, which no input there equals (129 to 256).
  EXPECT_EQ(chain.outputs[0][127], 128.0f);
  EXPECT_TRUE(std::all_of(chain.outputs[0].begin() + 128, chain.outputs[0].end(), [](float sample) { return sample == 5.0f; }));
}

/// python3-mido's pitch-wheel bytes for every pitch, -8192 to 8191.
class PitchWheelTest : public DSP::Testing::SampleTest {
 protected:
  HostChain chain;
};

TEST_F(PitchWheelTest, EveryBendRoundTripsAsMidoEncodesIt) {
  int status = 0;
  // Standard error is merged into the output, so a failed import shows its message in the
  // assertion below.
  const std::string table = Run(std::string(kPython) +
                                    " -c 'import mido\n"
                                    "for p in range(-8192, 8192):\n"
                                    "    m = mido.Message(\"pitchwheel\", pitch=p).bytes()\n"
                                    "    print(p, m[1], m[2])' 2>&1",
                                &status);
  ASSERT_EQ(status, 0) << table << " (python3-mido is installed by scripts/setup)";
  std::istringstream lines(table);
  struct Bend {
    int pitch;
    unsigned int first, second;
  };
  std::vector<Bend> bends;
  // Extraction stops at the first thing that is not a number, so a short or garbled table fails
  // the count below.
  for (Bend bend; lines >> bend.pitch >> bend.first >> bend.second;) bends.push_back(bend);
  ASSERT_EQ(bends.size(), 16384u);

  // The output passes on at most 64 events a block, so the bends go in 64 at a time: 16384 / 64 =
  // 256 full blocks, and i never runs past the end.
  for (std::size_t at = 0; at < bends.size(); at += 64) {
    std::vector<std::uint64_t> midi, expected;
    std::vector<float> values;
    for (std::size_t i = at; i < at + 64; ++i) {
      midi.push_back(Midi(0, 0xE0, bends[i].first, bends[i].second));
      expected.push_back(HostEvents::MakeMidiEvent(0, 0, 0xE0, bends[i].first, bends[i].second));
      // Dividing by a power of two is exact in float here, so the values can be compared for
      // equality: -8192 gives -1, 0 gives 0 and 8191 just under 1.
      values.push_back(static_cast<float>(bends[i].pitch) / 8192.0f);
    }
    EXPECT_EQ(chain.Block(midi), expected) << bends[at].pitch;
    std::vector<float> seen;
    for (const Nodal::Testing::Seen& event : Nodal::Testing::Collect(chain.in.GetEventPin(0).GetStream()))
      seen.push_back(event.value);
    EXPECT_EQ(seen, values) << bends[at].pitch;
  }
}

TEST(HostModulesRealTime, TenThousandBlocksWithMidiNeitherAllocateNorLock) {
  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
  app.Retain();
  {
    // The inner scope destroys the chain and the listener before the app is released.
    HostChain chain;
    Vantor::Signal<unsigned int> elsewhere;
    Nodal::ExtIn::MidiListener listener(elsewhere, [](unsigned int) {});
    // Every feature of the block routine: the clock, the MIDI ring, a filtered pin.
    chain.in.AttachMidiListener(listener);
    chain.in.AddEventPin();
    chain.in.SetEventPinFilter(1, false, 0, true, 0);
    chain.in.Play(true);
    chain.host.network->Refresh();

    std::vector<std::vector<std::uint64_t>> blocks(128);
    for (unsigned int i = 0; i < blocks.size(); ++i) {
      const unsigned int note = 36 + i % 48;
      blocks[i] = {Midi(0, 0x90, note, 100), Midi(10, 0xB0, 1, i % 128), Midi(20, 0xE0, i % 128, 64),
                   Midi(30, 0xD0, 50), Midi(40, 0xA0, note, 20), Midi(100, 0x80, note, 0)};
    }
    unsigned int events = 0;
    Vantor::Testing::AudioThreadCounter counter(false);
    counter.Stop();
    std::thread audio([&] {
      Vantor::Testing::AudioThreadCounter::CountThisThread();
      chain.Block(blocks[0]);  // the first block may size what it needs
      counter.Start();
      for (unsigned int block = 0; block < 10000; ++block) {
        // Write and ProcessNetwork are called directly because Block returns a new vector, whose
        // allocation would be counted.
        chain.Write(blocks[block % blocks.size()]);
        ProcessNetwork(*chain.host.network, 128);
        events += chain.outgoing.count;
      }
      counter.Stop();
    });
    // After the join the main thread can read events without a race.
    audio.join();
    // Note on, two controllers, channel pressure and note off; pressure on a note does not leave.
    EXPECT_EQ(events, 10000u * 5);
    EXPECT_EQ(counter.GetHeapCalls(), 0u);
    EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
    EXPECT_EQ(counter.GetMutexLocks(), 0u);
  }
  app.Release();
}

}  // namespace
}  // namespace Plexa::Engine
