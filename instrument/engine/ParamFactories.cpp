#include "instrument/engine/ParamFactories.h"

#include "framework/core/Compare.h"
#include "framework/core/Conversions.h"

#include <cmath>
#include <utility>

namespace Plexa::Engine {

namespace {

using DSP::Integral32;
using Nodal::Param::Formatter;
using Nodal::Param::FromValue;
using Nodal::Param::Properties;
using Nodal::Param::ToValue;

constexpr float kVolumeScale = 0.19349106f;
constexpr float kVolumeScaleInverse = 5.1681976f;
constexpr float kVolumeExponent = 3.5f;
constexpr float kVolumeExponentInverse = 0.2857143f;
constexpr float kLog2E = 1.442695f;
/// log2 of 10^(1/20): decibels to a base-2 exponent.
constexpr float kDecibelsToLog2 = 0.16609839f;
constexpr float kLowestDecibels = -100.0f;

Formatter& MakeFormatter(FromValue toText, ToValue fromText) {
  return *new (Vantor::Heap{}) Formatter(std::move(toText), std::move(fromText));
}

/// Whether text ends with suffix, ignoring case.
bool EndsWith(Vantor::WStringView text, Vantor::WStringView suffix) {
  if (text.GetSize() < suffix.GetSize()) return false;
  const Vantor::WStringView end(text.GetData() + text.GetSize() - suffix.GetSize(), suffix.GetSize());
  constexpr Vantor::CaseInsensitive kLess;
  return !kLess(end, suffix) && !kLess(suffix, end);
}

}  // namespace

Properties& CreatePitchParam(float range) {
  return *new (Vantor::Heap{}) Properties(Vantor::WString(L"Pitch"), -range, range, 1.0f, 0.0f,
                                          MakeFormatter(FromValue(&DisplayPitch), ToValue(&SetPitch)), 3);
}

Properties& CreateGainParam2(Vantor::WStringView name, float defaultValue) {
  return *new (Vantor::Heap{}) Properties(Vantor::WString(name), 0.0f, 1.0f, 0.0f, defaultValue,
                                          MakeFormatter(FromValue(&VolumeToString), ToValue(&StringToVolume)), 3);
}

void DisplayPitch(Integral32 value, Vantor::WString& text) { text = Vantor::ToWString(value.GetFloat(), 2); }

Integral32 SetPitch(Vantor::WStringView text) { return Integral32(Vantor::ToFloat(text)); }

void VolumeToString(Integral32 value, Vantor::WString& text) {
  const float amplitude = kVolumeScale * std::exp2(kVolumeExponent * value.GetFloat()) - kVolumeScale;
  constexpr float kScaled = kLog2E * 100000.0f * 6.0206f;
  const float decibels = std::nearbyint(kScaled * std::log(amplitude)) * 0.00001f;
  // Written so that a level that is not a number shows as silence too.
  if (!(decibels >= kLowestDecibels)) {
    text = L"-inf dB";
    return;
  }
  text = Vantor::ToWString(decibels, 2);
  text.Append(Vantor::WStringView(L" dB"));
}

Integral32 StringToVolume(Vantor::WStringView text) {
  const float amplitude = std::exp2(Vantor::ToFloat(text) * kDecibelsToLog2);
  return Integral32(kLog2E * kVolumeExponentInverse * std::log(amplitude * kVolumeScaleInverse + 1.0f));
}

float AmplitudeToNormal(float amplitude) noexcept {
  return std::log(amplitude * kVolumeScaleInverse + 1.0f) * kVolumeExponentInverse * kLog2E;
}

float StringToMilliseconds(Vantor::WStringView text) {
  const float value = Vantor::ToFloat(text);
  return text.GetSize() >= 4 && EndsWith(text, Vantor::WStringView(L"sec")) ? value * 1000.0f : value;
}

}  // namespace Plexa::Engine
