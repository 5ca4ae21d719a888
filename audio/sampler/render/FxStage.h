#pragma once

#include "audio/network/VoiceFXProcessor.h"
#include "audio/sampler/VoiceBlockImpl.h"
#include "audio/sampler/render/SettleThreshold.h"
#include "framework/system/VecMath.h"

#include <xmmintrin.h>

// The voice-effect parameter stage of the group render (render flag 1), one
// control step of one voice block: the block's copy of the group's eight
// effect values (slot s's A and B at 2s and 2s + 1) moves one one-pole step,
// then every effect of the block's chain recomputes its coefficients from its
// two values, their per-voice modulation and the lanes' pitch. Audio thread:
// no allocation, no lock; the effects' Update only computes.

namespace Sampler::Render {

inline void FxStep(VoiceBlockState& block, const float* fxValues, Vantor::Vec::TypeV4 coefficient) noexcept {
  for (unsigned int half = 0; half < 8; half += 4) {
    const Vantor::Vec::TypeV4 target = _mm_load_ps(fxValues + half);
    const Vantor::Vec::TypeV4 current = _mm_load_ps(block.fxCurrent + half);
    _mm_store_ps(block.fxTarget + half, target);
    _mm_store_ps(block.fxCurrent + half, (target - current) * coefficient + current);
  }
}

/// Update of the count records of chain, in chain order.
inline void UpdateEffects(VoiceBlockState& block, Nodal::VoiceFX::Instance* chain, unsigned int count) noexcept {
  for (unsigned int i = 0; i < count; ++i, chain = chain->GetNext())
    chain->callbacks.Update(chain->GetData(), block.voicePitch, block.fxCurrent + chain->parameterBase,
                            block.modulation + VoiceBlockState::kModFX1A + chain->parameterBase);
}

/// The settle test of the eight values, against the targets of the block's last step.
inline bool FxIsMoving(const VoiceBlockState& block) noexcept {
  return IsMoving(_mm_load_ps(block.fxTarget), _mm_load_ps(block.fxCurrent)) ||
         IsMoving(_mm_load_ps(block.fxTarget + 4), _mm_load_ps(block.fxCurrent + 4));
}

}  // namespace Sampler::Render
