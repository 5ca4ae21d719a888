/*
 * Renders mono audio through bound players and checks the samples, the return value and the
 * player's internal state. Most tests analyse a mixture, make a player, seek, render and then
 * inspect lanes, countdown, step counter or frame cache directly. The sound tests instead play a
 * sox sine to its end and have an external script measure frequency, level and distortion. A seek
 * comes before the first render because it runs the pre-roll steps that fill the lanes. The last
 * test counts heap calls and locks while two players render and seek.
 */
#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/FftPlayer.h"
#include "audio/timestretch/Player.h"
#include "audio/timestretch/tests/NumpyReference.h"
#include "audio/timestretch/tests/ReferenceRender.h"
#include "audio/timestretch/tests/RenderFixture.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// The mono render and positioning of the player, against the plain
// reference, across call boundaries, by ear (numpy) and on the audio thread.

namespace Chrona::Testing {
namespace {

TEST_F(RenderTest, EverySixteenInstancesEqualsThePlainRender) {
  // The blocks add up to 20053 frames. At speed 1.25 that is about 25066 frames of movement,
  // enough to leave the 20000-frame region when it does not loop, and the empty and one-frame
  // calls hit the edges.
  const unsigned int blocks[] = {128, 1000, 1, 37, 0, 4000, 256, 2500, 3, 5000, 128, 7000};
  for (const bool loop : {false, true})
    for (const bool stereo : {false, true}) {
      const FftAnalysis& analysis = AnalyseMixture(stereo, loop);
      for (const float pitch : {0.8f, 1.5f})
        for (const int stride : {1, 4}) {
          Play setup;
          setup.pitch = pitch;
          setup.stride = stride;
          setup.speed = 1.25f;
          // Spreads the choices -1, 0 and 1 over the combinations instead of nesting another loop.
          // Stride 1 at pitch 1.5 on stereo gives 3 % 3 - 1 = -1, and on mono 2 % 3 - 1 = 1.
          setup.choice = static_cast<std::int32_t>((stride + (pitch > 1 ? 1 : 0) + (stereo ? 1 : 0)) % 3) - 1;
          std::ostringstream what;
          what << "loop " << loop << " stereo " << stereo << " pitch " << pitch << " stride " << stride
               << " choice " << setup.choice;
          SCOPED_TRACE(what.str());
          Player::Bindings bindings, unused;
          FftPlayer& player = Make(analysis, setup, bindings);
          FftPlayer& plain = Make(analysis, setup, unused);
          // The two pitches lie on either side of the cubic threshold, so both interpolation paths
          // are compared.
          ASSERT_EQ(player.flags & FftPlayer::kCubic, pitch > 1.1f ? FftPlayer::kCubic : 0);
          // The reference works on plain's own state, which is why plain can be compared with
          // player afterwards and its bindings stay unused.
          ReferenceRender reference(plain);
          bindings.SetPosition(player, 500.0);
          reference.SetPosition(500.0);
          ExpectSameState(player, plain);
          double worst = 0.0;
          bool ended = false;
          for (const unsigned int count : blocks) {
            // Four floats a frame cover the widest stride, with four more behind them. The NaN
            // fill marks what the render did not write.
            std::vector<float> out(4 * count + 4, NAN), expected(4 * count + 4, NAN);
            const bool playing = bindings.RenderMono(player, count, out.data());
            EXPECT_EQ(playing, reference.RenderMono(count, expected.data()));
            ended = ended || !playing;
            for (unsigned int i = 0; i < out.size(); ++i) {
              // With stride 4 and a count of 3, the written floats are 0, 4 and 8. Index 12 is on
              // the stride but past the count, so it must still be NaN.
              const bool written = i % stride == 0 && i / stride < count;
              ASSERT_EQ(std::isnan(out[i]), !written) << i;
              if (written) worst = std::max(worst, static_cast<double>(std::fabs(out[i] - expected[i])));
            }
          }
          EXPECT_LT(worst, 1e-4);
          EXPECT_EQ(ended, !loop) << "the region ends within the blocks";
          ExpectSameState(player, plain);
        }
    }
}

TEST_F(RenderTest, HowTheStreamIsCutIntoCallsChangesNothing) {
  const FftAnalysis& analysis = AnalyseMixture(true, false);
  struct Cut {
    const char* what;
    std::vector<unsigned int> calls;
  };
  // Each cut adds up to 1024 frames, so the outputs can be compared sample by sample.
  const std::vector<unsigned int> ones(1024, 1);
  const Cut cuts[] = {{"one call", {1024}},
                      {"1000 and 24", {1000, 24}},
                      {"a countdown of 0 at a call's start", {256, 768}},
                      {"empty calls between", {0, 300, 0, 0, 724, 0}},
                      {"1024 calls of one", ones}};
  for (const float pitch : {1.0f, 1.5f}) {
    Play setup;
    // The grain hop of 256 divided by 1.5 is about 170.67 output samples, so steps fall between
    // samples.
    setup.pitch = pitch;  // 1.5: the countdown carries a fraction
    setup.speed = 0.75f;
    std::vector<float> first;
    std::vector<double> states;
    for (const Cut& cut : cuts) {
      SCOPED_TRACE(cut.what);
      Player::Bindings bindings;
      FftPlayer& player = Make(analysis, setup, bindings);
      bindings.SetPosition(player, 1000.0);
      std::vector<float> out(1024, NAN);
      unsigned int at = 0;
      for (const unsigned int count : cut.calls) {
        // Taken before the call, to show that an empty one leaves a non-looping player exactly as
        // it was.
        const double position = player.position, countdown = player.countdown;
        const std::uint32_t steps = player.frameCounter;
        bindings.RenderMono(player, count, out.data() + at);
        at += count;
        ASSERT_GE(player.countdown, 0.0) << "a step never falls behind the output";
        if (count == 0) {
          EXPECT_EQ(player.position, position) << "an empty call changes nothing";
          EXPECT_EQ(player.countdown, countdown);
          EXPECT_EQ(player.frameCounter, steps);
        }
      }
      // The single call of 1024 is the yardstick for the cuts after it, so it has to stay first in
      // the list.
      if (first.empty()) {
        first = out;
        states = {player.position, player.countdown, static_cast<double>(player.frameCounter)};
        continue;
      }
      for (unsigned int i = 0; i < 1024; ++i) ASSERT_NEAR(out[i], first[i], 1e-6) << i;
      EXPECT_NEAR(player.position, states[0], 1e-9);
      EXPECT_NEAR(player.countdown, states[1], 1e-9);
      // The counter was stored as a double, which holds any 32-bit integer exactly, so equality is
      // fair here.
      EXPECT_EQ(player.frameCounter, states[2]);
    }
  }
}

TEST_F(RenderTest, ACountdownOfZeroStepsBeforeTheFirstSample) {
  const FftAnalysis& analysis = AnalyseMixture(false, false);
  Player::Bindings bindings;
  FftPlayer& player = Make(analysis, Play(), bindings);
  // The seek leaves the countdown at one output hop, which is 256 at the default choice and pitch
  // 1. Rendering 256 samples therefore uses it up exactly.
  bindings.SetPosition(player, 2000.0);
  std::vector<float> out(256);
  bindings.RenderMono(player, 256, out.data());
  ASSERT_EQ(player.countdown, 0.0) << "the step falls due exactly at the end";
  const std::uint32_t steps = player.frameCounter;
  bindings.RenderMono(player, 0, out.data());
  EXPECT_EQ(player.frameCounter, steps) << "not in an empty call";
  bindings.RenderMono(player, 1, out.data());
  EXPECT_EQ(player.frameCounter, steps + 1);
  // The default choice rotates through 8 lanes, so the step numbered steps starts its grain in
  // lane steps % 8.
  const std::uint32_t grain = steps % 8;
  EXPECT_EQ(player.grainStore[0][grain / 4].lanePositions[grain % 4], 1.0f)
      << "the new grain started, then read its first sample";
  // The step set the countdown to 256 and the one rendered sample took 1 off.
  EXPECT_EQ(player.countdown, 255.0);
}

TEST_F(RenderTest, AnEmptyCallRewrapsALoopingPosition) {
  const FftAnalysis& analysis = AnalyseMixture(false, true);
  Player::Bindings bindings;
  FftPlayer& player = Make(analysis, Play(), bindings);
  bindings.SetPosition(player, 0.0);
  // Put outside the region by hand, as a state for the next call to find. Unlike a non-looping
  // player, which an empty call leaves alone, a looping one has its position wrapped by the region
  // length.
  player.position = player.regionStart + player.regionLength + 10.0;
  float out = NAN;
  EXPECT_TRUE(bindings.RenderMono(player, 0, &out));
  EXPECT_DOUBLE_EQ(player.position, player.regionStart + 10.0);
  // The position was wrapped, yet no sample was written for a count of 0.
  EXPECT_TRUE(std::isnan(out));
  player.position = player.regionStart - 10.0;
  bindings.RenderMono(player, 0, &out);
  EXPECT_DOUBLE_EQ(player.position, player.regionStart + player.regionLength - 10.0);
}

TEST_F(RenderTest, EqualChannelsGiveFourTimesTheChannel) {
  // The sum channel is twice the channel and the mono output twice the sum.
  const std::vector<float> plane = Mixture(40000, 3);
  const FftAnalysis& stereo = Analyse(plane, plane, true, false);
  // Both planes are the same, so the mono analysis describes the very channel that the stereo one
  // holds twice.
  const FftAnalysis& mono = Analyse(plane, plane, false, false);
  Player::Bindings a, b;
  FftPlayer& two = Make(stereo, Play(), a);
  FftPlayer& one = Make(mono, Play(), b);
  a.SetPosition(two, 100.0);
  b.SetPosition(one, 100.0);
  std::vector<float> sum(8192), single(8192);
  a.RenderMono(two, 8192, sum.data());
  b.RenderMono(one, 8192, single.data());
  double level = 0.0;
  for (unsigned int i = 0; i < 8192; ++i) {
    ASSERT_NEAR(sum[i], 4.0f * single[i], 1e-4) << i;
    // Tracks the peak so that two silent renders cannot pass as equal.
    level = std::max(level, static_cast<double>(std::fabs(single[i])));
  }
  EXPECT_GT(level, 0.3) << "the mono render gives the channel × g, at about full level";
}

/// The player's output over a tone, until it stops, in blocks of 128.
std::vector<float> PlayToTheEnd(Player::Bindings& bindings, FftPlayer& player, double& endPosition) {
  std::vector<float> out;
  std::vector<float> block(128);
  // Bounds the loop at 12.8 million samples, so a player that fails to stop ends the test instead
  // of hanging it.
  for (int guard = 0; guard < 100000; ++guard) {
    const bool playing = bindings.RenderMono(player, 128, block.data());
    // The block in which the player stops is kept too, so the length is a multiple of 128.
    out.insert(out.end(), block.begin(), block.end());
    // The player runs one output hop past the region before it reports its end.
    const double end = player.regionStart + player.regionLength + player.outputHop;
    EXPECT_EQ(playing, player.position < end);
    if (!playing) break;
    // Holds the position after the last block that reported playing. If the first block already
    // stops, the caller's value stays as it was.
    endPosition = player.position;
  }
  return out;
}

struct Tone {
  double frequency, level, thdn;
};

Tone Measure(const std::string& path, const std::vector<float>& samples, unsigned int from, unsigned int to) {
  // Callers cut 8192 samples from both ends, which keeps the onset and the fade at the end out of
  // the figures.
  WriteValues(path, samples.data() + from, to - from);
  std::istringstream figures(RunReference("tone '" + path + "' 44100"));
  // Zeroed, so that missing script output reads as a frequency of 0. Cents turns that into minus
  // infinity, which no tolerance accepts.
  Tone tone{};
  figures >> tone.frequency >> tone.level >> tone.thdn;
  return tone;
}

// There are 1200 cents to an octave: 441 Hz against 440 Hz is about 3.9 cents.
double Cents(double frequency, double reference) { return 1200.0 * std::log2(frequency / reference); }

class SoundTest : public RenderTest {
 protected:
  /// A 4 s sine of half scale made by sox.
  std::vector<float> Sine(double frequency) {
    // Another call in the same test overwrites this file, but the samples have been read into
    // memory by then.
    const std::string path = mRoot + "/sine.raw";
    std::ostringstream command;
    // Headerless mono 32-bit floats, the layout ReadValues<float> takes in. At 44100 Hz, 4 s make
    // 176400 samples.
    command << "sox -q -n -r 44100 -c 1 -b 32 -e floating-point -t raw '" << path << "' synth 4 sine " << frequency
            << " vol 0.5";
    EXPECT_EQ(std::system(command.str().c_str()), 0) << command.str();
    return ReadValues<float>(path);
  }
};

TEST_F(SoundTest, ASineKeepsItsPitchAtSpeedOneAndMovesWithThePitch) {
  const std::vector<float> sine = Sine(440.0);
  ASSERT_EQ(sine.size(), 176400u);
  const FftAnalysis& analysis = Analyse(sine, sine, false, false);
  struct Case {
    float pitch, speed;
    double frequency, cents;
  };
  unsigned int normalLength = 0;
  // Pitch scales the frequency, 440 * 1.5 = 660 Hz, while speed leaves it alone. The case at pitch
  // 1 and speed 1 must run first, because the half-speed case divides by the length it stores.
  for (const Case c : {Case{1.0f, 1.0f, 440.0, 2.0}, Case{1.5f, 1.0f, 660.0, 5.0}, Case{1.0f, 0.5f, 440.0, 2.0}}) {
    SCOPED_TRACE(c.pitch);
    SCOPED_TRACE(c.speed);
    Play setup;
    setup.start = 0.0;
    setup.length = 176400.0;
    setup.pitch = c.pitch;
    setup.speed = c.speed;
    Player::Bindings bindings;
    FftPlayer& player = Make(analysis, setup, bindings);
    bindings.SetPosition(player, 0.0);
    double last = 0.0;
    const std::vector<float> out = PlayToTheEnd(bindings, player, last);
    EXPECT_LT(last, 176400.0 + player.outputHop) << "true up to the end + outputHop";
    EXPECT_GE(player.position, 176400.0 + player.outputHop) << "false from there";
    const auto length = static_cast<unsigned int>(out.size());
    if (c.speed == 1.0f && c.pitch == 1.0f) normalLength = length;
    if (c.speed == 0.5f) {
      EXPECT_NEAR(static_cast<double>(length) / normalLength, 2.0, 0.01) << "twice as long";
    }
    const Tone tone = Measure(mRoot + "/out.raw", out, 8192, length - 8192);
    EXPECT_NEAR(Cents(tone.frequency, c.frequency), 0.0, c.cents) << tone.frequency << " Hz";
    // Overlapping squared Hann windows sum to 3/8 of the grains in flight,
    // which normGain brings to 1.5 times the row's correction.
    EXPECT_NEAR(tone.level, 20.0 * std::log10(0.5 * 1.5 * FftPlayer::kGainCorrection[1]), 0.5);
    // Minus 40 dB puts distortion and noise below one percent of the tone.
    EXPECT_LT(tone.thdn, -40.0);
  }
}

TEST_F(SoundTest, ABinCentredSineStaysCleanWhenTheAnalysisHopIsTwiceTheGrainHop) {
  // Bin 32: the bins' expected advance must be their own frequency, or
  // successive grains alternate in sign at an analysis hop of 256.
  const std::vector<float> sine = Sine(689.0625);
  std::vector<Tone> tones;
  for (const int hopSize : {128, 256}) {
    SCOPED_TRACE(hopSize);
    const FftAnalysis& analysis = Analyse(sine, sine, false, false, hopSize);
    // Makes sure the requested hop was taken; otherwise both passes could measure the same case.
    ASSERT_EQ(analysis.hopSize, static_cast<std::uint32_t>(hopSize));
    Play setup;
    setup.start = 0.0;
    setup.length = 176400.0;
    // The finest choice, with grains 128 frames apart, so the analysis hop of 256 is twice the
    // grain hop.
    setup.choice = 1;
    Player::Bindings bindings;
    FftPlayer& player = Make(analysis, setup, bindings);
    bindings.SetPosition(player, 0.0);
    double last = 0.0;
    const std::vector<float> out = PlayToTheEnd(bindings, player, last);
    tones.push_back(Measure(mRoot + "/out.raw", out, 8192, static_cast<unsigned int>(out.size()) - 8192));
    EXPECT_NEAR(Cents(tones.back().frequency, 689.0625), 0.0, 2.0);
    EXPECT_LT(tones.back().thdn, -40.0);
  }
  // Grains of alternating sign would cancel where they overlap, which would show as a drop in
  // level at the larger hop.
  EXPECT_NEAR(tones[1].level, tones[0].level, 1.0);
}

// Positioning.

TEST_F(RenderTest, TheCoarsestChoiceStartsAllFourLanesAHopApart) {
  const FftAnalysis& analysis = AnalyseMixture(false, false);
  for (const float pitch : {1.0f, 1.5f}) {
    Play setup;
    setup.choice = -1;
    setup.pitch = pitch;
    Player::Bindings bindings;
    FftPlayer& player = Make(analysis, setup, bindings);
    // The seek runs four steps, one for each lane. At pitch 1 the position read back afterwards is
    // 4000 + 512 = 4512.
    bindings.SetPosition(player, 4000.0);
    // The first step's grain has moved on by three hops, 3 * 512 = 1536, and the last one has just
    // started at 0. Pitch 1.5 gives the same spacing, because a hop is then 341.33 output samples
    // at 1.5 frames each.
    const float* lanes = player.grainStore[0][0].lanePositions;
    EXPECT_NEAR(lanes[0], 1536.0f, 1e-3f);
    EXPECT_NEAR(lanes[1], 1024.0f, 1e-3f);
    EXPECT_NEAR(lanes[2], 512.0f, 1e-3f);
    EXPECT_NEAR(lanes[3], 0.0f, 1e-3f);
    for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(player.grainStore[0][0].laneSteps[lane], player.pitch);
    EXPECT_EQ(player.countdown, static_cast<double>(player.outputHop));
    EXPECT_EQ(player.frameCounter, 4u);
    EXPECT_TRUE(player.beforeEnd);
    // The pre-roll's span is summed in float.
    EXPECT_NEAR(bindings.GetPosition(player), 4000.0 + player.speed * player.outputHop, 1e-4);
  }
}

TEST_F(RenderTest, AfterASeekThePositionIsOneHopOnInSourceFrames) {
  // 48 kHz: the analysis runs at 44.1 kHz, 0.91875 of the source's frames.
  const FftAnalysis& analysis = Analyse(Mixture(40000, 6), Mixture(40000, 7), false, true, 128, 48000.0f);
  ASSERT_DOUBLE_EQ(analysis.rateRatio, 44100.0 / 48000.0);
  for (const float speed : {1.0f, 0.6f}) {
    Play setup;
    setup.speed = speed;
    Player::Bindings bindings;
    FftPlayer& player = Make(analysis, setup, bindings);
    // Source frame 5000 is 4593.75 in analysis frames. The hop is counted in analysis frames, so
    // GetPosition has to divide it by the ratio, while player.position also contains regionStart.
    bindings.SetPosition(player, 5000.0);
    EXPECT_NEAR(bindings.GetPosition(player), 5000.0 + player.speed * player.outputHop / analysis.rateRatio, 1e-4)
        << speed;
    EXPECT_NEAR(player.position, analysis.rateRatio * 5000.0 + player.regionStart + player.speed * player.outputHop,
                1e-4);
  }
}

/// The frame indices the cache holds.
std::vector<std::int32_t> CachedFrames(const FftPlayer& player) {
  std::vector<std::int32_t> frames;
  // Slots that have not been filled hold kNoFrame and are left out, so the list can be shorter
  // than four.
  for (const auto& slot : player.frameCache.slots)
    if (slot.frame != FftPlayer::kNoFrame) frames.push_back(slot.frame);
  return frames;
}

TEST_F(RenderTest, SeekingToTheStartReadsTheLeadInFrames) {
  const FftAnalysis& analysis = AnalyseMixture(false, false);
  Play setup;
  // With the region at the very start of the sample, the pre-roll steps before the target have to
  // reach for negative frame indices.
  setup.start = 0.0;
  Player::Bindings bindings;
  FftPlayer& player = Make(analysis, setup, bindings);
  bindings.SetPosition(player, 0.0);
  const std::vector<std::int32_t> frames = CachedFrames(player);
  const auto lowest = *std::min_element(frames.begin(), frames.end());
  EXPECT_LT(lowest, 0) << "the first steps lie before the sample";
  EXPECT_GE(lowest, -static_cast<std::int32_t>(analysis.overlap));
  EXPECT_NEAR(bindings.GetPosition(player), player.speed * player.outputHop, 1e-9);
}

TEST_F(RenderTest, FarPastTheEndOnlyTheFirstStepStartsItsGrain) {
  const FftAnalysis& analysis = AnalyseMixture(false, false);
  // With a hop of 128, 1e6 is about frame 7812, while 1e12 is about frame 7.8e9 and does not fit
  // in 32 bits.
  for (const double far : {1e6, 1e12}) {
    SCOPED_TRACE(far);
    Play setup;
    setup.choice = -1;
    Player::Bindings bindings;
    FftPlayer& player = Make(analysis, setup, bindings);
    bindings.SetPosition(player, far);
    const float* lanes = player.grainStore[0][0].lanePositions;
    EXPECT_NEAR(lanes[0], 1536.0f, 1e-3f) << "started before beforeEnd was first tested";
    // Expects 9216, 8704 and 8192 for lanes 1 to 3, where a seek inside the region leaves 1024,
    // 512 and 0.
    for (int lane = 1; lane < 4; ++lane)
      EXPECT_NEAR(lanes[lane], 8192.0f + (3 - lane) * 512.0f, 1e-3f) << "parked lanes moved on, not restarted";
    EXPECT_FALSE(player.beforeEnd);
    const std::vector<std::int32_t> frames = CachedFrames(player);
    const auto last = static_cast<std::int32_t>(analysis.frameEnd) - 1;
    EXPECT_NE(std::find(frames.begin(), frames.end(), last), frames.end()) << "the current frame is held at the last";
    // Beyond the 32-bit range the frame index saturates instead of wrapping negative.
    for (const std::int32_t frame : frames) EXPECT_GE(frame, last) << frame;
    // Rendering on from this state must report the end and still give finite samples.
    std::vector<float> out(4096);
    EXPECT_FALSE(bindings.RenderMono(player, 4096, out.data()));
    for (const float value : out) ASSERT_TRUE(std::isfinite(value));
  }
}

TEST_F(RenderTest, LoopingSeeksBelowTheRegionReadNonNegativeFrames) {
  const FftAnalysis& analysis = AnalyseMixture(false, true);
  // The first position is two and a half region lengths below the start, so adding the length once
  // would not bring it inside. The other two are far outside the 32-bit range.
  for (const double at : {-50000.0, -1e12, 1e12}) {
    SCOPED_TRACE(at);
    Play setup;
    Player::Bindings bindings;
    FftPlayer& player = Make(analysis, setup, bindings);
    bindings.SetPosition(player, at);
    for (const std::int32_t frame : CachedFrames(player)) {
      // A looping analysis has no lead-in frames to read, so indices stay within 0 and hopCount -
      // 1.
      EXPECT_GE(frame, 0);
      EXPECT_LT(frame, static_cast<std::int32_t>(analysis.hopCount));
    }
    EXPECT_GE(player.position, player.regionStart);
    EXPECT_LT(player.position, player.regionStart + player.regionLength);
    EXPECT_TRUE(player.beforeEnd);
  }
}

TEST_F(RenderTest, TwoSeeksInARowRotateOnThroughTheLanes) {
  const FftAnalysis& analysis = AnalyseMixture(false, false);
  Play setup;
  setup.choice = 1;  // 16 lanes, 10 steps a seek
  Player::Bindings bindings;
  FftPlayer& player = Make(analysis, setup, bindings);
  // The first seek fills lanes 0 to 9. The second carries on at lane 10, because seeking does not
  // reset the step counter.
  bindings.SetPosition(player, 3000.0);
  bindings.SetPosition(player, 6000.0);
  EXPECT_EQ(player.frameCounter, 20u);
  // Steps 10 to 19 used lanes 10 to 15 and 0 to 3; lanes 4 to 9 kept the first seek's grains.
  auto lane = [&](unsigned int k) { return player.grainStore[0][k / 4].lanePositions[k % 4]; };
  for (unsigned int k = 0; k < 16; ++k) {
    // Lane 12 was used by step 2 and has moved 7 hops, to 896. Lane 0 was used by step 6 and
    // stands at 384.
    const unsigned int step = k >= 10 ? k - 10 : k + 6;  // the second seek's step that used lane k
    // These lanes keep the values of the first seek, such as (9 - 4) * 128 = 640 for lane 4; the
    // second seek's ten steps leave them where they were.
    if (k >= 4 && k < 10)
      EXPECT_NEAR(lane(k), (9.0f - static_cast<float>(k)) * 128.0f, 1e-2f) << k;
    else
      EXPECT_NEAR(lane(k), (9.0f - static_cast<float>(step)) * 128.0f, 1e-2f) << k;
  }
}

TEST_F(RenderTest, SeekingForgetsThePhaseHistoryOfBothChannelsOfAStereoAnalysis) {
  const FftAnalysis& analysis = AnalyseMixture(true, false);
  Player::Bindings bindings;
  FftPlayer& player = Make(analysis, Play(), bindings);
  // Fills both histories with a marker, so an entry the seek skips shows up as 77 instead of
  // 0xFFFF.
  for (unsigned int channel = 0; channel < 2; ++channel)
    for (std::uint16_t& entry : player.storedResetRows[channel]) entry = 77;
  // The one-channel member, on purpose: the analysis says there are two.
  FftPlayer::SetPosition<false, false>(player, 1000.0);
  for (const std::uint16_t entry : player.storedResetRows[1]) ASSERT_EQ(entry, 0xFFFF);
  // Samples the phases at 97-bin intervals, from bin 0 to bin 2037.
  for (int k = 0; k < 2048; k += 97) EXPECT_EQ(player.synthPhases[1][k], 0.0f) << "channel 1 not synthesised";
}

TEST_F(RenderTest, TheCurrentFrameNeverTakesThePreviousFramesSlot) {
  // The previous frame sits in the slot the cache fills next, and the
  // current one is missing: filling that slot would leave the step with the
  // current frame's bins as its previous ones.
  const FftAnalysis& analysis = AnalyseMixture(false, false);
  Player::Bindings bindings;
  FftPlayer& player = Make(analysis, Play(), bindings);
  bindings.SetPosition(player, 1000.0);
  auto& cache = player.frameCache;
  std::vector<float> blocks(4096);
  // Slot 2 gets the real bins of frame 40, so the label set next matches its contents. The other
  // slots are only relabelled with frames this step does not need.
  analysis.GenerateFrame2(40, blocks.data(), cache.slots[2].bins.GetData());
  cache.slots[2].frame = 40;
  cache.slots[0].frame = 90;
  cache.slots[1].frame = 91;
  cache.slots[3].frame = 92;
  cache.next = 2;
  // Position 5253 lies in frame 41, which makes frame 40 the previous one. With the countdown at
  // 0, the next one-sample call takes a step there.
  player.position = 41 * 128.0 + 5.0;
  player.countdown = 0.0;
  float out;
  bindings.RenderMono(player, 1, &out);
  const std::vector<std::int32_t> frames = CachedFrames(player);
  // Both frames must be held after the step; had slot 2 been refilled with frame 41, frame 40
  // would be missing.
  EXPECT_NE(std::find(frames.begin(), frames.end(), 40), frames.end());
  EXPECT_NE(std::find(frames.begin(), frames.end(), 41), frames.end());
}

TEST_F(RenderTest, AStepGeneratesAtMostTwoFramesAndOneWhenItFollowsOn) {
  const FftAnalysis& analysis = AnalyseMixture(true, false);
  // Speed 0.5 moves the position by one analysis hop a step: each step's
  // previous frame is the step before's current one.
  for (const float speed : {0.5f, 1.7f, 3.1f}) {
    SCOPED_TRACE(speed);
    Play setup;
    setup.speed = speed;
    Player::Bindings bindings;
    FftPlayer& player = Make(analysis, setup, bindings);
    bindings.SetPosition(player, 500.0);
    unsigned int steps = 0, following = 0;
    // A value that no real frame index precedes, so the first step seen cannot count as following
    // on.
    std::int32_t lastCurrent = 0x7FFFFFFF;
    float out;
    for (int i = 0; i < 20000; ++i) {
      const std::uint32_t before = player.frameCounter;
      std::int32_t frames[4];
      // Copied before the call; a slot whose frame number differs afterwards was filled by this
      // step.
      for (int s = 0; s < 4; ++s) frames[s] = player.frameCache.slots[s].frame;
      // A one-sample call steps before its sample, at the position it starts from.
      const auto q0 = static_cast<std::int32_t>(player.position) / 128;
      bindings.RenderMono(player, 1, &out);
      // Calls that fell between steps render one sample and generate no frame, so they are left
      // out of the count.
      if (player.frameCounter == before) continue;
      ++steps;
      unsigned int generated = 0;
      for (int s = 0; s < 4; ++s) generated += player.frameCache.slots[s].frame != frames[s];
      // Past the end, the current frame is held at the last one, so that is what the next step
      // compares with.
      const std::int32_t current = std::min(q0, static_cast<std::int32_t>(analysis.frameEnd) - 1);
      const bool follows = q0 - 1 == lastCurrent;
      following += follows;
      ASSERT_LE(generated, follows ? 1u : 2u) << "step " << steps;
      lastCurrent = current;
    }
    // 20000 samples at 256 a step give about 78 steps, so the bounds above were tested often
    // enough to mean something.
    EXPECT_GT(steps, 60u);
    if (speed == 0.5f) {
      EXPECT_GT(following, steps - 2) << "all but the first after the seek";
    }
  }
}

TEST_F(RenderTest, TenThousandBlocksAndAHundredSeeksAllocateNothingAndTakeNoLock) {
  const FftAnalysis& stereo = AnalyseMixture(true, true);
  const FftAnalysis& mono = AnalyseMixture(false, false);
  // One player takes the cubic path with two channels, 16 lanes and stride 4, the other the
  // defaults, so two different render paths are counted.
  Play cubic;
  cubic.pitch = 1.5f;
  cubic.choice = 1;
  cubic.stride = 4;
  Player::Bindings a, b;
  FftPlayer& first = Make(stereo, cubic, a);
  FftPlayer& second = Make(mono, Play(), b);
  // The jobs' threads end first: the counter swaps the allocator they would still use.
  for (const Vantor::Reference<Analysis>& analysis : mAnalyses) analysis->Cancel();
  // Allocated before counting starts, and large enough for 128 samples at stride 4.
  std::vector<float> out(4 * 128);
  Vantor::Testing::AudioThreadCounter counter;
  for (int block = 0; block < 10000; ++block) {
    // A seek at block 0 and at each hundredth block after it gives 100 seeks per player. Late ones
    // put the non-looping player near its end, so blocks after the end are counted too.
    if (block % 100 == 0) {
      a.SetPosition(first, block * 3.0);
      b.SetPosition(second, block * 2.0);
    }
    a.RenderMono(first, 128, out.data());
    b.RenderMono(second, 128, out.data());
  }
  // Stops counting before the assertions, whose own allocations would otherwise be added.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  // Shows that work was done: 1.28 million samples at 128 / 1.5 = 85.33 a step are 15000 steps,
  // before those of the seeks.
  EXPECT_GT(first.frameCounter, 10000u);
}

}  // namespace
}  // namespace Chrona::Testing
