/*
 * Renders players into separate left and right buffers and checks them against mono renders, the
 * plain reference and measured tone levels. Most tests make a stereo and a mono or reference
 * player with the same setup, seek both to one place, run the same blocks and compare samples and
 * state. Each render advances its own player, so both sides have to get the same sequence of
 * calls. Other tests put different sound in the two channels to show that neither leaks into the
 * other, and the last counts allocations and locks.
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
#include <sstream>
#include <string>
#include <vector>

// The stereo render: the mono render's steps with its own output stage.

namespace Chrona::Testing {
namespace {

class StereoTest : public RenderTest {
 protected:
  // Make has already bound the player when this is called, so pan and amplitude are changed on a
  // bound player.
  void SetPan(FftPlayer& player, float pan) { player.SetParameter(FftPlayer::kPanKey, kFloat32, &pan); }
  void SetAmp(FftPlayer& player, float amp) { player.SetParameter(FftPlayer::kAmpKey, kFloat32, &amp); }
};

TEST_F(StereoTest, OneChannelMatchesTheMonoRenderOnCopiesOfOneState) {
  const FftAnalysis& analysis = AnalyseMixture(false, false);
  struct Case {
    const char* what;
    float pan, amp;
    float left, right;  // each buffer's factor over the mono output
  };
  // The factors at non-zero amplitude fit 1 ± 2p/3 - p²/3 for pan p. At 0.5 the right side gets 1
  // + 0.3333 - 0.0833 = 1.25 and the left side 1 - 0.3333 - 0.0833 = 0.5833.
  const Case cases[] = {{"centre", 0.0f, 1.0f, 1.0f, 1.0f},
                        {"hard left", -1.0f, 1.0f, 4.0f / 3.0f, 0.0f},
                        {"hard right", 1.0f, 1.0f, 0.0f, 4.0f / 3.0f},
                        {"half right", 0.5f, 0.7f, 0.5833333f, 1.25f},
                        {"silent", 0.0f, 0.0f, 0.0f, 0.0f}};
  // The blocks include an empty call and a single sample, and the state is compared after each of
  // them.
  const unsigned int blocks[] = {300, 0, 1, 4000, 128, 9000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player::Bindings stereoBindings, monoBindings;
    FftPlayer& stereo = Make(analysis, Play(), stereoBindings);
    FftPlayer& mono = Make(analysis, Play(), monoBindings);
    SetPan(stereo, c.pan);
    SetAmp(stereo, c.amp);
    const float one = 1.0f;
    SetAmp(mono, one);  // the mono output at full amplitude: the factors carry amp
    stereoBindings.SetPosition(stereo, 200.0);
    monoBindings.SetPosition(mono, 200.0);
    double level = 0.0;
    for (const unsigned int count : blocks) {
      // One float more than the count, filled with NaN, shows a write past the end and also gives
      // the empty call a real buffer.
      std::vector<float> left(count + 1, NAN), right(count + 1, NAN), out(count + 1, NAN);
      EXPECT_EQ(stereoBindings.RenderStereo(stereo, count, left.data(), right.data()),
                monoBindings.RenderMono(mono, count, out.data()));
      EXPECT_TRUE(std::isnan(left[count]) && std::isnan(right[count])) << "nothing past the count";
      for (unsigned int i = 0; i < count; ++i) {
        // In the half-right case amp is 0.7, so the left buffer holds 0.5833 * 0.7 = 0.408 of the
        // mono output.
        ASSERT_NEAR(left[i], c.left * c.amp * out[i], 1e-6) << i;
        ASSERT_NEAR(right[i], c.right * c.amp * out[i], 1e-6) << i;
        level = std::max(level, static_cast<double>(std::fabs(out[i])));
        // A side that is panned away or silenced must be exactly 0, not just within the tolerance
        // above.
        if (c.right == 0.0f) {
          ASSERT_EQ(right[i], 0.0f);
        }
        if (c.pan == 0.0f && c.amp == 1.0f) {
          ASSERT_EQ(left[i], out[i]) << "the same bits at the centre";
        }
      }
      // The exact comparison covers phases and cache slots as well: the stereo output stage must
      // not disturb the steps it shares with the mono render.
      ExpectSameState(stereo, mono, true);
    }
    EXPECT_GT(level, 0.1) << "the player advanced over sound";
  }
}

TEST_F(StereoTest, TwoChannelsStayInTheirOwnBuffers) {
  const std::vector<float> sound = Mixture(40000, 4), silence(40000, 0.0f);
  struct Case {
    const char* what;
    std::vector<float> left, right;
    bool leftSilent, rightSilent;
  };
  // Both directions are tested because they are held to different bounds: a silent right buffer
  // must be exactly 0, a silent left one is checked by level alone.
  const Case cases[] = {{"left only", sound, silence, false, true}, {"right only", silence, sound, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FftAnalysis& analysis = Analyse(c.left, c.right, true, false);
    Player::Bindings bindings;
    FftPlayer& player = Make(analysis, Play(), bindings);
    bindings.SetPosition(player, 500.0);
    std::vector<float> left(16384), right(16384);
    bindings.RenderStereo(player, 16384, left.data(), right.data());
    double peakLeft = 0.0, peakRight = 0.0;
    for (unsigned int i = 0; i < 16384; ++i) {
      peakLeft = std::max(peakLeft, static_cast<double>(std::fabs(left[i])));
      peakRight = std::max(peakRight, static_cast<double>(std::fabs(right[i])));
      // The sum and difference grains are the same grains: their difference is exactly nothing.
      if (c.rightSilent) {
        ASSERT_EQ(right[i], 0.0f) << i;
      }
    }
    // Picks the sides by which channel holds sound, so one pair of checks serves both cases.
    const double loud = c.leftSilent ? peakRight : peakLeft, quiet = c.leftSilent ? peakLeft : peakRight;
    EXPECT_GT(loud, 0.2);
    // The tiny addend keeps the logarithm finite when the quiet side is exactly 0, giving -600 dB.
    // The bound of -60 dB is a thousandth of the loud side.
    EXPECT_LT(20.0 * std::log10(quiet / loud + 1e-30), -60.0);
  }
}

TEST_F(StereoTest, ATwoToneSampleKeepsEachToneInItsBuffer) {
  // Four seconds hold 1760 periods of 440 Hz and 2640 of 660 Hz, whole numbers, so the loop has no
  // jump at its seam.
  std::vector<float> left(4 * 44100), right(4 * 44100);
  for (unsigned int i = 0; i < left.size(); ++i) {
    left[i] = static_cast<float>(0.5 * std::sin(2 * kPi * 440.0 * i / 44100.0));
    right[i] = static_cast<float>(0.5 * std::sin(2 * kPi * 660.0 * i / 44100.0));
  }
  const FftAnalysis& analysis = Analyse(left, right, true, true);
  Play setup;
  setup.start = 0.0;
  setup.length = 4 * 44100.0;
  Player::Bindings bindings;
  FftPlayer& player = Make(analysis, setup, bindings);
  bindings.SetPosition(player, 0.0);
  // Room for 131072 samples, less than the 176400 of the region, so at speed 1 the output stays
  // within the first pass.
  std::vector<float> outLeft(1024 * 128), outRight(1024 * 128);
  for (unsigned int at = 0; at < outLeft.size(); at += 128)
    bindings.RenderStereo(player, 128, outLeft.data() + at, outRight.data() + at);
  const std::string path = mRoot + "/channel.raw";
  auto levels = [&](const std::vector<float>& buffer) {
    // Leaves out the first 8192 samples, where playback sets in. The end needs no cut because the
    // player is still running there.
    WriteValues(path, buffer.data() + 8192, buffer.size() - 8192);
    std::istringstream figures(RunReference("levels '" + path + "' 44100 440 660"));
    // If the script printed nothing, both levels would stay at 0 dB and fail the separation checks
    // below.
    double a = 0.0, b = 0.0;
    figures >> a >> b;
    return std::pair<double, double>(a, b);
  };
  const auto [left440, left660] = levels(outLeft);
  const auto [right440, right660] = levels(outRight);
  EXPECT_GT(left440, -10.0);
  EXPECT_GT(right660, -10.0);
  // The bound is relative to the wanted tone in the same buffer, so the overall gain does not
  // affect it.
  EXPECT_LT(left660, left440 - 60.0);
  EXPECT_LT(right440, right660 - 60.0);
}

TEST_F(StereoTest, EqualChannelsGiveEqualBuffersAtAQuarterOfTheMonoRender) {
  const std::vector<float> plane = Mixture(40000, 5);
  const FftAnalysis& analysis = Analyse(plane, plane, true, false);
  Player::Bindings stereoBindings, monoBindings;
  FftPlayer& stereo = Make(analysis, Play(), stereoBindings);
  FftPlayer& mono = Make(analysis, Play(), monoBindings);
  stereoBindings.SetPosition(stereo, 700.0);
  monoBindings.SetPosition(mono, 700.0);
  std::vector<float> left(6000), right(6000), out(6000);
  stereoBindings.RenderStereo(stereo, 6000, left.data(), right.data());
  monoBindings.RenderMono(mono, 6000, out.data());
  for (unsigned int i = 0; i < 6000; ++i) {
    // Equal channels have no difference part, so the two buffers must agree to the last bit; the
    // comparison with the mono render allows rounding.
    ASSERT_EQ(left[i], right[i]) << i;
    ASSERT_NEAR(left[i], 0.25f * out[i], 1e-6) << i;
  }
  ExpectSameState(stereo, mono, true);
}

TEST_F(StereoTest, EverySixteenInstancesEqualsThePlainRenderAndWritesOnlyItsFloats) {
  // These 17462 frames at speed 1.25 move the position by about 21800, past the end of the
  // 20000-frame region when it does not loop.
  const unsigned int blocks[] = {128, 1000, 1, 0, 4000, 333, 7000, 5000};
  for (const bool loop : {false, true})
    for (const bool twoChannel : {false, true}) {
      const FftAnalysis& analysis = AnalyseMixture(twoChannel, loop);
      for (const float pitch : {0.8f, 1.5f})
        for (const int stride : {1, 4}) {
          Play setup;
          setup.pitch = pitch;
          setup.stride = stride;
          setup.speed = 1.25f;
          // Swaps the pitch term compared with the mono test, so choice -1 is met at pitch 0.8
          // here: stride 1 with two channels gives 3 % 3 - 1.
          setup.choice = static_cast<std::int32_t>((stride + (pitch > 1 ? 0 : 1) + (twoChannel ? 1 : 0)) % 3) - 1;
          std::ostringstream what;
          what << "loop " << loop << " two channels " << twoChannel << " pitch " << pitch << " stride " << stride
               << " choice " << setup.choice;
          SCOPED_TRACE(what.str());
          Player::Bindings bindings, unused;
          FftPlayer& player = Make(analysis, setup, bindings);
          FftPlayer& plain = Make(analysis, setup, unused);
          // Off-centre on purpose: at the centre a one-channel analysis gives two equal buffers,
          // and exchanged sides would go unnoticed.
          for (FftPlayer* p : {&player, &plain}) SetPan(*p, -0.3f);
          ReferenceRender reference(plain);
          bindings.SetPosition(player, 800.0);
          reference.SetPosition(800.0);
          // At stride 4, a buffer's samples lie 8 floats apart, twice the spacing of the mono
          // output.
          const unsigned int step = stride == 4 ? 8 : 1;
          double worst = 0.0;
          bool ended = false;
          for (const unsigned int count : blocks) {
            // Eight floats more than the samples need, so a write one step too far still lands in
            // the buffer and is seen.
            const unsigned int size = step * count + 8;
            std::vector<float> left(size, NAN), right(size, NAN), expectedLeft(size, NAN), expectedRight(size, NAN);
            const bool playing = bindings.RenderStereo(player, count, left.data(), right.data());
            EXPECT_EQ(playing, reference.RenderStereo(count, expectedLeft.data(), expectedRight.data()));
            if (loop) {
              EXPECT_TRUE(playing);
            } else {
              // A non-looping player reports playing until its position has passed the region by
              // one output hop.
              EXPECT_EQ(playing, player.position < player.regionStart + player.regionLength + player.outputHop);
            }
            ended = ended || !playing;
            for (unsigned int i = 0; i < size; ++i) {
              // At a step of 8 and a count of 3, floats 0, 8 and 16 are written; 24 is on the step
              // but past the count.
              const bool written = i % step == 0 && i / step < count;
              ASSERT_EQ(std::isnan(left[i]), !written) << i;
              ASSERT_EQ(std::isnan(right[i]), !written) << i;
              if (!written) continue;
              worst = std::max(worst, static_cast<double>(std::fabs(left[i] - expectedLeft[i])));
              worst = std::max(worst, static_cast<double>(std::fabs(right[i] - expectedRight[i])));
            }
          }
          EXPECT_LT(worst, 1e-4);
          EXPECT_EQ(ended, !loop);
          ExpectSameState(player, plain);
        }
    }
}

TEST_F(StereoTest, TenThousandStereoBlocksAllocateNothingAndTakeNoLock) {
  const FftAnalysis& twoChannel = AnalyseMixture(true, true);
  // This one loops as well, so neither player runs out of sound during the 10000 blocks.
  const FftAnalysis& oneChannel = AnalyseMixture(false, true);
  Play cubic;
  cubic.pitch = 1.5f;
  cubic.choice = 1;
  cubic.stride = 4;
  Player::Bindings a, b;
  FftPlayer& first = Make(twoChannel, cubic, a);
  FftPlayer& second = Make(oneChannel, Play(), b);
  // The jobs' threads end first: the counter swaps the allocator they would still use.
  for (const Vantor::Reference<Analysis>& analysis : mAnalyses) analysis->Cancel();
  a.SetPosition(first, 0.0);
  b.SetPosition(second, 0.0);
  // Sized for the wider layout, 128 samples at 8 floats each. Both players write here because the
  // samples themselves are not checked.
  std::vector<float> left(8 * 128), right(8 * 128);
  // Counting starts after the buffers and the seeks, so it covers the stereo render calls and
  // nothing before them.
  Vantor::Testing::AudioThreadCounter counter;
  for (int block = 0; block < 10000; ++block) {
    a.RenderStereo(first, 128, left.data(), right.data());
    b.RenderStereo(second, 128, left.data(), right.data());
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  // At 85.33 samples a step, 1.28 million samples make 15000 steps, so a player that stood still
  // would fail here.
  EXPECT_GT(first.frameCounter, 10000u);
}

}  // namespace
}  // namespace Chrona::Testing
