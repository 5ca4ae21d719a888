#include "audio/sampler/GroupImpl.h"

#include "audio/sampler/Class.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/RenderMath.h"

#include <algorithm>
#include <bit>
#include <xmmintrin.h>

// The parameter-page family: what the group's dirty pages compute from
// their values, once per span at most (and when CreateVoice takes a block).
//
//   flag  page         computes
//   ----  -----------  -------------------------------------------------------
//   0     Main         the product's own values first; the pitch vector (pitch,
//                      engine X, engine Y, 0) and the reverse switch
//   1     Level        the level vector: gain, pan, send 1, send 2 (gains tapered)
//   2     Fx           the eight voice-effect values
//   3     AmpEnv       the amplitude envelope's settings; release bit 1
//   4     XyPad        (read where they are used)
//   5     ModEnv       each modulation envelope's settings
//   6     LFO          each LFO's wave, rate and phase step (a synced one's cycle in ticks)
//
// The pitch, level and effect sections raise their run-time render bits
// (pitch 1, effects 2, level 4) in one OR, so the group render glides the
// blocks toward the new targets until they settle; the caller then chooses
// the group's routines again.

namespace Sampler {

namespace {

using Detail::V4;

/// The gain of a normalised level, the inverse of the normal taper:
/// (2^(3.5 x) - 1) / 5.1681976, 1 at about 0.75, folded as ((2^i k) p) - k
/// over the cubic's factors with k = 1 / 5.1681976.
float Taper(float x) noexcept {
  constexpr float k = std::bit_cast<float>(0x3E462285u);
  const Detail::CubicExp2Factors factors = Detail::SplitCubicExp2(3.5f * x);
  return (factors.power * k) * factors.polynomial + (-k);
}

/// An envelope page's settings. Six values: attack, hold, decay, sustain,
/// release, velocity. Four: attack, hold, decay, velocity; with sustain
/// the decay is the release and the level holds at 1, without it the
/// voice decays to silence and keeps the default release.
GroupImpl::EnvelopeSettings Settings(Nodal::Param::Values page, bool sustain) noexcept {
  const auto at = [page](unsigned int i) noexcept { return page[i].GetFloat(); };
  if (page.GetSize() == 6) return {V4{at(0), at(1), at(2), at(4)}, sustain ? at(3) : 0.0f, at(5)};
  if (sustain) return {V4{at(0), 0.0f, 0.0f, at(2)}, 1.0f, at(3)};
  return {V4{at(0), at(1), at(2), GroupImpl::kDefaultReleaseTime}, 0.0f, at(3)};
}

/// An LFO's wave and rate from its page: the blend with the triangle, the
/// drive 1 + 10^(2 max(2 shape - 1, 0)) with its approximate inverse, and
/// either a free rate 2^(7 speed - 3) Hz or a synced one with its cycle in
/// clock ticks.
void ComputeLfo(const ComponentImpl& component, GroupImpl::GroupLfo& lfo) noexcept {
  // Decibels into a power of two: log2(e) ln(10) / 20.
  constexpr float kDecibelsToExp2 = DSP::OtherConstants::kLog2_mult * 0.11513064f;
  const float shape = lfo.page[0].GetFloat(), speed = lfo.page[2].GetFloat();
  const float x = speed * 7.0f;
  if (lfo.syncMode == 0) {
    const Detail::CubicExp2Factors factors = Detail::SplitCubicExp2(x);
    lfo.rate = (factors.power * 0.125f) * factors.polynomial;
  } else {
    // The descriptions keep both indices in range; the clamps only keep a
    // stray cell from reading past the tables.
    const auto division = static_cast<unsigned int>(std::clamp(static_cast<int>(x), 0, 7));
    const auto unit = static_cast<unsigned int>(std::clamp(lfo.page[3].GetInt(), 0, 4));
    const ComponentImpl::SyncPair& sync = component.GetSyncPair(division);
    lfo.rate = (sync.Get<1>() * component.GetTempo()) * ComponentImpl::kLfoUnit[unit][0];
    const float ticks = ComponentImpl::kLfoUnit[unit][1] * sync.Get<0>();
    lfo.cycleTicks = static_cast<std::uint32_t>(ticks);
    // From the unrounded length, so a locked phase keeps the true cycle.
    lfo.cycleTicksInverse = 1.0f / ticks;
  }
  lfo.phaseStep = lfo.rate * lfo.stepPeriod;
  lfo.shapeMix = std::min(shape * 2.0f, 1.0f);
  const float drive = (std::max(shape * 2.0f - 1.0f, 0.0f) * 40.0f) * kDecibelsToExp2;
  lfo.shapeDrive = Vantor::Vec::Exp2(Detail::Splat(drive))[0] + 1.0f;
  lfo.shapeDriveInverse = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(lfo.shapeDrive)));
}

}  // namespace

template <bool... kFlags>
void GroupImpl::OnProcessParametersRt(GroupImpl& group) noexcept {
  constexpr bool kFeature[] = {kFlags...};
  constexpr bool kMain = kFeature[0], kLevel = kFeature[1], kFx = kFeature[2], kAmpEnv = kFeature[3];
  constexpr bool kModEnv = kFeature[5], kLfo = kFeature[6];
  constexpr std::uint8_t kSettle = (kMain ? kGlidePitch : 0) | (kFx ? kGlideFx : 0) | (kLevel ? kGlideLevel : 0);
  const Nodal::Param::Values values = group.mView->GetValues();
  if constexpr (kMain) {
    // Read before the hook, which may look at the cells but owns none of these.
    const float pitch = values[0].GetFloat();
    group.GetComponent().GetEngine().OnSetCustomParameters(group, values.From(6));
    const unsigned int engine = group.mEngineParams.start;
    group.mPitchVector = V4{pitch, values[engine].GetFloat(), values[engine + 1].GetFloat(), 0.0f};
    group.mReverse = values[1].GetBits() != 0 ? 1 : 0;
  }
  if constexpr (kLevel)
    group.mLevelVector = V4{Taper(values[2].GetFloat()), values[3].GetFloat(), Taper(values[4].GetFloat()),
                            Taper(values[5].GetFloat())};
  if constexpr (kFx)
    for (unsigned int i = 0; i < group.mFx.count && i < 8; ++i)
      group.mFxVector[i] = std::bit_cast<float>(values[group.mFx.start + i].GetBits());
  if constexpr (kSettle != 0) group.mSettleFlags |= kSettle;
  if constexpr (kAmpEnv) {
    group.mAmpEnvSettings = Settings(values.Slice(group.mAmpEnv.start, group.mAmpEnv.count), group.mAmpSustainOn != 0);
    group.mRuntimeReleaseBits = static_cast<std::uint8_t>((group.mRuntimeReleaseBits & ~kReleaseAmpEnv) |
                                                          (group.mAmpEnvOn != 0 ? kReleaseAmpEnv : 0));
  }
  if constexpr (kModEnv) {
    const unsigned int envelopes = Global::ModEnvCount(group.GetComponent().GetEngineClass().GetConfig());
    for (unsigned int e = 0; e < envelopes; ++e)
      group.mModEnvs[e] =
          Settings(values.Slice(group.mModEnvPages[e].start, group.mModEnvPages[e].count), group.mModEnvSustain[e] != 0);
  }
  if constexpr (kLfo) {
    const unsigned int lfos = Global::LfoCount(group.GetComponent().GetEngineClass().GetConfig());
    for (unsigned int m = 0; m < lfos; ++m) ComputeLfo(group.GetComponent(), group.mLfos[m]);
  }
}

GroupImpl::ParametersFn GroupImpl::ParametersRoutine(unsigned int index) noexcept {
  return Vantor::Detail::TBinder<OnProcessParametersRtBinder, 7>::kFunctions[index & 0x7Fu];
}

}  // namespace Sampler
