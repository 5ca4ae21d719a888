#include "product/editor/ScriptConversions.h"

#include "audio/sampler/Global.h"
#include "framework/script/TBindings.h"
#include "framework/script/binder/Bind.h"
#include "instrument/engine/ParamFactories.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kerf::Editor {

namespace {

constexpr float kPitchSpan = 2.0f * Sampler::Global::kPitchRange;

}  // namespace

float DecibelsToGain(float decibels) noexcept { return std::pow(10.0f, decibels / 20.0f); }

float GainToDecibels(float gain) noexcept {
  // Written so that a gain that is not a number gives no number either.
  if (gain <= 0.0f) return -std::numeric_limits<float>::infinity();
  return 20.0f * std::log10(gain);
}

float GainToNormal(float gain) noexcept {
  // Below silence the volume law has no answer: hold it at silence.
  return std::clamp(Plexa::Engine::AmplitudeToNormal(std::max(gain, 0.0f)), 0.0f, 1.0f);
}

float NormalToGain(float normal) noexcept { return Plexa::Engine::NormalToAmplitude(normal); }

float PitchToNormal(float semitones) noexcept {
  const float held = std::clamp(semitones, -Sampler::Global::kPitchRange, Sampler::Global::kPitchRange);
  return held / kPitchSpan + 0.5f;
}

float NormalToPitch(float normal) noexcept { return (normal - 0.5f) * kPitchSpan; }

void BindConversions(Vantor::VM::TBindings& environment) {
  const Vantor::Key32 kerf = environment.RegisterNamespace(Vantor::CString("Kerf"));
  Vantor::VM::Bind<&DecibelsToGain>(environment, kerf, "DecibelsToGain");
  Vantor::VM::Bind<&GainToDecibels>(environment, kerf, "GainToDecibels");
  Vantor::VM::Bind<&GainToNormal>(environment, kerf, "GainToNormal");
  Vantor::VM::Bind<&NormalToGain>(environment, kerf, "NormalToGain");
  Vantor::VM::Bind<&PitchToNormal>(environment, kerf, "PitchToNormal");
  Vantor::VM::Bind<&NormalToPitch>(environment, kerf, "NormalToPitch");
}

}  // namespace Kerf::Editor
