#include "audio/sampler/tests/VoiceTesting.h"

#include "audio/dsp/WavWriter.h"
#include "audio/network/ExtIn.h"
#include "audio/network/ExtOut.h"
#include "audio/network/Pin.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/system/AudioPlugin.h"
#include "instrument/engine/ModuleOfType.h"
#include "instrument/engine/ProcessNetwork.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace Sampler::Testing {
namespace {

using HostEvents = Vantor::System::AudioPlugin::EventBuffer;

constexpr unsigned int kBlock = 128;
constexpr unsigned int kRate = 44100;

/// A host's network: its input module feeding the sampler's events, the
/// sampler's bus 0 feeding its output module.
class HostedSampler : public VoiceTest {
 protected:
  HostedSampler() {
    in.SetIO(access, 2);
    out.SetIO(access, 2);
    in.GetEventPin(0).AddDestination(access, *player.GetInputs().GetFirst());
    (*player.GetOutputs().begin()).AddDestination(access, out.GetAudioPin(0));
    network->SetVariable(Nodal::Core::kBufferSize, DSP::Integral32(static_cast<std::int32_t>(kBlock)));
    network->SetVariable(Engine::kSampleRate, DSP::Integral32(static_cast<float>(kRate)));
    network->Refresh();
  }

  /// One block with these host MIDI words, into left and right.
  void Block(const std::vector<std::uint64_t>& words) noexcept {
    HostEvents& incoming = in.GetHostEvents();
    incoming.events = words.data();
    incoming.count = static_cast<unsigned int>(words.size());
    out.GetOutputChannels()[0] = left.data();
    out.GetOutputChannels()[1] = right.data();
    out.SetHostEvents(outgoing);
    Plexa::Engine::ProcessNetwork(*network, kBlock);
  }

  /// Runs blocks, the MIDI words of each block from midi (by block number,
  /// repeated), without keeping what they render.
  void Play(unsigned int blocks, const std::vector<std::vector<std::uint64_t>>& midi) noexcept {
    for (unsigned int b = 0; b < blocks; ++b) Block(midi[b % midi.size()]);
  }

  /// Renders blocks, the MIDI words of each block from midi (by block
  /// number, none past its end), into interleaved stereo frames.
  std::vector<float> Render(unsigned int blocks, const std::vector<std::vector<std::uint64_t>>& midi) {
    std::vector<float> frames;
    const std::vector<std::uint64_t> none;
    for (unsigned int b = 0; b < blocks; ++b) {
      Block(b < midi.size() ? midi[b] : none);
      for (unsigned int i = 0; i < kBlock; ++i) {
        frames.push_back(left[i]);
        frames.push_back(right[i]);
      }
    }
    return frames;
  }

  /// Writes frames as a 16-bit stereo WAV.
  void Write(const std::string& name, std::vector<float> frames) {
    Vantor::Reference<Vantor::File::Detail::RIFF_Writer> writer = DSP::CreateWavWriter(Path(name), 2, kRate, 16);
    {
      Vantor::Reference<Vantor::File::Detail::RIFF_Writer::Chunk> data = DSP::CreateWavDataWriter(*writer);
      DSP::GetWavWriteSamplesFn(16, true)(*data, 1.0f, {frames.data(), static_cast<unsigned int>(frames.size())});
    }
    ASSERT_TRUE(writer->Finish());
  }

  /// One figure of sox's stat of the left channel over seconds from start
  /// of a file: its line ("RMS     amplitude:") parsed. (Over both channels
  /// sox's rough frequency is that of the interleaved samples.)
  double Stat(const std::string& name, double start, double seconds, const std::string& line) {
    int status = 0;
    const std::string report = Run("sox " + Native(name) + " -n remix 1 trim " + std::to_string(start) + " " +
                                       std::to_string(seconds) + " stat 2>&1",
                                   &status);
    EXPECT_EQ(status, 0) << report;
    const std::size_t at = report.find(line);
    if (at == std::string::npos) {
      ADD_FAILURE() << line << " not in " << report;
      return -1.0;
    }
    std::istringstream value(report.substr(at + line.size()));
    double figure = -1.0;
    value >> figure;
    return figure;
  }

  Nodal::Core::Access access{network->GetRoot()};
  Nodal::ExtIn& in = Hosted(new (Vantor::Heap{}) Plexa::Engine::Detail::ModuleOfType<Nodal::ExtIn>(*network));
  Nodal::ExtOut& out = Hosted(new (Vantor::Heap{}) Plexa::Engine::Detail::ModuleOfType<Nodal::ExtOut>(*network));
  HostEvents outgoing;
  std::vector<float> left = std::vector<float>(kBlock);
  std::vector<float> right = std::vector<float>(kBlock);

 private:
  template <class T>
  T& Hosted(T* module) {
    module->Attach(access);
    return *module;
  }
};

std::uint64_t Midi(unsigned int offset, unsigned int status, unsigned int note, unsigned int velocity) {
  return HostEvents::MakeMidiEvent(offset, 0, static_cast<unsigned char>(status), static_cast<unsigned char>(note),
                                   static_cast<unsigned char>(velocity));
}

TEST_F(HostedSampler, AHeldNoteSoundsItsSampleFromTheHostInputToTheHostOutputAndStopsOnRelease) {
  int status = 0;
  const std::string made = Run("sox -n -r 44100 -b 16 " + Native("tone.wav") + " synth 2 sine 440 2>&1", &status);
  ASSERT_EQ(status, 0) << made;
  new (Vantor::Heap{}) Zone(Player(), *Retrieve("tone.wav"));
  FadeOnRelease(*Player().GetGroups().begin());  // a note-off fades only an enabled envelope
  network->Refresh();

  // Note 60 from frame 0 for one second: the release lands in block 344 at 68.
  std::vector<std::vector<std::uint64_t>> midi(kRate / kBlock + 1);
  midi[0] = {Midi(0, 0x90, 60, 100)};
  midi[kRate / kBlock] = {Midi(kRate % kBlock, 0x80, 60, 0)};
  const std::vector<float> frames = Render(kRate * 5 / 2 / kBlock, midi);
  Write("out.wav", frames);

  EXPECT_GT(Stat("out.wav", 0.1, 0.8, "RMS     amplitude:"), 0.3) << "the tone's RMS is 0.5";
  EXPECT_NEAR(Stat("out.wav", 0.1, 0.8, "Rough   frequency:"), 440.0, 10.0);
  EXPECT_LT(Stat("out.wav", 1.1, 1.0, "Maximum amplitude:"), 1e-4) << "silent after the release";
  EXPECT_EQ(Voices().GetNumActive(), 0) << "the released voice was freed";
}

TEST_F(HostedSampler, TenThousandBlocksOfVoicesStartingStealingAndReleasingNeitherAllocateNorLock) {
  AddZone("short.wav", 1, 4410);
  AddZone("stereo.wav", 2, 44100);
  for (int i = 0; i < 15; ++i) Group::Create(player);
  Player().SetPolyphony(30);
  network->Refresh();
  // Every note starts a voice in each of the 16 groups: the 32 lanes of the
  // pool are stolen in every block, and notes end two blocks later.
  // Two rounds of the 48 keys, so the pattern repeats whole.
  std::vector<std::vector<std::uint64_t>> midi(96);
  for (unsigned int b = 0; b < midi.size(); ++b) {
    const unsigned int note = 36 + b % 48;
    midi[b] = {Midi(b % 100, 0x90, note, 100), Midi(110, 0xB0, 64, b % 32 < 16 ? 0 : 127),
               Midi(120, 0x80, 36 + (b + 46) % 48, 0)};
  }
  Play(200, midi);

  Vantor::Testing::AudioThreadCounter counter;
  Play(10000, midi);
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_GE(Voices().GetSerial(), 16u * 10000u) << "the blocks started 16 voices each";
  EXPECT_GT(Voices().GetNumActive(), 0);
}

}  // namespace
}  // namespace Sampler::Testing
