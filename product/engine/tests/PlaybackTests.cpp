/*
 * Plays the slice engine through a small host network and judges the sound by peak levels and
 * voice counts. Tone loads a generated sine and cuts it, Render feeds MIDI to the network block by
 * block and returns the left channel, and Peak and ActiveVoices measure the outcome. Key 36 plays
 * the first slice and key 37 the second. Voices live on from one Render call to the next, and the
 * tests call Refresh between changing the engine and rendering.
 */
#include "product/engine/tests/EngineTesting.h"

#include "audio/network/ExtIn.h"
#include "audio/network/ExtOut.h"
#include "audio/network/Pin.h"
#include "audio/sampler/tests/VoiceTesting.h"
#include "framework/system/AudioPlugin.h"
#include "instrument/engine/ModuleOfType.h"
#include "instrument/engine/ProcessNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Kerf::Testing {
namespace {

using HostEvents = Vantor::System::AudioPlugin::EventBuffer;

// Whole blocks fall just short of a second: kRate / kBlock is 44100 / 128 = 344 blocks, or 44032
// frames.
constexpr unsigned int kBlock = 128;

// offset is the event's frame within its block. The low half of status is the channel, so 0x90 is
// a note-on and 0x80 a note-off on the first one.
std::uint64_t Midi(unsigned int offset, unsigned int status, unsigned int note, unsigned int velocity) {
  return HostEvents::MakeMidiEvent(offset, 0, static_cast<unsigned char>(status), static_cast<unsigned char>(note),
                                   static_cast<unsigned char>(velocity));
}

/// The engine in a host's network: MIDI from the host's input module into
/// the engine, its bus 0 into the host's output module.
class HostedEngine : public EngineTest {
 protected:
  HostedEngine() {
    in.SetIO(access, 2);
    out.SetIO(access, 2);
    in.GetEventPin(0).AddDestination(access, *engine.GetInputs().GetFirst());
    (*engine.GetOutputs().begin()).AddDestination(access, out.GetAudioPin(0));
    // Must equal the frame count Render passes to ProcessNetwork, hence the shared kBlock.
    network->SetVariable(Nodal::Core::kBufferSize, DSP::Integral32(static_cast<std::int32_t>(kBlock)));
    network->SetVariable(Sampler::Engine::kSampleRate, DSP::Integral32(static_cast<float>(kRate)));
  }

  /// A mono 2 s sine of 441 Hz at half scale, sliced at positions.
  void Tone(const std::vector<std::int32_t>& positions) {
    Vantor::Reference<DSP::Sample> tone(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"tone"), kRate, 1, 2 * kRate));
    for (unsigned int i = 0; i < tone->GetFrames(); ++i)
      tone->GetPlane(0)[i] = 0.5f * std::sin(2.0f * 3.14159265f * 441.0f * static_cast<float>(i) / kRate);
    engine.SetSample(*tone, false);
    // SetSample already leaves a slice at 0, so positions must begin with 0 and only the others
    // are added: {0, 22050, 33075} takes two calls.
    for (size_t i = 1; i < positions.size(); ++i) engine.AddSlice(positions[i], false);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(Starts(), positions);
    network->Refresh();
  }

  /// Renders blocks with the MIDI words of midi (by block number, none past its end): the left channel.
  std::vector<float> Render(unsigned int blocks, const std::vector<std::vector<std::uint64_t>>& midi) {
    std::vector<float> frames;
    const std::vector<std::uint64_t> none;
    std::vector<float> left(kBlock), right(kBlock);
    for (unsigned int b = 0; b < blocks; ++b) {
      // Both choices are const vectors, so this binds without a copy and the pointer set below
      // stays valid while the block is processed.
      const std::vector<std::uint64_t>& words = b < midi.size() ? midi[b] : none;
      HostEvents& incoming = in.GetHostEvents();
      incoming.events = words.data();
      incoming.count = static_cast<unsigned int>(words.size());
      out.GetOutputChannels()[0] = left.data();
      out.GetOutputChannels()[1] = right.data();
      out.SetHostEvents(outgoing);
      Plexa::Engine::ProcessNetwork(*network, kBlock);
      // The next block overwrites left, so its frames are copied out now.
      frames.insert(frames.end(), left.begin(), left.end());
    }
    return frames;
  }

  // The largest magnitude in [from, to), with to clamped to the frames there are. A range starting
  // past the end gives 0, which a check for silence would accept, so windows must lie inside the
  // rendering.
  static float Peak(const std::vector<float>& frames, std::size_t from, std::size_t to) {
    float peak = 0.0f;
    for (std::size_t i = from; i < std::min(to, frames.size()); ++i) peak = std::max(peak, std::fabs(frames[i]));
    return peak;
  }
  std::int32_t ActiveVoices() const { return engine.GetComponent().GetVoiceManager().GetNumActive(); }

  // Stays ahead of in and out: members are initialized in declaration order, and Hosted attaches
  // both modules through access.
  Nodal::Core::Access access{network->GetRoot()};
  Nodal::ExtIn& in = Hosted(new (Vantor::Heap{}) Plexa::Engine::Detail::ModuleOfType<Nodal::ExtIn>(*network));
  Nodal::ExtOut& out = Hosted(new (Vantor::Heap{}) Plexa::Engine::Detail::ModuleOfType<Nodal::ExtOut>(*network));
  HostEvents outgoing;

 private:
  template <class T>
  T& Hosted(T* module) {
    module->Attach(access);
    return *module;
  }
};

TEST_F(HostedEngine, AHeldKeyPlaysItsSliceThenTheTailThenSilence) {
  // Slice 1 is 0.25 s long; its 125 ms tail fades to nothing by 0.375 s.
  Tone({0, 22050, 33075});
  const std::vector<float> frames = Render(kRate / kBlock, {{Midi(0, 0x90, 37, 127)}});
  const auto at = [](double seconds) { return static_cast<std::size_t>(seconds * kRate); };
  EXPECT_GT(Peak(frames, at(0.05), at(0.24)), 0.2f) << "the slice sounds";
  // 20 ms holds almost nine periods of the 441 Hz tone, so the peak follows the fade and not the
  // phase of the wave.
  const float early = Peak(frames, at(0.26), at(0.28));
  const float late = Peak(frames, at(0.35), at(0.37));
  EXPECT_GT(early, late) << "the tail fades";
  EXPECT_GT(late, 0.0f) << "the tail still sounds near its end";
  EXPECT_LT(Peak(frames, at(0.4), at(0.99)), 1e-4f) << "silent after the tail, the key still held";
}

TEST_F(HostedEngine, AKeyWithoutASliceAndAReleasedKeyLeaveNoVoice) {
  Tone({0, 22050});
  std::vector<std::vector<std::uint64_t>> midi(40);
  // Two slices take keys 36 and 37, so 35 lies just below them and 60 well above.
  midi[0] = {Midi(0, 0x90, 35, 127), Midi(10, 0x90, 60, 127)};
  EXPECT_LT(Peak(Render(20, midi), 0, 20 * kBlock), 1e-6f);
  EXPECT_EQ(ActiveVoices(), 0);
  midi[0] = {Midi(0, 0x90, 36, 127)};
  // The release falls at frame 2 * 128 = 256, long before the slice ends at 22050.
  midi[2] = {Midi(0, 0x80, 36, 0)};
  // Without its amplitude envelope a released slice plays on through its
  // 0.5 s and its 125 ms tail; with it, the release fades the voice.
  std::vector<float> frames = Render(kRate / kBlock, midi);
  EXPECT_GT(Peak(frames, kRate / 4, kRate / 2), 0.2f) << "a release opens the slice to its end";
  EXPECT_LT(Peak(frames, kRate * 7 / 10, frames.size()), 1e-4f) << "then the voice ends";
  EXPECT_EQ(ActiveVoices(), 0);

  Sampler::Testing::FadeOnRelease(*Groups()[0]);
  network->Refresh();
  frames = Render(kRate / kBlock, midi);
  EXPECT_GT(Peak(frames, 0, 2 * kBlock), 0.2f);
  EXPECT_LT(Peak(frames, kRate / 10, frames.size()), 1e-4f) << "the release ends the voice";
  EXPECT_EQ(ActiveVoices(), 0);
}

TEST_F(HostedEngine, AChokeGroupCutsItsOtherSlices) {
  Tone({0, 22050, 44100});
  engine.EnablePoly(true);
  network->Refresh();
  const std::vector<std::vector<std::uint64_t>> midi = {{Midi(0, 0x90, 36, 127)}, {Midi(0, 0x90, 37, 127)}};
  // 40 blocks are 5120 frames, under a quarter of a 22050-frame slice, so neither voice can end by
  // itself before the count.
  Render(40, midi);
  EXPECT_EQ(ActiveVoices(), 2) << "without a choke group both sound";
  // Lets both voices run out before the groups change: a released slice needs at most 0.5 s plus
  // its 0.125 s tail.
  Render(kRate / kBlock, {{Midi(0, 0x80, 36, 0), Midi(0, 0x80, 37, 0)}});
  engine.SetChokeGroup(*Groups()[0], 3);
  engine.SetChokeGroup(*Groups()[1], 3);
  network->Refresh();
  // A single block reads only midi[0], so key 37 is not struck yet.
  Render(1, midi);
  EXPECT_EQ(ActiveVoices(), 1) << "slice 1 sounds";
  // Slice 1 has played 41 blocks, or 5248 frames, by the end of this call, so its own length
  // cannot explain the lower count.
  Render(40, {{}, {Midi(0, 0x90, 37, 127)}});
  EXPECT_EQ(ActiveVoices(), 1) << "slice 2 cut slice 1 (a choke fades within a few blocks)";
}

TEST_F(HostedEngine, ALoopWithoutATransientIsOneSliceOverTheWholeLoopThatPlaysIt) {
  // sox's own words, 32-bit integers, used to load as one silent frame, and
  // the loop became a slice of that frame that played nothing.
  const int seconds = 2;
  const struct {
    const char* what;
    const char* file;
    std::string command;
  } loops[] = {
      {"a steady tone", "steady.wav", std::string(kPython) +
                            " -c \"import numpy, soundfile; t = numpy.arange(2 * 44100) / 44100; "
                            "soundfile.write('steady.wav', 0.5 * numpy.sin(2 * numpy.pi * 441 * t), 44100, "
                            "subtype='PCM_16')\""},
      // The onset lies in the first 25 ms, where the loop's start stands for it.
      {"a tone after 10 ms of silence", "late.wav",
       std::string(kPython) + " -c \"import numpy, soundfile; t = numpy.arange(2 * 44100) / 44100; "
                              "x = 0.5 * numpy.sin(2 * numpy.pi * 441 * t); x[:441] = 0; "
                              "soundfile.write('late.wav', x, 44100, subtype='PCM_16')\""},
      {"a steady tone as sox writes it", "sox.wav", "sox -n -r 44100 -c 1 sox.wav synth 2 sine 441 vol 0.5"},
  };
  for (const auto& loop : loops) {
    SCOPED_TRACE(loop.what);
    int status = 0;
    Run("cd '" + Native("") + "' && " + loop.command, &status);
    ASSERT_EQ(status, 0);
    engine.SetSample(*Retrieve(loop.file), true);
    engine.Detect(0.75f);
    const Engine::SliceMap& map = engine.GetSlices();
    ASSERT_EQ(map.slices.GetSize(), 1u);
    EXPECT_EQ(map.frames, static_cast<unsigned int>(seconds * kRate));
    EXPECT_EQ(map.slices[0].value.start, 0);
    EXPECT_EQ(map.slices[0].value.length, seconds * kRate);
    network->Refresh();
    // 88200 / 128 gives 689 blocks, or 88192 frames, enough for the last window, which ends at 1.9
    // s.
    const std::vector<float> frames = Render(seconds * kRate / kBlock, {{Midi(0, 0x90, 36, 127)}});
    for (const double from : {0.1, 1.0, 1.8})
      EXPECT_GT(Peak(frames, static_cast<std::size_t>(from * kRate), static_cast<std::size_t>((from + 0.1) * kRate)),
                0.2f)
          << "sounds at " << from << " s";
    // Releases the key and lets the tail run out, so that the next loop starts without this voice.
    Render(kRate / kBlock, {{Midi(0, 0x80, 36, 0)}});
  }
}

TEST_F(HostedEngine, RenderingsNoMapPlaysAreDroppedAtTheNextRefresh) {
  // Every changed tail used to leave its rendering in the cache for good.
  Tone({0, 22050, 33075});
  const RenderCache& renderings = engine.GetPlayback().renderings;
  // Each length differs, so no pass can reuse an earlier tail. Keeping them all would leave 8 * 3
  // = 24 renderings for the three slices, while the limit below is three maps' worth.
  for (const float tail : {100.0f, 90.0f, 80.0f, 70.0f, 60.0f, 50.0f, 40.0f, 30.0f}) {
    for (Sampler::Group* group : Groups()) StoreValue(SettingsOf(*group), kTailLength, tail);
    engine.UpdateKeyMap();
    network->Refresh();
    Render(1, {});
  }
  // The current map's tails and those of the maps the refresh has not collected yet.
  EXPECT_LE(renderings.GetCount(), 9u);
}

}  // namespace
}  // namespace Kerf::Testing
