/*
 * Runs the 256 release entries on a voice block filled with repeatable random values and compares
 * the result, byte for byte, with a reference that reads the index flags lane by lane. The index
 * selects amp envelope, modulation envelopes, loop release and the lanes; the group's sustain
 * switches decide which envelopes respond. Each round captures the block, predicts the outcome,
 * runs the entry and captures again. A separate test steps a released lane and compares its fade
 * with numpy, and the last one counts heap calls and locks.
 */
#include "audio/sampler/tests/VoiceTesting.h"

#include "audio/network/MatrixComponent.h"
#include "audio/sampler/ParamIDs.h"
#include "audio/sampler/RenderMath.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>

// The release family against a reference written apart, with run-time
// flags, on randomised blocks; a released lane's fade against numpy.

namespace Sampler::Testing {
namespace {

using V4 = Vantor::Vec::TypeV4;
using Envelope = VoiceBlockState::Envelope;

/// The fields a release may write.
struct Released {
  Envelope amp;
  Envelope mod[VoiceBlockState::kModEnvelopes];
  V4 loopStart, loopEnd, loopLength, loopingMask;

  // Bytes rather than floats, because an all-ones looping mask is a NaN and would never equal
  // itself.
  bool operator==(const Released& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

Released Capture(const VoiceBlockImpl& block) {
  Released out;
  // Clears any padding as well, which the byte comparison and the set of behaviours would
  // otherwise pick up.
  std::memset(&out, 0, sizeof out);
  out.amp = block.ampEnv;
  for (unsigned int e = 0; e < VoiceBlockState::kModEnvelopes; ++e) out.mod[e] = block.modEnv[e];
  out.loopStart = block.loopStart;
  out.loopEnd = block.loopEnd;
  out.loopLength = block.loopLength;
  out.loopingMask = block.loopingMask;
  return out;
}

void ReleaseLane(Envelope& envelope, const Envelope::Parameters& parameters, unsigned int lane) {
  // The phase jumps past attack and hold, and the fall restarts from the current level: base 0
  // plus gain 1 times span 0.6 is again 0.6, so the release begins without a step.
  envelope.phase[lane] = parameters.holdEnd[lane];
  envelope.stageMult[lane] = parameters.releaseMult[lane];
  envelope.fallGain[lane] = 1.0f;
  envelope.baseLevel[lane] = 0.0f;
  envelope.fallSpan[lane] = envelope.level[lane];
}

/// What release index does to a block, lane by lane, the flags read at run time.
Released Reference(const VoiceBlockImpl& block, const GroupImpl& group, unsigned int index) {
  Released out = Capture(block);
  // Bits 4 to 7 select the lanes. Index 0x22, for example, releases the amp envelope of lane 1 and
  // leaves its loop running.
  const bool amp = (index & 2u) != 0, mod = (index & 4u) != 0, loopRelease = (index & 8u) != 0;
  for (unsigned int lane = 0; lane < 4; ++lane) {
    if (((index >> (4 + lane)) & 1u) == 0) continue;
    // An envelope without sustain mode ignores the release and keeps its course, even when its bit
    // is set.
    if (amp && group.IsAmpSustainOn()) ReleaseLane(out.amp, block.ampEnvParams, lane);
    if (mod)
      for (unsigned int e = 0; e < group.GetModEnvCount(); ++e)
        if (group.IsModEnvSustainOn(e)) ReleaseLane(out.mod[e], block.modEnvParams[e], lane);
    // The loop is kept in just one case: an amp release without the loop bit. With the amp bit
    // clear, the loop bit makes no difference.
    if (!amp || loopRelease) {
      // A reversed lane meets its loop at the start and a forward one at the end, so that bound is
      // moved out to 158760000 with the matching sign.
      if (block.reverse[lane] != 0)
        out.loopStart[lane] = std::bit_cast<float>(0xCD1767C4u);
      else
        out.loopEnd[lane] = std::bit_cast<float>(0x4D1767C4u);
      // All four lanes are recomputed, which leaves the others unchanged only because their length
      // already is end - start + 1.
      for (unsigned int all = 0; all < 4; ++all) out.loopLength[all] = out.loopEnd[all] - out.loopStart[all] + 1.0f;
      out.loopingMask[lane] = std::bit_cast<float>(0u);
    }
  }
  return out;
}

class ReleaseFamily : public VoiceTest {
 protected:
  ReleaseFamily() {
    AddZone("mono.wav");
    GroupImpl& group = PlayerGroup();
    group.GetMatrix().AddConnection({true, kSrcModEnv[1], kDstAmp, 0.5f});
    // This envelope stays in sustain mode through all the tests, so the modulation bit always has
    // something to release.
    group.EnableModEnvSustain(0, true);
    Prepare();
    rig.Run({NoteOn(0, 60), NoteOn(0, 62)});
  }
  // Checked here because a fatal assertion cannot be used in a constructor.
  void SetUp() override { ASSERT_TRUE(PlayerGroup().HoldsVoices()) << "both notes sound"; }

  VoiceBlockImpl& FirstBlock() const {
    return static_cast<VoiceBlockImpl&>(*PlayerGroup().GetVoiceBlocks(Player().GetAccess()).GetLast());
  }
  /// Every field a release reads or writes, random; levels and multipliers apart.
  static void Scramble(VoiceBlockImpl& block, std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto envelope = [&](Envelope& e, Envelope::Parameters& p) {
      for (unsigned int lane = 0; lane < 4; ++lane) {
        e.phase[lane] = unit(random);
        e.stageMult[lane] = unit(random);
        e.fallGain[lane] = unit(random);
        e.baseLevel[lane] = unit(random);
        e.fallSpan[lane] = unit(random);
        e.level[lane] = unit(random);
        // At least 1 while the phase stays below 1, so moving the phase to the end of the hold
        // always shows.
        p.holdEnd[lane] = 1.0f + unit(random);
        p.releaseMult[lane] = unit(random);
      }
    };
    envelope(block.ampEnv, block.ampEnvParams);
    for (unsigned int e = 0; e < VoiceBlockState::kModEnvelopes; ++e) envelope(block.modEnv[e], block.modEnvParams[e]);
    for (unsigned int lane = 0; lane < 4; ++lane) {
      block.reverse[lane] = static_cast<std::uint8_t>(random() % 2);
      // Whole numbers of this size are exact in a float, so the length below has no rounding
      // error.
      block.loopStart[lane] = std::floor(unit(random) * 1000.0f);
      block.loopEnd[lane] = block.loopStart[lane] + std::floor(unit(random) * 1000.0f);
      // Must agree with the bounds, as a release recomputes the length of unselected lanes too.
      // Bounds 100 and 300 give 201.
      block.loopLength[lane] = block.loopEnd[lane] - block.loopStart[lane] + 1.0f;
      block.loopingMask[lane] = std::bit_cast<float>(0xFFFFFFFFu);
    }
  }
};

TEST_F(ReleaseFamily, EveryEntryReleasesAsTheReferenceWithNinetyOneDistinctBehaviours) {
  GroupImpl& group = PlayerGroup();
  VoiceBlockImpl& block = FirstBlock();
  ASSERT_EQ(group.GetModEnvCount(), 2u);
  std::set<GroupImpl::ReleaseFn> entries;
  // The amp and the second modulation envelope swap modes between the rounds, so each is seen both
  // responding and ignoring.
  for (const bool ampSustain : {true, false}) {
    group.EnableSustain(ampSustain);
    group.EnableModEnvSustain(1, !ampSustain);
    Prepare();
    ASSERT_EQ(block.group, &group) << "a render between the rounds ended no voice";
    std::set<std::string> behaviours;
    for (unsigned int index = 0; index < 256; ++index) {
      entries.insert(GroupImpl::ReleaseRoutine(index));
      std::mt19937 random(1234);  // the same block for every index
      Scramble(block, random);
      // Predicted before the entry runs, since the reference reads the block that the entry
      // overwrites.
      const Released expected = Reference(block, group, index);
      GroupImpl::ReleaseRoutine(index)(block);
      const Released got = Capture(block);
      EXPECT_TRUE(got == expected) << "entry " << index << " amp sustain " << ampSustain;
      behaviours.insert(std::string(reinterpret_cast<const char*>(&got), sizeof got));
    }
    if (ampSustain) {
      // With the amp bit clear there are 2 outcomes, by the modulation bit; with it set there are
      // 4, by modulation and loop bit. Those 6 times 15 non-empty lane sets make 90, and no lane
      // at all adds the unchanged block. The other round has fewer, as its amp envelope does not
      // respond.
      EXPECT_EQ(behaviours.size(), 91u) << "bit 0 adds nothing, bit 3 acts only with bit 1";
    }
  }
  // Indices that behave alike must still be functions of their own.
  EXPECT_EQ(entries.size(), 256u);
}

TEST_F(ReleaseFamily, AReleasedLaneFadesGeometricallyFromItsLevelAsNumpyComputes) {
  VoiceBlockImpl& block = FirstBlock();
  const unsigned int lane = 1;
  // The level, hold end and multiplier set here must match the numbers in the request line below,
  // or the two fades start apart.
  block.ampEnv.level[lane] = 0.6180339f;
  block.ampEnvParams.holdEnd[lane] = 1.0f;
  block.ampEnvParams.attackStep[lane] = 0.0f;
  block.ampEnvParams.releaseMult[lane] = 0.99584f;
  // Index 0x22; it takes effect only because the amp envelope is in sustain mode.
  GroupImpl::ReleaseRoutine(0x02u | (0x10u << lane))(block);
  constexpr int kSteps = 12;
  std::vector<std::uint32_t> levels;
  // Each step scales the level by 0.99584, and its bits are kept, so an error in rounding order
  // shows at the step where it arises.
  for (int i = 0; i < kSteps; ++i)
    levels.push_back(std::bit_cast<std::uint32_t>(Detail::StepEnvelope(block.ampEnvParams, block.ampEnv)[lane]));

  WriteNative(Native("fade.txt"), "fade 0.6180339 1.0 0.99584 " + std::to_string(kSteps) + "\n");
  int status = 0;
  std::istringstream answer(Run(
      std::string(kPython) + " '" KERF_SAMPLER_TEST_DATA "/pages_release.py' < '" + Native("fade.txt") + "'", &status));
  // Fatal, because the words parsed below exist only if the script ran.
  ASSERT_EQ(status, 0) << "python3 with numpy runs the script";
  for (int i = 0; i < kSteps; ++i) {
    std::string hex;
    answer >> hex;
    EXPECT_EQ(levels[i], static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16))) << "step " << i;
  }
}

TEST_F(ReleaseFamily, ReleasesNeitherAllocateNorLock) {
  VoiceBlockImpl& block = FirstBlock();
  Vantor::Testing::AudioThreadCounter counter;
  // The block needs no reset between entries: a release reads the level but does not change it, so
  // it can be repeated.
  for (unsigned int index = 0; index < 256; ++index) GroupImpl::ReleaseRoutine(index)(block);
  // Covers the group's own path to the entries as well as the direct calls.
  PlayerGroup().ReleaseVoices(Player().GetAccess());
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
}

}  // namespace
}  // namespace Sampler::Testing
