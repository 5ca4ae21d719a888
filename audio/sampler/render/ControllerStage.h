#pragma once

#include "audio/sampler/VoiceBlockImpl.h"
#include "framework/system/VecMath.h"

// The controller sources stage of the group render (render flag 4), one
// control step of one voice block: the block's copies of the component's
// controllers (pitch bend, CC1, aftertouch, unused) and of the group's XY
// pad (X, Y, Z, unused) move one one-pole step, and each smoothed value,
// the same in all four lanes, becomes its matrix source. One smoothing per
// block, not per voice. Audio thread: no allocation, no lock, no call.

namespace Sampler::Render {

inline void ControllerStep(VoiceBlockState& block, Vantor::Vec::TypeV4 controllerValues,
                           Vantor::Vec::TypeV4 xyPadValues, Vantor::Vec::TypeV4 coefficient) noexcept {
  using Vantor::Vec::Splat;
  using Slot = VoiceBlockState::ModulationSlot;
  block.controllers = (controllerValues - block.controllers) * coefficient + block.controllers;
  for (unsigned int c = 0; c < 3; ++c) block.modulation[Slot::kModPitchBend + c] = Splat(block.controllers[c]);
  block.xyCurrent = (xyPadValues - block.xyCurrent) * coefficient + block.xyCurrent;
  for (unsigned int axis = 0; axis < 3; ++axis) block.modulation[Slot::kModX + axis] = Splat(block.xyCurrent[axis]);
}

}  // namespace Sampler::Render
