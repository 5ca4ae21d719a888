/*
 * Renders a group's voice blocks in steps of four samples, running the stages that the flags
 * select before each call of a block's render routine. Sources feed the matrix and the matrix
 * writes into the block's memory, so the order of the stages is part of the result. Blocks keep
 * their smoothing and LFO state between calls.
 */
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

#include <cstdint>

// What the group render family's tests and benchmarks compare its members
// with: the same frame written apart, every stage behind a run-time test of
// its flag.

namespace Sampler::Testing {

/// The family's frame with run-time flag tests, from the stages up; returns
/// the settle bits it found.
inline std::uint8_t GroupRenderReference(unsigned int flags, GroupImpl& group, const BufferInfo& info, std::uint32_t count) {
  const bool pitch = flags & 1, fx = flags & 2, ampPan = flags & 4, loop = flags & 8, controllers = flags & 16;
  const bool modEnvs = flags & 32, lfos = flags & 64, tables = flags & 128;
  // Destination bits alone don't apply the matrix; a source that changes during the render has to
  // be present.
  const bool matrix = controllers || modEnvs || lfos || tables;
  using Vantor::Vec::Splat;
  const ComponentImpl& component = group.GetComponent();
  std::uint8_t settle = 0;
  const auto render = [&](VoiceBlockImpl& block, BufferInfo& frame, unsigned int samples) {
    block.renderRoutine(group, block, frame, samples);
    for (float*& channel : frame.channels) channel += samples;
  };
  for (VoiceManager::AbstractVoiceBlock* at = group.GetVoiceBlocks(group.GetComponent().GetAccess()).GetLast(); at;
       at = at->GetPrevious()) {
    VoiceBlockImpl& block = static_cast<VoiceBlockImpl&>(*at);
    // Each block gets a fresh copy because render moves the channel pointers on, and every voice
    // has to start at the beginning of the output.
    BufferInfo frame = info;
    if (flags == 0) {
      unsigned int left = count;
      // For 70 samples this makes calls of 32, 32 and 6; a multiple of 32 ends with a call of zero
      // samples.
      for (; left >= 32; left -= 32) render(block, frame, 32);
      render(block, frame, left);
      continue;
    }
    for (unsigned int step = 0; step < count / 4; ++step) {
      if (pitch) {
        Render::PitchStep(block, group.GetPitchVector(), Splat(component.GetSmoother(1).coefficient),
                          group.GetGlideCoefficient());
        block.extension->Update(block, block.voicePitch, Splat(block.pitchCurrent[1]), Splat(block.pitchCurrent[2]));
      }
      if (ampPan) Render::AmpPanStep(block, group.GetLevelVector(), Splat(component.GetSmoother(0).coefficient));
      if (fx) {
        Render::FxStep(block, group.GetFxVector(), Splat(component.GetSmoother(0).coefficient));
        Render::UpdateEffects(block, block.fxEntries, group.GetHeldVoiceFX().GetNumActive());
      }
      if (controllers) {
        const Group::Page xy = group.GetXyPadPage();
        Render::ControllerStep(block, component.GetControllers(),
                               Vantor::Vec::TypeV4{xy[0].GetFloat(), xy[1].GetFloat(), xy[2].GetFloat(), 0.0f},
                               Splat(component.GetSmoother(0).coefficient));
      }
      if (loop) Render::LoopStep(block);
      if (modEnvs) Render::ModEnvStep(block, group.GetModEnvCount());
      if (lfos) Render::AdvanceLfos(block, &group.GetLfo(0), group.GetLfoCount());
      // Runs after the source stages to use this step's values. Pitch, level and effects have
      // already run, so they can meet the result in the next step at the earliest.
      if (matrix) group.GetHeldMatrix().Apply_(block.Memory());
      render(block, frame, 4);
    }
    if (lfos || tables) {
      // Leftover samples add up across calls to keep the LFO rate right: two calls of 70 leave 2
      // each, and the second makes one extra advance.
      block.subStepSamples += count % 4;
      while (block.subStepSamples >= 4) {
        if (lfos) Render::AdvanceLfos(block, &group.GetLfo(0), group.GetLfoCount());
        group.GetHeldMatrix().Apply_(block.Memory());
        block.subStepSamples -= 4;
      }
    }
    render(block, frame, count % 4);
    // One voice still moving is enough to set a bit, which matches the stage's flag.
    if (pitch && Render::PitchIsMoving(block)) settle |= 1;
    if (fx && Render::FxIsMoving(block)) settle |= 2;
    if (ampPan && Render::AmpPanIsMoving(block)) settle |= 4;
  }
  return settle;
}

}  // namespace Sampler::Testing
