/*
 * Checks how players are created, bound to an analysis and released from it, largely by reading
 * the fields of an FftPlayer. Bind fills a table of function pointers, and the tests call those
 * pointers with the player as an argument. Which pointers are chosen depends on the player's
 * flags, and the stride setting, SetSample, ClearSample and the pitch parameter change those, so a
 * table filled before such a change may no longer fit the player. The fixture for bound players
 * makes analyses over zeroed planes, and the rendered output is compared with nothing but silence.
 */
#include "audio/timestretch/FftAnalysis.h"
#include "audio/timestretch/FftPlayer.h"
#include "audio/timestretch/NullPlayer.h"
#include "audio/timestretch/Player.h"
#include "audio/timestretch/tests/ChronaFixture.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <list>
#include <vector>

// Creating players, the null player and the entry points of a player
// without an analysis.

namespace Chrona::Testing {
namespace {

// The transform size of a player made without a size setting. The buffer sizes expected below are
// multiples or fractions of it.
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

// NaN compares unequal to zero, so an element that was not written is not counted. Each true
// comparison adds 1.
unsigned int Zeros(const std::vector<float>& buffer) {
  unsigned int zeros = 0;
  for (float value : buffer) zeros += value == 0.0f;
  return zeros;
}

TEST_F(PlayerTest, TheNullPlayerRendersCountZerosAndStops) {
  Player& null = *Vantor::Detail::NullInstance<Player>::instance;
  Player::Bindings bindings;
  null.Bind(bindings);
  // A count of 0 must leave all eight elements as NaN. It follows the count of 3 so that both pass
  // through the same bindings.
  for (const unsigned int count : {3u, 0u}) {
    std::vector<float> left = Unwritten(8), right = Unwritten(8), mono = Unwritten(8);
    EXPECT_FALSE(bindings.RenderStereo(null, count, left.data(), right.data()));
    EXPECT_FALSE(bindings.RenderMono(null, count, mono.data()));
    EXPECT_EQ(Zeros(left), count);
    EXPECT_EQ(Zeros(right), count);
    EXPECT_EQ(Zeros(mono), count);
    // The totals above allow exactly count zeros. Finding them in the first count elements of the
    // left buffer therefore proves that nothing after them was written.
    for (unsigned int i = 0; i < count; ++i) EXPECT_EQ(left[i], 0.0f) << "the first count, contiguous";
  }
  // The null player is shared, so a position stored in it would show up for its other users. It
  // has to drop the value and keep reporting 0.
  bindings.SetPosition(null, 1000.0);
  EXPECT_EQ(bindings.GetPosition(null), 0.0);
  EXPECT_EQ(&null.GetSample(), Vantor::Detail::NullInstance<Analysis>::instance);
}

TEST_F(PlayerTest, ANewPlayerIsBoundToTheNullAnalysisWithEveryBufferAllocated) {
  Vantor::Reference<Player> created = Create(1);
  // This must stop the test on failure, because the static_cast after it does no check of its own.
  ASSERT_TRUE(created->IsA<FftPlayer>());
  const auto& player = static_cast<const FftPlayer&>(*created);
  EXPECT_EQ(&player.GetSample(), Vantor::Detail::NullInstance<Analysis>::instance);
  EXPECT_EQ(player.fft, &static_cast<Library&>(*mLibrary).sharedPlan);
  EXPECT_EQ(player.regionStart, 0.0);
  EXPECT_EQ(player.regionLength, 1.0);
  EXPECT_EQ(player.grainHop, 256u);
  // A frame's full-reset number is cut to 15 bits before it is compared with this one, so 0xFFFF
  // can't match and the first frame resets the upper bins.
  EXPECT_EQ(player.storedFullReset, 0xFFFF);
  EXPECT_EQ(player.outputHop, 256.0f);
  EXPECT_EQ(player.speed, 1.0);
  EXPECT_EQ(player.pitch, 1.0f);
  EXPECT_EQ(player.flags, 0u);
  for (unsigned int channel = 0; channel < 2; ++channel) {
    SCOPED_TRACE(channel);
    ASSERT_EQ(player.synthPhases[channel].GetSize(), kN);
    for (float phase : player.synthPhases[channel]) ASSERT_EQ(phase, 0.0f);
    // One entry serves four bins, so 256 entries cover bins 0 to 1023, the lower half. The upper
    // half shares storedFullReset.
    ASSERT_EQ(player.storedResetRows[channel].GetSize(), kN / 8);
    // Four records of four lanes give room for 16 overlapping grains per channel.
    ASSERT_EQ(player.grainStore[channel].GetSize(), kN / 512);
    for (const FftPlayer::GrainRecord& record : player.grainStore[channel]) {
      // Four lanes of 2048 samples, plus two. A masked read index reaches 8191 at most, and cubic
      // interpolation also reads two samples further, at 8193, which is the last element.
      ASSERT_EQ(record.samples.GetSize(), 4 * kN + 2);
      for (unsigned int i = 0; i < record.samples.GetSize(); ++i)
        ASSERT_EQ(record.samples.GetData()[i], DSP::FFT::Complex(0.0f, 0.0f)) << i;
      for (int lane = 0; lane < 4; ++lane) {
        // The lanes lie end to end in one buffer, at 0, 2048, 4096 and 6144. The mask 8191 spans
        // all four, while the limit of 2048 ends each lane's own sound.
        EXPECT_EQ(record.laneOffsets[lane], lane * static_cast<int>(kN));
        EXPECT_EQ(record.laneMasks[lane], static_cast<int>(4 * kN - 1));
        EXPECT_EQ(record.laneLimits[lane], static_cast<float>(kN));
        EXPECT_EQ(record.lanePositions[lane], 0.0f);
        EXPECT_EQ(record.laneSteps[lane], 1.0f);
      }
    }
    // Creation makes the middle hop-size choice, so the lane choice always has records.
    EXPECT_EQ(player.grainBanks[channel].count, 2u);
    EXPECT_EQ(player.grainBanks[channel].records, player.grainStore[channel].GetData());
  }
  EXPECT_EQ(player.frameCache.work.GetSize(), 2 * kN);
  for (const auto& slot : player.frameCache.slots) {
    // Frame numbers come from a position held to 32 bits and divided by the analysis hop, which is
    // at least 64. They stay far below this value, so an empty slot can't be mistaken for a stored
    // frame.
    EXPECT_EQ(slot.frame, 0x7FFFFFFF);
    // Both channels share a slot, and the second starts at kN.
    ASSERT_EQ(slot.bins.GetSize(), 2 * kN);
  }
}

TEST_F(PlayerTest, OnlyStrideFourSelectsTheInterleavedOutput) {
  struct Case {
    int stride;
    bool stride4;
  };
  // Strides 2 and 3 lie within the setting's range of 1 to 4, yet they must give the same dense
  // output as 1.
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
    // The distance in floats between two written samples. At stride 4 a mono sample lands on every
    // fourth float and a stereo sample on every eighth.
    unsigned int monoStep, stereoStep;
  };
  for (const Case c : {Case{1, 1, 1}, Case{4, 4, 8}}) {
    SCOPED_TRACE(c.stride);
    Vantor::Reference<Player> player = Create(c.stride);
    Player::Bindings bindings;
    player->Bind(bindings);
    constexpr unsigned int kCount = 5;
    // The widest case writes at 0, 8, 16, 24 and 32, so 40 floats hold it and leave a tail that
    // must remain NaN.
    std::vector<float> mono = Unwritten(8 * kCount), left = Unwritten(8 * kCount), right = Unwritten(8 * kCount);
    EXPECT_FALSE(bindings.RenderMono(*player, kCount, mono.data()));
    EXPECT_FALSE(bindings.RenderStereo(*player, kCount, left.data(), right.data()));
    for (unsigned int i = 0; i < mono.size(); ++i) {
      // The comparison works both ways: an expected zero must be there, and any other element must
      // still be NaN. At stride 4 the mono zeros are at 0, 4, 8, 12 and 16.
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
  // A stereo render of 256 frames at stride 4 reaches index 255 * 8 = 2040, so each side needs
  // about eight floats per frame.
  std::vector<float> left(8 * 256), right(8 * 256);
  // The player, bindings and buffers are made before the counter, so their allocations stay out of
  // the totals.
  Vantor::Testing::AudioThreadCounter counter;
  for (int block = 0; block < 100; ++block) {
    bindings.SetPosition(*player, 0.0);
    bindings.RenderMono(*player, 256, left.data());
    bindings.RenderStereo(*player, 256, left.data(), right.data());
    null.RenderStereo(*player, 256, left.data(), right.data());
  }
  // Counting ends before the totals are checked, so whatever the checks do themselves is left out.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}


TEST_F(PlayerTest, EveryBufferIsSixteenByteAligned) {
  Vantor::Reference<Player> created = Create(1);
  const auto& player = static_cast<const FftPlayer&>(*created);
  // The pointers are gathered first and checked in one loop, so the index in a failure message
  // refers to the order of insertion here.
  std::vector<const void*> buffers = {player.frameCache.work.GetData()};
  for (const auto& slot : player.frameCache.slots) buffers.push_back(slot.bins.GetData());
  for (unsigned int channel = 0; channel < 2; ++channel) {
    buffers.push_back(player.synthPhases[channel].GetData());
    buffers.push_back(player.storedResetRows[channel].GetData());
    for (const FftPlayer::GrainRecord& record : player.grainStore[channel]) {
      buffers.push_back(record.samples.GetData());
      // This array sits inside the record itself, so the check also covers how the array of
      // records is placed in memory.
      buffers.push_back(record.lanePositions);
    }
  }
  for (std::size_t i = 0; i < buffers.size(); ++i)
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffers[i]) % 16, 0u) << "buffer " << i;
}

// A transform starts at each channel of a cache slot and at each lane of a grain record, not just
// where an allocation begins. Each of those starts therefore has to be on a 32-byte boundary.
TEST_F(PlayerTest, EveryTransformedBlockIsAlignedForTheWidestKernels) {
  Vantor::Reference<Player> created = Create(1);
  const auto& player = static_cast<const FftPlayer&>(*created);
  std::vector<const void*> blocks;
  for (const auto& slot : player.frameCache.slots)
    for (unsigned int channel = 0; channel < 2; ++channel) blocks.push_back(slot.bins.GetData() + channel * kN);
  for (unsigned int channel = 0; channel < 2; ++channel)
    for (const FftPlayer::GrainRecord& record : player.grainStore[channel])
      for (int lane = 0; lane < 4; ++lane) blocks.push_back(record.samples.GetData() + record.laneOffsets[lane]);
  for (std::size_t i = 0; i < blocks.size(); ++i)
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % 32, 0u) << "block " << i;
}

/// The entry points Bind gives for every flag set.
std::vector<Player::Bindings> BindAll(FftPlayer& player) {
  // Five flags give 32 combinations, and the flag value itself is the index into the table.
  std::vector<Player::Bindings> table(32);
  for (unsigned int index = 0; index < 32; ++index) {
    // The flags are written directly, without binding an analysis. That is enough to choose entry
    // points, but those in the table must not be called on this player in this state.
    player.flags = static_cast<std::uint8_t>(index);
    player.Bind(table[index]);
  }
  // The player is left with all five flags set, so a caller that goes on using it has to put its
  // flags back.
  return table;
}

// The pointer to member picks one entry point, so the same comparison serves all of them despite
// their different signatures.
template <class Function>
bool Same(const std::vector<Player::Bindings>& table, unsigned int a, unsigned int b, Function Player::Bindings::*slot) {
  return table[a].*slot == table[b].*slot;
}

TEST_F(PlayerTest, TheTableOfThirtyTwoFollowsTheFlagsRule) {
  Vantor::Reference<Player> created = Create(1);
  const std::vector<Player::Bindings> table = BindAll(static_cast<FftPlayer&>(*created));
  using B = Player::Bindings;
  // Sets drop duplicates, so their final sizes are the numbers of distinct functions.
  std::set<void*> positioning, mono, stereo;
  for (unsigned int index = 0; index < 32; ++index) {
    SCOPED_TRACE(index);
    const B& entry = table[index];
    const bool stride4 = (index & FftPlayer::kStride4) != 0;
    // Without an analysis the stride is the one flag that matters, and only for the two renders.
    // The loop, channel and cubic flags must change nothing.
    if ((index & FftPlayer::kHasAnalysis) == 0) {
      EXPECT_EQ(entry.SetPosition, &NullPlayer::SetPosition);
      EXPECT_EQ(entry.GetPosition, &NullPlayer::GetPosition);
      EXPECT_EQ(entry.RenderMono, stride4 ? &FftPlayer::NullRenderMono<true> : &FftPlayer::NullRenderMono<false>);
      EXPECT_EQ(entry.RenderStereo,
                stride4 ? &FftPlayer::NullRenderStereo<true> : &FftPlayer::NullRenderStereo<false>);
      continue;
    }
    EXPECT_EQ(entry.GetPosition, &FftPlayer::GetPosition);
    EXPECT_NE(entry.SetPosition, &NullPlayer::SetPosition);
    positioning.insert(reinterpret_cast<void*>(entry.SetPosition));
    mono.insert(reinterpret_cast<void*>(entry.RenderMono));
    stereo.insert(reinterpret_cast<void*>(entry.RenderStereo));
    // The step of two visits the odd indices. This relies on kHasAnalysis being the lowest bit, as
    // does the use of index - 1 below for the same flags without an analysis.
    for (unsigned int other = 1; other < 32; other += 2) {
      const unsigned int differ = index ^ other;
      // Positioning depends on looping and channel count alone, so entries that differ just in
      // kCubic or kStride4 must share it. The renders must differ for any change of flag.
      EXPECT_EQ(Same(table, index, other, &B::SetPosition), (differ & (FftPlayer::kLoop | FftPlayer::kTwoChannel)) == 0)
          << other;
      EXPECT_EQ(Same(table, index, other, &B::RenderMono), differ == 0) << other;
      EXPECT_EQ(Same(table, index, other, &B::RenderStereo), differ == 0) << other;
    }
    EXPECT_NE(entry.RenderMono, table[index - 1].RenderMono) << "not the silent one";
    EXPECT_NE(entry.RenderStereo, table[index - 1].RenderStereo) << "not the silent one";
  }
  // Two flags give four positioning functions. Four flags give sixteen of each render.
  EXPECT_EQ(positioning.size(), 4u);
  EXPECT_EQ(mono.size(), 16u);
  EXPECT_EQ(stereo.size(), 16u);
}

// Adds analyses to the fixture. Their planes belong to the fixture and so outlive the references
// held by a test body.
class BindingTest : public PlayerTest {
 protected:
  /// Each analysis over planes of its own, which its job may still be reading.
  Vantor::Reference<Analysis> Analyse(float rate, bool stereo, int loop) {
    // The reference stays valid when more planes are added, because a std::list does not move its
    // elements. A vector of planes could move them while an analysis still points at one.
    const std::vector<float>& plane = mPlanes.emplace_back(96000, 0.0f);
    Sample sample;
    // Both sides use one plane even when stereo is false, so the channel count can follow only
    // from the stereo field.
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
  // The region is given in source frames and stored at the analysis rate. The ratio is 44100 /
  // 48000 = 0.91875, so 1000 becomes 918.75 and is floored to 918, and 5000 becomes 4593.
  player.SetSample(*analysis, 1000.0, 5000.0);
  EXPECT_EQ(&player.GetSample(), analysis.Get());
  // One count belongs to the test's own reference and one to the player.
  EXPECT_EQ(analysis->GetRetainCount(), 2u) << "the player holds it";
  EXPECT_EQ(player.regionStart, std::floor(1000.0 * 0.91875));
  EXPECT_EQ(player.regionLength, std::floor(5000.0 * 0.91875));
  EXPECT_EQ(player.flags, FftPlayer::kHasAnalysis | FftPlayer::kTwoChannel | FftPlayer::kStride4);
  player.SetSample(*analysis, 1000.0, 5000.0);
  EXPECT_EQ(analysis->GetRetainCount(), 2u) << "binding the same analysis again holds it once";

  // This source is already at 44100, so its ratio is 1. Being mono and looped, it must clear
  // kTwoChannel and set kLoop, while kStride4 stays from creation.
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
  // The null analysis releases the old one, but the region passed with it is ignored: the start
  // stays at 100, not 0.
  player.SetSample(*Vantor::Detail::NullInstance<Analysis>::instance, 0.0, 0.0);
  EXPECT_EQ(player.flags & FftPlayer::kHasAnalysis, 0);
  EXPECT_EQ(&player.GetSample(), Vantor::Detail::NullInstance<Analysis>::instance);
  EXPECT_EQ(player.regionStart, 100.0) << "the region stays";
  EXPECT_EQ(analysis->GetRetainCount(), 1u);
  player.SetSample(*analysis, 100.0, 200.0);
  // Unlike binding the null analysis, this also puts the region back to the start of 0 and length
  // of 1 that a new player has.
  player.ClearSample();
  EXPECT_EQ(player.flags & FftPlayer::kHasAnalysis, 0);
  EXPECT_EQ(player.regionStart, 0.0);
  EXPECT_EQ(player.regionLength, 1.0);
  EXPECT_EQ(&player.GetSample(), Vantor::Detail::NullInstance<Analysis>::instance);
}

TEST_F(BindingTest, BindingAgainFollowsTheSampleAndThePitch) {
  Vantor::Reference<Player> created = Create(4);
  auto& player = static_cast<FftPlayer&>(*created);
  const std::vector<Player::Bindings> table = BindAll(player);
  // BindAll left all flags set, so this restores what a new player of stride 4 has.
  player.flags = FftPlayer::kStride4;
  Vantor::Reference<Analysis> analysis = Analyse(44100.0f, true, 1);
  // Cubic interpolation starts above 1.1, and 1.1 itself still reads linearly. The second value
  // tests that edge.
  const float cubic = 1.2f, linear = 1.1f;
  // One change and the flags expected after it. The steps run on the same player and build on each
  // other, so their order matters.
  struct Step {
    const char* what;
    std::function<void()> change;
    // Serves both as the expected flag value and as the index into the table.
    unsigned int index;
  };
  const Step steps[] = {
      {"a new player", [] {}, FftPlayer::kStride4},
      {"a looped stereo analysis", [&] { player.SetSample(*analysis, 0.0, 1000.0); },
       FftPlayer::kHasAnalysis | FftPlayer::kLoop | FftPlayer::kTwoChannel | FftPlayer::kStride4},
      {"pitch above 1.1", [&] { player.SetParameter(FftPlayer::kPitchKey, kFloat32, &cubic); },
       FftPlayer::kHasAnalysis | FftPlayer::kLoop | FftPlayer::kTwoChannel | FftPlayer::kCubic | FftPlayer::kStride4},
      {"cleared: the switches stay, unused", [&] { player.ClearSample(); },
       FftPlayer::kLoop | FftPlayer::kTwoChannel | FftPlayer::kCubic | FftPlayer::kStride4},
      {"pitch back to 1.1", [&] { player.SetParameter(FftPlayer::kPitchKey, kFloat32, &linear); },
       FftPlayer::kLoop | FftPlayer::kTwoChannel | FftPlayer::kStride4},
      {"bound again", [&] { player.SetSample(*analysis, 0.0, 1000.0); },
       FftPlayer::kHasAnalysis | FftPlayer::kLoop | FftPlayer::kTwoChannel | FftPlayer::kStride4},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(player.flags, step.index);
    Player::Bindings bindings;
    // Bindings are taken anew after each step, since those filled earlier keep the old function
    // pointers.
    player.Bind(bindings);
    EXPECT_EQ(bindings.SetPosition, table[step.index].SetPosition);
    EXPECT_EQ(bindings.GetPosition, table[step.index].GetPosition);
    EXPECT_EQ(bindings.RenderMono, table[step.index].RenderMono);
    EXPECT_EQ(bindings.RenderStereo, table[step.index].RenderStereo);
  }
}

TEST_F(BindingTest, PositionIsInSourceFramesFromTheRegionStart) {
  Vantor::Reference<Player> created = Create(1);
  auto& player = static_cast<FftPlayer&>(*created);
  Vantor::Reference<Analysis> analysis = Analyse(48000.0f, false, 0);
  player.SetSample(*analysis, 1000.0, 5000.0);
  Player::Bindings bindings;
  player.Bind(bindings);
  // The result is (position - regionStart) / ratio. Here that is -918 / 0.91875, about -999.18,
  // because SetSample leaves position where it was.
  EXPECT_DOUBLE_EQ(bindings.GetPosition(player), -std::floor(1000.0 * 0.91875) / 0.91875) << "position is still 0";
  // 250 source frames are 229.6875 frames at the analysis rate.
  player.position = player.regionStart + 0.91875 * 250.0;
  EXPECT_DOUBLE_EQ(bindings.GetPosition(player), 250.0);
}

TEST_F(BindingTest, ANewBindingEmptiesTheFrameCache) {
  // The cache is keyed by frame index alone: a kept slot played a frame of the old analysis.
  Vantor::Reference<Player> created = Create(1);
  auto& player = static_cast<FftPlayer&>(*created);
  Vantor::Reference<Analysis> analysis = Analyse(44100.0f, false, 0);
  const std::vector<std::function<void()>> changes = {
      [&] { player.SetSample(*analysis, 0.0, 100.0); },
      [&] { player.SetSample(*Vantor::Detail::NullInstance<Analysis>::instance, 0.0, 100.0); },
      [&] { player.ClearSample(); }};
  for (std::size_t i = 0; i < changes.size(); ++i) {
    // The slots are filled again before each change. Otherwise the second and third changes would
    // find them already empty and prove nothing.
    for (int slot = 0; slot < 4; ++slot) player.frameCache.slots[slot].frame = slot;
    changes[i]();
    for (const auto& slot : player.frameCache.slots) EXPECT_EQ(slot.frame, FftPlayer::kNoFrame) << "change " << i;
  }
}

// Two of a new player's four records are in use, so records 0 and 1 are parked, while 2 and 3 keep
// the 0.0 from creation.
TEST_F(BindingTest, SetSampleParksOnlyTheLanesInUse) {
  Vantor::Reference<Player> created = Create(1);
  auto& player = static_cast<FftPlayer&>(*created);
  Vantor::Reference<Analysis> analysis = Analyse(44100.0f, false, 0);
  player.SetSample(*analysis, 0.0, 100.0);
  for (unsigned int channel = 0; channel < 2; ++channel)
    for (unsigned int record = 0; record < 4; ++record)
      for (float lane : player.grainStore[channel][record].lanePositions)
        EXPECT_EQ(lane, record < 2 ? FftPlayer::kParked : 0.0f) << channel << " " << record;
}

TEST_F(BindingTest, ParametersBindingAndTheBoundEntryPointsAllocateNothingAndTakeNoLock) {
  Vantor::Reference<Player> created = Create(4);
  auto& player = static_cast<FftPlayer&>(*created);
  Vantor::Reference<Analysis> analysis = Analyse(44100.0f, true, 1);
  player.SetSample(*analysis, 0.0, 1000.0);
  // The job's thread ends first: the counter swaps the allocator it would still use.
  ASSERT_TRUE(WaitFinished(*analysis));
  analysis->Cancel();
  std::vector<float> left(8 * 256), right(8 * 256);
  // The two pitches lie on either side of 1.1, so kCubic flips from block to block and Bind has to
  // choose different renders.
  const float pitches[] = {1.2f, 0.9f};
  const std::int32_t choices[] = {1, -1};
  Vantor::Testing::AudioThreadCounter counter;
  for (int block = 0; block < 50; ++block) {
    player.SetParameter(FftPlayer::kPitchKey, kFloat32, &pitches[block % 2]);
    player.SetParameter(FftPlayer::kHopSizeKey, kInt32, &choices[block % 2]);
    player.SetParameter(FftPlayer::kPanKey, kFloat32, &pitches[block % 2]);
    Player::Bindings bindings;
    // Binding is inside the counted loop because the pitch change before it alters the flags, so
    // it has to be as free of allocations and locks as rendering.
    player.Bind(bindings);
    bindings.SetPosition(player, 10.0);
    bindings.RenderMono(player, 256, left.data());
    bindings.RenderStereo(player, 256, left.data(), right.data());
    EXPECT_EQ(bindings.GetPosition, &FftPlayer::GetPosition);
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

}  // namespace
}  // namespace Chrona::Testing
