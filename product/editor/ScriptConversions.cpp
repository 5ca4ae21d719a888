/*
 * Converts between the units people use and the normalised values parameters take, then offers the
 * conversions to scripts. The functions keep no state. Those that produce a normalised value hold
 * it within the parameter's range, while those that read one do not clamp their input.
 */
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

// The whole width of the pitch range, from lowest to highest: 2 * 36 = 72 semitones.
constexpr float kPitchSpan = 2.0f * Sampler::Global::kPitchRange;

}  // namespace

// Each 20 dB is a factor of ten: 0 gives 1, -20 gives 0.1 and minus infinity gives 0.
float DecibelsToGain(float decibels) noexcept { return std::pow(10.0f, decibels / 20.0f); }

float GainToDecibels(float gain) noexcept {
  // Written so that a gain that is not a number gives no number either.
  if (gain <= 0.0f) return -std::numeric_limits<float>::infinity();
  // A gain of 0.1 gives -20 dB. Only gains above 0, or not a number, get this far.
  return 20.0f * std::log10(gain);
}

float GainToNormal(float gain) noexcept {
  // Below silence the volume law has no answer: hold it at silence.
  return std::clamp(Plexa::Engine::AmplitudeToNormal(std::max(gain, 0.0f)), 0.0f, 1.0f);
}

float NormalToGain(float normal) noexcept { return Plexa::Engine::NormalToAmplitude(normal); }

float PitchToNormal(float semitones) noexcept {
  // Clamping before scaling keeps the result within 0 to 1: 48 semitones are held at 36 and give
  // 36 / 72 + 0.5 = 1, and -18 gives 0.25.
  const float held = std::clamp(semitones, -Sampler::Global::kPitchRange, Sampler::Global::kPitchRange);
  return held / kPitchSpan + 0.5f;
}

// Undoes PitchToNormal within the range: 0.75 gives 0.25 * 72 = 18 semitones. A value outside 0 to
// 1 gives a pitch outside the range, as 1.5 gives 72.
float NormalToPitch(float normal) noexcept { return (normal - 0.5f) * kPitchSpan; }

void BindConversions(Vantor::VM::TBindings& environment) {
  const Vantor::Key32 kerf = environment.RegisterNamespace(Vantor::CString("Kerf"));
  Vantor::VM::Bind<&DecibelsToGain>(environment, kerf, "DecibelsToGain",
                                    {"dB", "The linear gain of a level in decibels: 10^(dB / 20)."});
  Vantor::VM::Bind<&GainToDecibels>(environment, kerf, "GainToDecibels",
                                    {"gain", "The level in decibels of a linear gain; minus infinity for 0."});
  Vantor::VM::Bind<&GainToNormal>(
      environment, kerf, "GainToNormal",
      {"gain", "The normalised value of a slice's Gain (or Send) for a linear gain, held within 0 to 1."});
  Vantor::VM::Bind<&NormalToGain>(environment, kerf, "NormalToGain",
                                  {"v", "The linear gain of a slice's Gain (or Send) at the normalised value v."});
  Vantor::VM::Bind<&PitchToNormal>(
      environment, kerf, "PitchToNormal",
      {"semitones", "The normalised value of a slice's Pitch for semitones, held within -36 to +36."});
  Vantor::VM::Bind<&NormalToPitch>(environment, kerf, "NormalToPitch",
                                   {"v", "The semitones of a slice's Pitch at the normalised value v."});
}

}  // namespace Kerf::Editor
