/*
 * Drives the audition module between a stereo host input and the host output and checks the
 * rendered frames against computed levels. A test starts or stops a preview, then renders blocks,
 * each of which first refreshes the network and then runs it over the rig's own buffers, where the
 * results are read back. A preview that has run out no longer plays, but the module returns to
 * idle only at the next clock tick. The samples are built in memory, with distinct channels or
 * frame values that show in the output which player and which frame is heard.
 */
#include "instrument/engine/Audition.h"

#include "framework/testing/AudioThreadCounter.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/engine/tests/HostedEngine.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Plexa::Engine {
namespace {

// Also the length of the rig's vectors, so it is the largest block a test may ask for.
constexpr unsigned int kBufferSize = 4096;
/// Debian's python3, where python3-numpy lives (a python3 earlier on the path may lack it).
constexpr const char* kPython = "/usr/bin/python3";

/// A sample made in memory: channel c, frame i holds value(c, i).
template <class Value>
Vantor::Reference<DSP::Sample> MakeSample(float rate, unsigned int channels, unsigned int frames, Value value) {
  Vantor::Reference<DSP::Sample> sample(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"test"), rate, channels, frames));
  for (unsigned int c = 0; c < channels; ++c)
    for (unsigned int i = 0; i < frames; ++i) sample->GetPlane(c)[i] = value(c, i);
  return sample;
}

/// The host input's first stereo pair through the audition module to the
/// host output, as the plug-in instance wires them.
struct AuditionRig : Testing::HostedNetwork {
  // The body runs after the members are initialised, so the audition module is already attached
  // when its pins are wired.
  AuditionRig() {
    network->SetVariable(Nodal::Core::kBufferSize, DSP::Integral32(static_cast<std::int32_t>(kBufferSize)));
    in.GetAudioPin(0).AddDestination(access, audition.GetInput());
    audition.GetOutput().AddDestination(access, out.GetAudioPin(0));
    network->Refresh();
  }

  /// One block after the pending update; the instrument plays input on both sides.
  void Block(unsigned int frames, float input = 0.0f) {
    // Without the refresh a Start, Stop or SetVariable made since the last block might not be in
    // effect yet.
    network->Refresh();
    // Only the first frames entries are filled, without a bounds check, so frames must stay within
    // kBufferSize. The outputs are not cleared: entries past the end of a block still hold older
    // audio.
    std::fill_n(inputs[0].begin(), frames, input);
    std::fill_n(inputs[1].begin(), frames, input);
    Write();
    ProcessNetwork(*network, frames);
  }
  // Hands over pointers to the rig's vectors rather than copies. The vectors are never resized, so
  // the pointers stay valid, and the counted audio thread can call this without touching the heap.
  void Write() noexcept {
    for (unsigned int c = 0; c < 2; ++c) {
      in.GetInputChannels()[c] = inputs[c].data();
      out.GetOutputChannels()[c] = outputs[c].data();
    }
  }

  Audition& audition = Attach(new (Vantor::Heap{}) Detail::ModuleOfType<Audition>(*network));
  std::vector<float> inputs[2] = {std::vector<float>(kBufferSize), std::vector<float>(kBufferSize)};
  std::vector<float> outputs[2] = {std::vector<float>(kBufferSize), std::vector<float>(kBufferSize)};
};

// Some tests drop the rig and build it anew, so the accessors go through rig at each call; a
// reference kept across a rebuild would dangle.
class AuditionTest : public Testing::ShellRigTest<AuditionRig> {
 protected:
  Audition& Module() { return rig->audition; }
  const std::vector<float>& Left() const { return rig->outputs[0]; }
  const std::vector<float>& Right() const { return rig->outputs[1]; }
  /// Blocks until the current preview has stopped sounding; the frames that took.
  unsigned int RunUntilSilent(unsigned int block = 256) {
    unsigned int frames = 0;
    // The limit of 100 seconds at 44100 Hz turns a preview that never ends into a failed
    // expectation instead of a hang. The count grows by whole blocks, so only a block of 1 gives
    // the exact frame.
    while (Module().Playing() && frames < 100 * 44100) {
      rig->Block(block);
      frames += block;
    }
    return frames;
  }

  // The level of a full-scale sample at the default volume, about 0.885.
  const float amplitude = Audition::Amplitude(Audition::kDefaultVolume);
  // One sample sounds on the left only and the other on the right only, so two overlapping players
  // can be told apart by side. 20000 frames outlast both the 3307 frames to 5 % and the roughly
  // 7624 frames to silence.
  Vantor::Reference<DSP::Sample> left = MakeSample(44100, 2, 20000, [](unsigned int c, unsigned int) { return c == 0 ? 1.0f : 0.0f; });
  Vantor::Reference<DSP::Sample> right = MakeSample(44100, 2, 20000, [](unsigned int c, unsigned int) { return c == 1 ? 1.0f : 0.0f; });
  Vantor::Reference<DSP::Sample> silent = MakeSample(44100, 2, 20000, [](unsigned int, unsigned int) { return 0.0f; });
};

TEST_F(AuditionTest, IdleTheOutputIsTheInputWithoutAnyWork) {
  EXPECT_TRUE(Module().IsIdle());
  EXPECT_FALSE(Module().Playing());
  EXPECT_EQ(Module().GetProgress(), 1.0f);
  // With no block function there is nothing to call in a block, yet the 0.25 fed in below must
  // still reach both outputs.
  EXPECT_EQ(Module().GetBlockFunction(), nullptr);
  rig->Block(128, 0.25f);
  EXPECT_EQ(Left()[0], 0.25f);
  EXPECT_EQ(Right()[127], 0.25f);
  EXPECT_EQ(Module().OnGetClassID().GetValue(), 0x97B97082u);
  EXPECT_EQ(Module().GetVolume(), 0.70805f);
}

TEST_F(AuditionTest, ASecondStartFadesTheFirstToFivePercentIn3307FramesAndPlaysAtOnce) {
  // The largest count stands for the whole sample, because a range is cut down to what the sample
  // holds.
  ASSERT_TRUE(Module().Start(*left, false, {0, 0xFFFFFFFFu}));
  rig->Block(64);
  EXPECT_EQ(Left()[0], amplitude) << "full from the first frame";
  ASSERT_TRUE(Module().Start(*right, false, {0, 0xFFFFFFFFu}));
  // One block of 4096 frames holds the whole stretch down to 5 %, so an index into the output is
  // also the frame number of the fade.
  rig->Block(kBufferSize);
  EXPECT_EQ(Right()[0], amplitude);
  // 0.05^(1/N), N = 44100 × 0.075 − 1 = 3306.5: the 3307th frame is the first at or below 5 %.
  EXPECT_NEAR(AuditionPlayer::ReleaseMultiplier(44100.0f), std::pow(0.05, 1.0 / 3306.5), 1e-6);
  // Index 3305 is the 3306th frame: 0.05^(3306/3306.5) is about 0.05002, still above the limit.
  // One frame later it is about 0.04998.
  EXPECT_GT(Left()[3305], 0.05f * amplitude);
  EXPECT_LE(Left()[3306], 0.05f * amplitude);
  EXPECT_TRUE(Module().Playing());
}

TEST_F(AuditionTest, AThirdStartCutsTheFirstOffAtOnce) {
  Module().Start(*left, false, {0, 0xFFFFFFFFu});
  rig->Block(64);
  Module().Start(*right, false, {0, 0xFFFFFFFFu});
  rig->Block(64);
  // After 64 frames of release the level is 0.05^(64/3306.5), about 0.94, so the first player is
  // clearly audible just before it is cut.
  ASSERT_GT(Left()[63], 0.9f * amplitude);
  // The third sample is silent, so what remains on the left could only come from the first player
  // and what remains on the right only from the second.
  Module().Start(*silent, false, {0, 0xFFFFFFFFu});
  rig->Block(64);
  EXPECT_EQ(Left()[0], 0.0f) << "the first player is gone";
  EXPECT_GT(Right()[0], 0.9f * amplitude) << "the second one fades";
  EXPECT_LT(Right()[63], Right()[0]);
}

TEST_F(AuditionTest, StopFadesOutAndTheClockRestoresTheWiring) {
  Module().Start(*left, false, {0, 0xFFFFFFFFu});
  rig->Block(256);
  Module().Stop();
  // Blocks of one frame make the count exact; the fade is expected to take about 7624 of them.
  const unsigned int frames = RunUntilSilent(1);
  // 0.001 at 173 ms: log(0.001) / log(multiplier) frames.
  const double expected = std::log(0.001) / std::log(AuditionPlayer::ReleaseMultiplier(44100.0f));
  EXPECT_NEAR(frames, expected, 2.0);
  EXPECT_LE(Left()[0], 0.001f * amplitude);
  // Running out of sound is not enough to become idle; the tick below does that.
  EXPECT_FALSE(Module().IsIdle());
  Tick();
  EXPECT_TRUE(Module().IsIdle());
  rig->Block(128, 0.25f);
  EXPECT_EQ(Left()[5], 0.25f);
  EXPECT_EQ(Module().GetBlockFunction(), nullptr);
}

TEST_F(AuditionTest, SoloMutesTheInstrumentUntilTheModuleIsIdleAgain) {
  // The preview itself is silent, so anything but zero in the output would be the instrument's
  // 0.25 leaking through.
  Module().Start(*silent, true, {0, 100});
  rig->Block(64, 0.25f);
  EXPECT_EQ(Left()[0], 0.0f);
  EXPECT_EQ(Right()[63], 0.0f);
  // The range of 100 frames ends 36 frames into this second block.
  rig->Block(64, 0.25f);
  EXPECT_FALSE(Module().Playing());
  Tick();
  rig->Block(64, 0.25f);
  EXPECT_EQ(Left()[0], 0.25f);

  Module().Start(*left, false, {0, 100});
  rig->Block(64, 0.25f);
  // Without solo the preview is added to the input. The sample is zero on its right channel, which
  // therefore carries the input alone.
  EXPECT_EQ(Left()[10], 0.25f + amplitude) << "mixed";
  EXPECT_EQ(Right()[10], 0.25f);
}

TEST_F(AuditionTest, AMonoSampleAtHalfTheRateFollowsNumpysLinearInterpolationOnBothSides) {
  // Rounding the position used to pick the frame after it at every odd half
  // step and extrapolate backwards from there (a fraction of -0.5).
  constexpr unsigned int kFrames = 1000;
  const auto sample = MakeSample(22050, 1, kFrames, [](unsigned int, unsigned int i) {
    return static_cast<float>(std::sin(i * 0.37) * 0.8);
  });
  std::ostringstream values;
  // Nine significant digits are enough to carry a float through decimal text unchanged.
  values.precision(9);
  for (unsigned int i = 0; i < kFrames; ++i) values << sample->GetPlane(0)[i] << ' ';
  // After the last frame the plane's padding reads 0.
  const std::string printed = ORV::Testing::RunTool(
      std::string(kPython) +
      " -c 'import sys, numpy\n"
      "x = numpy.array([float(v) for v in sys.argv[1:]] + [0.0], dtype=numpy.float64)\n"
      "for v in numpy.interp(numpy.arange(2 * (len(x) - 1)) * 0.5, numpy.arange(len(x)), x): print(repr(float(v)))' " +
      values.str());
  std::istringstream lines(printed);
  std::vector<double> expected;
  for (double v; lines >> v;) expected.push_back(v);
  // Checked before the loop below indexes expected: if the tool printed an error instead of
  // numbers, the list is too short.
  ASSERT_EQ(expected.size(), 2 * kFrames) << "python3-numpy is installed by scripts/setup";

  ASSERT_TRUE(Module().Start(*sample, false, {0, 0xFFFFFFFFu}));
  // At half the rate each source frame lasts two output frames, so 1000 frames give 2000; the
  // extra ten show the silence after the end.
  rig->Block(2 * kFrames + 10);
  for (unsigned int i = 0; i < 2 * kFrames; ++i) {
    ASSERT_NEAR(Left()[i], expected[i] * amplitude, 1e-6) << i;
    ASSERT_EQ(Left()[i], Right()[i]) << i;
  }
  EXPECT_EQ(Left()[2 * kFrames], 0.0f) << "the range is over";
  EXPECT_FALSE(Module().Playing());
  EXPECT_NEAR(Module().GetProgress(), 1.0f, 1e-6);
}

TEST_F(AuditionTest, APreviewLongerThanAFloatCountsStillEnds) {
  // A float position stuck at 2^24 frames (6 min 20 s): this preview used to play forever.
  constexpr unsigned int kFrames = (1u << 24) + 1000;
  const auto sample = MakeSample(44100, 1, kFrames, [](unsigned int, unsigned int i) { return i >= kFrames - 1000 ? 0.5f : 0.0f; });
  ASSERT_TRUE(Module().Start(*sample, false, {0, 0xFFFFFFFFu}));
  unsigned int blocks = 0;
  float last = 0.0f;
  // Twice the blocks needed is the limit, so a preview that never ends fails the count below.
  while (Module().Playing() && blocks < 2 * kFrames / kBufferSize) {
    rig->Block(kBufferSize);
    // The 4097th and last block starts at frame 2^24, exactly where the audible thousand begins,
    // so its first frame is 0.5 times the amplitude.
    if (Left()[0] != 0.0f) last = Left()[0];
    ++blocks;
  }
  EXPECT_EQ(blocks, (kFrames + kBufferSize - 1) / kBufferSize);
  EXPECT_EQ(last, 0.5f * amplitude) << "the last thousand frames sounded";
  EXPECT_NEAR(Module().GetProgress(), 1.0f, 1e-6);
}

TEST_F(AuditionTest, ARangeIsMovedInsideTheSample) {
  // Each frame holds its own index, so an output value names the source frame that was played.
  const auto ramp = MakeSample(44100, 2, 100, [](unsigned int, unsigned int i) { return static_cast<float>(i); });
  struct Case {
    std::uint32_t first, count;
    unsigned int playedFirst, played;
  };
  // The count is first brought into 1 to 100, then the start is moved down until the range fits:
  // 200+5 becomes 95+5, and 90+20 becomes 80+20. The last pair would overflow 32 bits if first and
  // count were simply added.
  for (const Case& c : {Case{0, 0xFFFFFFFFu, 0, 100}, Case{10, 0, 10, 1}, Case{200, 5, 95, 5}, Case{90, 20, 80, 20},
                        Case{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 100}}) {
    ASSERT_TRUE(Module().Start(*ramp, true, {c.first, c.count}));
    // 128 frames outlast the longest range of 100, so no preview is still sounding when the next
    // case starts.
    rig->Block(128);
    for (unsigned int i = 0; i < c.played; ++i)
      ASSERT_EQ(Left()[i], static_cast<float>(c.playedFirst + i) * amplitude) << c.first << "+" << c.count << " @" << i;
    EXPECT_EQ(Left()[c.played], 0.0f) << c.first << "+" << c.count;
  }
}

TEST_F(AuditionTest, OnlySamplesWithAForwardRateStart) {
  Module().Start(*left, false, {0, 0xFFFFFFFFu});
  rig->Block(64);
  // The address serves as an identity: a refused start must leave the same process data in place.
  const Vantor::Object* data = &Module().GetProcessData();
  for (const float rate : {1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, -44100.0f,
                           std::numeric_limits<float>::infinity()}) {
    const auto sample = MakeSample(rate, 1, 100, [](unsigned int, unsigned int) { return 0.0f; });
    EXPECT_FALSE(Module().Start(*sample, false, {0, 100})) << rate;
  }
  EXPECT_EQ(&Module().GetProcessData(), data) << "the running preview goes on";
  rig->Block(64);
  // Still at full level, so the refused starts did not send the running preview into its release
  // either.
  EXPECT_EQ(Left()[0], amplitude);
}

TEST_F(AuditionTest, TheVolumeCurveAndTheLastVolumeCarryOver) {
  EXPECT_EQ(Audition::Amplitude(0.0f), 0.0f);
  EXPECT_NEAR(Audition::Amplitude(0.70805f), 0.885f, 0.001f);
  EXPECT_NEAR(Audition::Amplitude(1.0f), 1.996f, 0.001f);
  Module().SetVolume(0.0f);
  Module().Start(*left, false, {0, 0xFFFFFFFFu});
  rig->Block(64);
  EXPECT_EQ(Left()[10], 0.0f);
  Module().SetVolume(0.5f);
  // The new module is expected to take up the last volume set, not the default.
  rig.reset();
  rig.emplace();
  EXPECT_EQ(Module().GetVolume(), 0.5f);
  // The rig goes before everything is closed and comes back only after reopening, so 0.5 has to
  // come from what was stored.
  rig.reset();
  CloseAll();
  Open();
  rig.emplace();
  EXPECT_EQ(Module().GetVolume(), 0.5f) << "through the stored settings";
}

TEST_F(AuditionTest, TenThousandBlocksOfTwoPlayersNeitherAllocateNorLock) {
  // 2^22 frames are far more than the 1,280,000 that 10000 blocks of 128 consume, so the second
  // player cannot run out during the count.
  const auto loop = MakeSample(44100, 2, 1u << 22, [](unsigned int c, unsigned int i) { return c == 0 ? 0.5f : (i % 2) * 0.25f; });
  Module().Start(*loop, false, {0, 0xFFFFFFFFu});
  rig->Block(128);
  Module().Start(*loop, false, {1000, 0xFFFFFFFFu});
  // Block refreshes the network here, on the test thread; the counted thread only writes pointers
  // and processes.
  rig->Block(128);
  Vantor::Testing::AudioThreadCounter counter(false);
  counter.Stop();
  std::thread audio([&] {
    // The thread registers itself before counting starts, so neither its creation nor the
    // registration is part of the result.
    Vantor::Testing::AudioThreadCounter::CountThisThread();
    counter.Start();
    for (unsigned int block = 0; block < 10000; ++block) {
      rig->Write();
      ProcessNetwork(*rig->network, 128);
    }
    counter.Stop();
  });
  audio.join();
  // Shows that a preview was being rendered to the last block and that the zeros below are not
  // those of an idle module.
  EXPECT_TRUE(Module().Playing());
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

}  // namespace
}  // namespace Plexa::Engine
