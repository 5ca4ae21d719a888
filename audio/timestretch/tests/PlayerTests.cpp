#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/FftPlayer.h"
#include "audio/timestretch/NullPlayer.h"
#include "audio/timestretch/Player.h"
#include "audio/timestretch/tests/ChronaFixture.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <vector>

// Creating players, the null player and the entry points of a player
// without an analysis.

namespace Chrona::Testing {
namespace {

constexpr unsigned int kN = 2048;

class PlayerTest : public ChronaTest {
 protected:
  void SetUp() override {
    ChronaTest::SetUp();
    Hold();
  }
  Vantor::Reference<Player> Create(int stride) {
    Properties properties;
    properties.Insert(Detail::kPlayerStride.key, DSP::Integral32(stride));
    return Vantor::Reference<Player>(Player::Create(properties));
  }
};

/// Buffers of NaN, so that every written zero shows.
std::vector<float> Unwritten(unsigned int size) { return std::vector<float>(size, NAN); }

unsigned int Zeros(const std::vector<float>& buffer) {
  unsigned int zeros = 0;
  for (float value : buffer) zeros += value == 0.0f;
  return zeros;
}

TEST_F(PlayerTest, TheNullPlayerRendersCountZerosAndStops) {
  Player& null = *Vantor::Detail::NullInstance<Player>::instance;
  Player::Bindings bindings;
  null.Bind(bindings);
  for (const unsigned int count : {3u, 0u}) {
    std::vector<float> left = Unwritten(8), right = Unwritten(8), mono = Unwritten(8);
    EXPECT_FALSE(bindings.RenderStereo(null, count, left.data(), right.data()));
    EXPECT_FALSE(bindings.RenderMono(null, count, mono.data()));
    EXPECT_EQ(Zeros(left), count);
    EXPECT_EQ(Zeros(right), count);
    EXPECT_EQ(Zeros(mono), count);
    for (unsigned int i = 0; i < count; ++i) EXPECT_EQ(left[i], 0.0f) << "the first count, contiguous";
  }
  bindings.SetPosition(null, 1000.0);
  EXPECT_EQ(bindings.GetPosition(null), 0.0);
  EXPECT_EQ(&null.GetSample(), Vantor::Detail::NullInstance<Analysis>::instance);
}

TEST_F(PlayerTest, ANewPlayerIsBoundToTheNullAnalysisWithEveryBufferAllocated) {
  Vantor::Reference<Player> created = Create(1);
  ASSERT_TRUE(created->IsA<FftPlayer>());
  const auto& player = static_cast<const FftPlayer&>(*created);
  EXPECT_EQ(&player.GetSample(), Vantor::Detail::NullInstance<Analysis>::instance);
  EXPECT_EQ(player.fft, &static_cast<Library&>(*mLibrary).sharedPlan);
  EXPECT_EQ(player.regionStart, 0.0);
  EXPECT_EQ(player.regionLength, 1.0);
  EXPECT_EQ(player.grainHop, 256u);
  EXPECT_EQ(player.storedFullReset, 0xFFFF);
  EXPECT_EQ(player.outputHop, 256.0f);
  EXPECT_EQ(player.speed, 1.0);
  EXPECT_EQ(player.pitch, 1.0f);
  EXPECT_EQ(player.flags, 0u);
  for (unsigned int channel = 0; channel < 2; ++channel) {
    SCOPED_TRACE(channel);
    ASSERT_EQ(player.synthPhases[channel].GetSize(), kN);
    for (float phase : player.synthPhases[channel]) ASSERT_EQ(phase, 0.0f);
    ASSERT_EQ(player.storedResetRows[channel].GetSize(), kN / 8);
    ASSERT_EQ(player.grainStore[channel].GetSize(), kN / 512);
    for (const FftPlayer::GrainRecord& record : player.grainStore[channel]) {
      ASSERT_EQ(record.samples.GetSize(), 4 * kN + 2);
      for (const DSP::FFT::Complex& value : record.samples) ASSERT_EQ(value, DSP::FFT::Complex(0.0f, 0.0f));
      for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(record.laneOffsets[lane], lane * static_cast<int>(kN));
        EXPECT_EQ(record.laneMasks[lane], static_cast<int>(4 * kN - 1));
        EXPECT_EQ(record.laneLimits[lane], static_cast<float>(kN));
        EXPECT_EQ(record.lanePositions[lane], 0.0f);
        EXPECT_EQ(record.laneSteps[lane], 1.0f);
      }
    }
    EXPECT_EQ(player.grainBanks[channel].count, 0u);
  }
  EXPECT_EQ(player.frameCache.work.GetSize(), 2 * kN);
  for (const auto& slot : player.frameCache.slots) {
    EXPECT_EQ(slot.frame, 0x7FFFFFFF);
    ASSERT_EQ(slot.bins.GetSize(), 2 * kN);
  }
}

TEST_F(PlayerTest, OnlyStrideFourSelectsTheInterleavedOutput) {
  struct Case {
    int stride;
    bool stride4;
  };
  for (const Case c : {Case{1, false}, Case{2, false}, Case{3, false}, Case{4, true}}) {
    Vantor::Reference<Player> player = Create(c.stride);
    EXPECT_EQ((static_cast<const FftPlayer&>(*player).flags & FftPlayer::kStride4) != 0, c.stride4) << c.stride;
  }
  Vantor::Reference<Player> fallback(Player::Create(Properties()));
  EXPECT_EQ(static_cast<const FftPlayer&>(*fallback).flags, 0u) << "no stride key: dense";
}

TEST_F(PlayerTest, WithoutAnAnalysisTheEntryPointsWriteSilenceAtTheirStride) {
  struct Case {
    int stride;
    unsigned int monoStep, stereoStep;
  };
  for (const Case c : {Case{1, 1, 1}, Case{4, 4, 8}}) {
    SCOPED_TRACE(c.stride);
    Vantor::Reference<Player> player = Create(c.stride);
    Player::Bindings bindings;
    player->Bind(bindings);
    constexpr unsigned int kCount = 5;
    std::vector<float> mono = Unwritten(8 * kCount), left = Unwritten(8 * kCount), right = Unwritten(8 * kCount);
    EXPECT_FALSE(bindings.RenderMono(*player, kCount, mono.data()));
    EXPECT_FALSE(bindings.RenderStereo(*player, kCount, left.data(), right.data()));
    for (unsigned int i = 0; i < mono.size(); ++i) {
      EXPECT_EQ(mono[i] == 0.0f, i % c.monoStep == 0 && i / c.monoStep < kCount) << i;
      EXPECT_EQ(left[i] == 0.0f, i % c.stereoStep == 0 && i / c.stereoStep < kCount) << i;
      EXPECT_EQ(right[i] == 0.0f, i % c.stereoStep == 0 && i / c.stereoStep < kCount) << i;
    }
    bindings.SetPosition(*player, 10.0);
    EXPECT_EQ(bindings.GetPosition(*player), 0.0);
  }
}

TEST_F(PlayerTest, TheEntryPointsAllocateNothingAndTakeNoLock) {
  Vantor::Reference<Player> player = Create(4);
  Player::Bindings bindings;
  player->Bind(bindings);
  Player::Bindings null;
  Vantor::Detail::NullInstance<Player>::instance->Bind(null);
  std::vector<float> left(8 * 256), right(8 * 256);
  Vantor::Testing::AudioThreadCounter counter;
  for (int block = 0; block < 100; ++block) {
    bindings.SetPosition(*player, 0.0);
    bindings.RenderMono(*player, 256, left.data());
    bindings.RenderStereo(*player, 256, left.data(), right.data());
    null.RenderStereo(*player, 256, left.data(), right.data());
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

class BindingTest : public PlayerTest {
 protected:
  /// Each analysis over planes of its own, which its job may still be reading.
  Vantor::Reference<Analysis> Analyse(float rate, bool stereo, int loop) {
    const std::vector<float>& plane = mPlanes.emplace_back(96000, 0.0f);
    Sample sample;
    sample.left = sample.right = plane.data();
    sample.stereo = stereo;
    sample.frameCount = static_cast<unsigned int>(plane.size());
    sample.sampleRate = rate;
    Properties properties;
    properties.Insert(Detail::kLoop.key, DSP::Integral32(loop));
    return Vantor::Reference<Analysis>(Analysis::Create(sample, properties));
  }
  std::list<std::vector<float>> mPlanes;
};

TEST_F(BindingTest, AnAnalysisIsBoundWithItsRegionAtTheAnalysisRateAndItsSwitches) {
  Vantor::Reference<Player> created = Create(4);
  auto& player = static_cast<FftPlayer&>(*created);
  Vantor::Reference<Analysis> analysis = Analyse(48000.0f, true, 0);
  player.SetSample(*analysis, 1000.0, 5000.0);
  EXPECT_EQ(&player.GetSample(), analysis.Get());
  EXPECT_EQ(analysis->GetRetainCount(), 2u) << "the player holds it";
  EXPECT_EQ(player.regionStart, std::floor(1000.0 * 0.91875));
  EXPECT_EQ(player.regionLength, std::floor(5000.0 * 0.91875));
  EXPECT_EQ(player.flags, FftPlayer::kHasAnalysis | FftPlayer::kTwoChannel | FftPlayer::kStride4);
  player.SetSample(*analysis, 1000.0, 5000.0);
  EXPECT_EQ(analysis->GetRetainCount(), 2u) << "binding the same analysis again holds it once";

  Vantor::Reference<Analysis> looped = Analyse(44100.0f, false, 1);
  player.SetSample(*looped, 0.0, 96000.0);
  EXPECT_EQ(analysis->GetRetainCount(), 1u) << "the old one is let go";
  EXPECT_EQ(player.flags, FftPlayer::kHasAnalysis | FftPlayer::kLoop | FftPlayer::kStride4);
}

TEST_F(BindingTest, TheNullAnalysisOrClearSampleUnbinds) {
  Vantor::Reference<Player> created = Create(1);
  auto& player = static_cast<FftPlayer&>(*created);
  Vantor::Reference<Analysis> analysis = Analyse(44100.0f, false, 1);
  player.SetSample(*analysis, 100.0, 200.0);
  player.SetSample(*Vantor::Detail::NullInstance<Analysis>::instance, 0.0, 0.0);
  EXPECT_EQ(player.flags & FftPlayer::kHasAnalysis, 0);
  EXPECT_EQ(&player.GetSample(), Vantor::Detail::NullInstance<Analysis>::instance);
  EXPECT_EQ(player.regionStart, 100.0) << "the region stays";
  EXPECT_EQ(analysis->GetRetainCount(), 1u);
  player.SetSample(*analysis, 100.0, 200.0);
  player.ClearSample();
  EXPECT_EQ(player.flags & FftPlayer::kHasAnalysis, 0);
  EXPECT_EQ(player.regionStart, 0.0);
  EXPECT_EQ(player.regionLength, 1.0);
  EXPECT_EQ(&player.GetSample(), Vantor::Detail::NullInstance<Analysis>::instance);
}

}  // namespace
}  // namespace Chrona::Testing
