#pragma once

#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/GroupImpl.h"
#include "audio/sampler/render/AmpPanStage.h"
#include "audio/sampler/render/ControllerStage.h"
#include "audio/sampler/render/FxStage.h"
#include "audio/sampler/render/LfoStage.h"
#include "audio/sampler/render/LoopStage.h"
#include "audio/sampler/render/ModEnvStage.h"
#include "audio/sampler/render/PitchStage.h"
#include "framework/core/TBinder.h"

#include <array>
#include <cstddef>
#include <utility>

// The group render family: one span of a group's voice blocks, block by
// block in list order, every block starting at the span's first sample on
// every bus. Member 0 (nothing modulates, nothing glides) renders each
// block in calls of 32 samples and the rest; every other member in control
// steps of 4 samples, each running the stages of its flags in this order
// (not the bit order) before the step's render call:
//
//   order  flag  stage
//   -----  ----  -------------------------------------------------------
//   1      0     pitch: the group pitch and the glides; increments
//   2      2     amplitude and pan: the levels glide; the lanes' gains
//   3      1     voice-effect values glide; the effects' Update
//   4      4     controller and XY sources glide
//   5      3     loop: the length follows the "Loop" factor
//   6      5     modulation envelopes step
//   7      6     LFOs advance
//   8      4-7   matrix application (after every stage, so a stage reads
//                what the previous step's application left)
//
// After the steps: with flag 6 or 7 the span tail (count & 3) adds to the
// block's subStepSamples and every whole 4 run a catch-up step (LFO
// advance, matrix application), keeping the LFOs in time with the samples
// however events split the block; then the tail render, also of 0 samples;
// then the settle tests of flags 0 to 2. Members with any of flags 0 to 2
// store what still glides in settleFlags and choose the group's routines
// again. Flag 7 adds nothing to a member with flag 6.

namespace Sampler {

namespace Render {

/// Renders samples of block into the frame and moves the frame's buses past
/// them: the voice-block members add at the frame's pointers and leave them.
inline void RenderVoiceBlock(VoiceBlock::RenderFn render, GroupImpl& group, VoiceBlockImpl& block, BufferInfo& frame,
                             unsigned int samples) noexcept {
  render(group, block, frame, samples);
  for (float*& channel : frame.channels) channel += samples;
}

/// The members for indices kFirst to kFirst + 63, which instantiates them.
template <std::size_t kFirst, std::size_t... I>
constexpr std::array<GroupImpl::RenderFn, sizeof...(I)> Members(std::index_sequence<I...>) noexcept {
  return {Vantor::Detail::BinderTable::Entry<GroupImpl::OnProcessRtBinder, kFirst + I,
                                             std::make_index_sequence<8>>::kFunction...};
}

}  // namespace Render

template <bool... kFlags>
void GroupImpl::OnProcessRt(GroupImpl& group, const BufferInfo& info, std::uint32_t count) noexcept {
  constexpr bool kFlag[] = {kFlags...};
  constexpr bool kPitch = kFlag[0], kFx = kFlag[1], kAmpPan = kFlag[2], kLoop = kFlag[3];
  constexpr bool kControllers = kFlag[4], kModEnvs = kFlag[5], kLfos = kFlag[6], kTables = kFlag[7];
  constexpr bool kMatrix = kControllers || kModEnvs || kLfos || kTables;
  constexpr bool kCounter = kLfos || kTables;
  constexpr bool kSettle = kPitch || kFx || kAmpPan;
  constexpr bool kChunks = !(kSettle || kLoop || kMatrix);
  using Vantor::Vec::Splat;
  std::uint8_t settle = 0;

  const auto matrix = [&group](VoiceBlockImpl& block) noexcept { group.mMatrix->Apply_(block.Memory()); };
  const auto step = [&](VoiceBlockImpl& block) noexcept {
    const ComponentImpl& component = group.GetComponent();
    if constexpr (kPitch) {
      Render::PitchStep(block, group.mPitchVector, Splat(component.GetSmoother(1).coefficient), group.mGlideCoefficient);
      block.extension->Update(block, block.voicePitch, Splat(block.pitchCurrent[1]), Splat(block.pitchCurrent[2]));
    }
    if constexpr (kAmpPan) Render::AmpPanStep(block, group.mLevelVector, Splat(component.GetSmoother(0).coefficient));
    if constexpr (kFx) {
      Render::FxStep(block, group.mFxVector, Splat(component.GetSmoother(0).coefficient));
      Render::UpdateEffects(block, block.fxEntries, group.mVoiceFX->GetNumActive());
    }
    if constexpr (kControllers) {
      const Page xy = group.GetXyPadPage();
      const V4 pad = {xy[0].GetFloat(), xy[1].GetFloat(), xy[2].GetFloat(), 0.0f};
      Render::ControllerStep(block, component.GetControllers(), pad, Splat(component.GetSmoother(0).coefficient));
    }
    if constexpr (kLoop) Render::LoopStep(block);
    if constexpr (kModEnvs) Render::ModEnvStep(block, group.mModEnvCount.load(std::memory_order_relaxed));
    if constexpr (kLfos) Render::AdvanceLfos(block, group.mLfos, group.mLfoCount.load(std::memory_order_relaxed));
    if constexpr (kMatrix) matrix(block);
  };

  for (VoiceManager::AbstractVoiceBlock* at = group.mBlocks.GetLast(); at; at = at->GetPrevious()) {
    VoiceBlockImpl& block = static_cast<VoiceBlockImpl&>(*at);
    BufferInfo frame = info;
    const VoiceBlock::RenderFn render = block.renderRoutine;
    if constexpr (kChunks) {
      for (std::uint32_t chunk = count >> 5; chunk != 0; --chunk) Render::RenderVoiceBlock(render, group, block, frame, 32);
      Render::RenderVoiceBlock(render, group, block, frame, count & 31);
      continue;
    }
    const std::uint32_t remainder = count & 3;
    for (std::uint32_t steps = count >> 2; steps != 0; --steps) {
      step(block);
      Render::RenderVoiceBlock(render, group, block, frame, 4);
    }
    if constexpr (kCounter) {
      std::uint32_t counted = block.subStepSamples + remainder;
      for (; counted >= 4; counted -= 4) {
        if constexpr (kLfos) Render::AdvanceLfos(block, group.mLfos, group.mLfoCount.load(std::memory_order_relaxed));
        matrix(block);
      }
      block.subStepSamples = counted;
    }
    Render::RenderVoiceBlock(render, group, block, frame, remainder);
    if constexpr (kPitch)
      if (Render::PitchIsMoving(block)) settle |= kGlidePitch;
    if constexpr (kAmpPan)
      if (Render::AmpPanIsMoving(block)) settle |= kGlideLevel;
    if constexpr (kFx)
      if (Render::FxIsMoving(block)) settle |= kGlideFx;
  }
  if constexpr (kSettle) {
    group.mSettleFlags = settle;
    group.SelectRoutinesRt();
  }
}

}  // namespace Sampler
