/*
 * Builds what the render tests share: synthetic sound, a finished analysis of it and a bound
 * player on that analysis. A test analyses first, passes the result to Make and then drives the
 * player through the bindings it handed in. The fixture holds the planes, analyses and players, so
 * the references it returns outlive the call that made them. A separate helper compares the state
 * that two renders left behind.
 */
#pragma once

#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/FftPlayer.h"
#include "audio/timestretch/Player.h"
#include "audio/timestretch/tests/ChronaFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <list>
#include <random>
#include <vector>

namespace Chrona::Testing {

constexpr double kPi = 3.14159265358979323846;

/// Two sines and a decaying noise hit every quarter second, so that
/// transients reset some bands and not others.
inline std::vector<float> Mixture(unsigned int frames, unsigned int seed) {
  std::minstd_rand random(seed);
  std::vector<float> plane(frames);
  for (unsigned int i = 0; i < frames; ++i) {
    const double t = i / 44100.0;
    // The envelope restarts at each multiple of 11025 frames and falls to 1/e after 600 frames, so
    // a hit has died away before the next.
    const double hit = std::exp(-static_cast<double>(i % 11025) / 600.0);
    const double noise = static_cast<double>(random()) / 2147483647.0 - 0.5;
    // The seed moves the first sine as well as the noise: seed 1 gives 460 Hz and seed 2 gives 480
    // Hz, so AnalyseMixture's two channels differ.
    plane[i] = static_cast<float>(0.35 * std::sin(2 * kPi * (440.0 + 20.0 * seed) * t) +
                                  0.2 * std::sin(2 * kPi * 1234.5 * t) + 0.4 * hit * noise);
  }
  return plane;
}

struct Play {
  double start = 3000.0, length = 20000.0;
  float pitch = 1.0f;
  float speed = 1.0f;
  std::int32_t choice = 0;
  int stride = 1;
};

class RenderTest : public ChronaTest {
 protected:
  void SetUp() override {
    ChronaTest::SetUp();
    Hold();
  }
  void TearDown() override {
    // Drops the analyses before the base class tears down; left to the destructor, they would go
    // after it.
    mAnalyses.clear();
    ChronaTest::TearDown();
  }

  /// The finished analysis of planes kept by the fixture.
  const FftAnalysis& Analyse(std::vector<float> left, std::vector<float> right, bool stereo, bool loop,
                             int hopSize = 128, float rate = 44100.0f) {
    // The sample keeps raw pointers into these planes. List nodes stay put as more are added, so
    // earlier pointers remain valid.
    const std::vector<float>& l = mPlanes.emplace_back(std::move(left));
    const std::vector<float>& r = mPlanes.emplace_back(std::move(right));
    Sample sample;
    sample.left = l.data();
    sample.right = r.data();
    sample.stereo = stereo;
    sample.frameCount = static_cast<unsigned int>(l.size());
    sample.sampleRate = rate;
    Properties properties;
    properties.Insert(Detail::kLoop.key, DSP::Integral32(loop ? 1 : 0));
    properties.Insert(Detail::kHopSize.key, DSP::Integral32(hopSize));
    Vantor::Reference<Analysis> analysis(Analysis::Create(sample, properties));
    // An EXPECT because ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(WaitFinished(*analysis));
    mAnalyses.push_back(analysis);
    return static_cast<const FftAnalysis&>(*analysis);
  }
  const FftAnalysis& AnalyseMixture(bool stereo, bool loop, unsigned int frames = 40000) {
    return Analyse(Mixture(frames, 1), Mixture(frames, 2), stereo, loop);
  }

  /// A player on analysis with setup's parameters, bound.
  FftPlayer& Make(const FftAnalysis& analysis, const Play& setup, Player::Bindings& bindings) {
    Properties properties;
    properties.Insert(Detail::kPlayerStride.key, DSP::Integral32(setup.stride));
    // This reference into mPlayers is used while the player is set up, and the list keeps it valid
    // when later players are added.
    Vantor::Reference<Player>& player = mPlayers.emplace_back(Player::Create(properties));
    player->SetSample(analysis, setup.start, setup.length);
    player->SetParameter(FftPlayer::kHopSizeKey, kInt32, &setup.choice);
    player->SetParameter(FftPlayer::kPitchKey, kFloat32, &setup.pitch);
    player->SetParameter(FftPlayer::kSpeedKey, kFloat32, &setup.speed);
    player->Bind(bindings);
    return static_cast<FftPlayer&>(*player);
  }

  std::list<std::vector<float>> mPlanes;
  std::vector<Vantor::Reference<Analysis>> mAnalyses;
  std::list<Vantor::Reference<Player>> mPlayers;
};

/// The state a render leaves behind, for comparing two players; the running
/// phases and the cache slots too when exact.
inline void ExpectSameState(const FftPlayer& a, const FftPlayer& b, bool exact = false) {
  EXPECT_DOUBLE_EQ(a.position, b.position);
  EXPECT_DOUBLE_EQ(a.countdown, b.countdown);
  EXPECT_EQ(a.frameCounter, b.frameCounter);
  EXPECT_EQ(a.beforeEnd, b.beforeEnd);
  EXPECT_EQ(a.storedFullReset, b.storedFullReset);
  // Lane k of a channel lives in row k / 4 at index k % 4, so 16 lanes are compared.
  for (unsigned int channel = 0; channel < 2; ++channel)
    for (unsigned int r = 0; r < 4; ++r)
      for (int lane = 0; lane < 4; ++lane) {
        EXPECT_FLOAT_EQ(a.grainStore[channel][r].lanePositions[lane], b.grainStore[channel][r].lanePositions[lane])
            << channel << " " << r << " " << lane;
        EXPECT_EQ(a.grainStore[channel][r].laneSteps[lane], b.grainStore[channel][r].laneSteps[lane]);
      }
  // Stepped comparisons with the plain reference stop here. An ASSERT below leaves this helper at
  // the first mismatch, not the calling test.
  if (!exact) return;
  for (unsigned int channel = 0; channel < 2; ++channel) {
    for (unsigned int k = 0; k < a.synthPhases[channel].GetSize(); ++k)
      ASSERT_EQ(a.synthPhases[channel][k], b.synthPhases[channel][k]) << channel << " " << k;
    for (unsigned int j = 0; j < a.storedResetRows[channel].GetSize(); ++j)
      ASSERT_EQ(a.storedResetRows[channel][j], b.storedResetRows[channel][j]);
  }
  for (int s = 0; s < 4; ++s) EXPECT_EQ(a.frameCache.slots[s].frame, b.frameCache.slots[s].frame);
  EXPECT_EQ(a.frameCache.next, b.frameCache.next);
}

}  // namespace Chrona::Testing
