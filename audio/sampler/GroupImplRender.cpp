#include "audio/sampler/GroupImpl.h"

#include "audio/network/VoiceFXProcessor.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/RenderMath.h"

// The group render family: one span of a group's voices, block by block in
// list order. A member without features renders each block in calls of 32
// frames; every other one in control steps of 4 frames, running before
// each step the stages of its flags, in this order, and the matrix last:
//
//   flag  feature                  stage (per block and step)
//   ----  -----------------------  ------------------------------------------
//   4     controller or XY source  controllers and XY glide; their sources
//   5     modulation envelopes     the used envelopes step; their sources
//   6     LFOs                     the used LFOs step; their sources
//   0     pitch                    the group pitch glides; the lanes' steps
//   1     voice-effect values      they glide; the effects' Update
//   2     amplitude or pan         the levels glide; the lanes' gains
//   3     loop                     the loop length follows its destination
//   4-7   any varying source       Nodal::Matrix::Processor::Apply_
//
// Frames past the last full step are rendered with the current modulation
// and counted: every four of them run one more step without rendering.
// Members with flags 0 to 2 end by noting what still glides and choosing
// the group's routines again.

namespace Sampler {

namespace {

using Detail::V4;
using Slot = VoiceBlockState::ModulationSlot;

VoiceBlockImpl& ImplOf(VoiceManager::AbstractVoiceBlock& block) noexcept { return static_cast<VoiceBlockImpl&>(block); }

/// Renders frames of block; the routine moves the channels it wrote past them.
void Render(GroupImpl& group, VoiceBlockImpl& block, BufferInfo& info, unsigned int frames) noexcept {
  block.renderRoutine(group, block, info, frames);
}

}  // namespace

template <bool... kFlags>
void GroupImpl::OnProcessRt(GroupImpl& group, const BufferInfo& info, std::uint32_t frames) noexcept {
  constexpr bool kFeature[] = {kFlags...};
  constexpr bool kPitch = kFeature[0], kFx = kFeature[1], kLevel = kFeature[2], kLoop = kFeature[3];
  constexpr bool kControllers = kFeature[4], kModEnvs = kFeature[5], kLfos = kFeature[6], kTables = kFeature[7];
  constexpr bool kVarying = kControllers || kModEnvs || kLfos || kTables;
  constexpr bool kGliding = kPitch || kFx || kLevel;
  constexpr bool kStepped = kVarying || kGliding || kLoop;
  const ComponentImpl& component = group.GetComponent();
  const float levelRate = component.GetSmoother(0).coefficient;
  const float pitchRate = component.GetSmoother(1).coefficient;
  std::uint8_t moving = 0;

  const auto step = [&](VoiceBlockImpl& block) noexcept {
    V4* modulation = block.modulation;
    if constexpr (kControllers) {
      block.controllersTarget = component.GetControllers();
      block.controllers = Detail::Smooth(block.controllers, block.controllersTarget, levelRate);
      for (unsigned int c = 0; c < 3; ++c) modulation[Slot::kModPitchBend + c] = Detail::Splat(block.controllers[c]);
      block.xyCurrent = Detail::Smooth(block.xyCurrent, block.xyTarget, levelRate);
      for (unsigned int axis = 0; axis < 3; ++axis) modulation[Slot::kModX + axis] = Detail::Splat(block.xyCurrent[axis]);
    }
    if constexpr (kModEnvs)
      for (unsigned int e = 0; e < group.mMatrixModEnvs; ++e)
        modulation[Slot::kModEnvelope1 + e] = Detail::StepEnvelope(block.modEnvParams[e], block.modEnv[e]);
    if constexpr (kLfos) {
      for (unsigned int n = 0; n < group.mMatrixLfos; ++n) {
        block.lfoPhase[n] = Vantor::Vec::Wrap(block.lfoPhase[n] + Detail::Splat(group.mLfos[n].phaseStep));
        modulation[Slot::kModLfo1 + n] = Detail::LfoWave(block.lfoPhase[n]) * modulation[Slot::kModLfoAmount1 + n];
      }
    }
    if constexpr (kPitch) {
      block.pitchTarget = group.mPitchVector;
      block.pitchCurrent = Detail::Smooth(block.pitchCurrent, block.pitchTarget, pitchRate);
      block.pitch = Detail::Splat(block.pitchCurrent[0]) + block.notePitch + modulation[Slot::kModPitch];
      const V4 steps = Detail::PitchRatio(block.pitch) * block.sampleRate * Detail::Splat(block.rateScale);
      for (unsigned int lane = 0; lane < VoiceManager::kLanes; ++lane)
        block.increment[lane] = block.increment[lane] < 0.0 ? -double{steps[lane]} : double{steps[lane]};
      block.extension->Update(block, block.pitch, Detail::Splat(block.pitchCurrent[1]),
                              Detail::Splat(block.pitchCurrent[2]));
      if (Detail::IsMoving(block.pitchCurrent, block.pitchTarget)) moving |= kGlidePitch;
    }
    if constexpr (kFx) {
      for (unsigned int half = 0; half < 2; ++half) {
        const V4 target = Vantor::Vec::Load(group.mFxVector + 4 * half);
        const V4 current = Detail::Smooth(Vantor::Vec::Load(block.fxCurrent + 4 * half), target, levelRate);
        _mm_store_ps(block.fxTarget + 4 * half, target);
        _mm_store_ps(block.fxCurrent + 4 * half, current);
        if (Detail::IsMoving(current, target)) moving |= kGlideFx;
      }
      Nodal::VoiceFX::Instance* effect = block.fxEntries;
      for (unsigned int i = 0; i < group.mVoiceFX->GetNumActive(); ++i, effect = effect->GetNext())
        effect->callbacks.Update(effect->GetData(), block.pitch, block.fxCurrent + effect->parameterBase,
                                 modulation + Slot::kModFX1A + effect->parameterBase);
    }
    if constexpr (kLevel) {
      block.levelTarget = group.mLevelVector;
      block.levelCurrent = Detail::Smooth(block.levelCurrent, block.levelTarget, levelRate);
      Detail::PanGains(Detail::Splat(block.levelCurrent[0]) * block.triggerGain * modulation[Slot::kModAmp],
                       Detail::Splat(block.levelCurrent[1]) + block.triggerPan + modulation[Slot::kModPan],
                       block.gainLeft, block.gainRight);
      if (Detail::IsMoving(block.levelCurrent, block.levelTarget)) moving |= kGlideLevel;
    }
    if constexpr (kLoop) {
      block.loopLength = Vantor::Vec::Max(block.loopLengthBase * modulation[Slot::kModLoop], Vantor::Vec::kfOne);
      const V4 end = (block.loopLength - Vantor::Vec::kfOne) + block.loopStart;
      block.loopEnd = Vantor::Vec::Select((Detail::I4)block.loopingMask, end, block.loopEnd);
    }
    if constexpr (kVarying) group.mMatrix->Apply_(block.Memory());
  };

  for (VoiceManager::AbstractVoiceBlock* at = group.mBlocks.GetLast(); at; at = at->GetPrevious()) {
    VoiceBlockImpl& block = ImplOf(*at);
    BufferInfo span = info;
    constexpr unsigned int kCall = kStepped ? 4 : 32;
    unsigned int left = frames;
    for (; left >= kCall; left -= kCall) {
      if constexpr (kStepped) step(block);
      Render(group, block, span, kCall);
    }
    Render(group, block, span, left);
    if constexpr (kStepped) {
      block.stepFrames += left;
      for (; block.stepFrames >= 4; block.stepFrames -= 4) step(block);
    }
  }
  if constexpr (kGliding) {
    group.mRuntimeRenderBits = moving;
    group.SelectRoutinesRt();
  }
}

GroupImpl::RenderFn GroupImpl::RenderRoutine(unsigned int index) noexcept {
  return Vantor::Detail::TBinder<OnProcessRtBinder, 8>::kFunctions[index & 0xFFu];
}

}  // namespace Sampler
