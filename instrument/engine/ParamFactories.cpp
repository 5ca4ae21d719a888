/*
 * Builds the pitch, gain and speed descriptions on the heap, each pairing a range and default with
 * a Formatter made of two converters: one writes a value as text, the other reads typed text back.
 * The volume converters share one exponential curve and its inverse, so text, amplitude and
 * normalised value agree only while both directions use matching constants. The millisecond
 * converters stand apart and belong to no description here.
 */
#include "instrument/engine/ParamFactories.h"

#include "audio/network/Library.h"
#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"

#include <cmath>
#include <utility>

namespace Plexa::Engine {

namespace {

using DSP::Integral32;
using Nodal::Param::Formatter;
using Nodal::Param::FromValue;
using Nodal::Param::Properties;
using Nodal::Param::ToValue;

// The two scales are reciprocals, and so are the two exponents (1 / 3.5 = 0.2857143). Changing one
// without its partner makes a volume shift whenever it goes through text and back.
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

/// The text VolumeToString writes for silence and for levels below -100 dB.
constexpr Vantor::WStringView kMinusInfinity{L"-inf dB", 7};

/// The speed's rate 2^y for y = 4 x |x|, x = 2v - 1, by a cubic of the
/// fraction, in percent.
void DisplaySpeed(Integral32 value, Vantor::WString& text) {
  const float x = 2.0f * value.GetFloat() - 1.0f;
  // Multiplying by |x| keeps the sign and flattens the curve around 100 %. A value of 0.75 gives x
  // = 0.5, y = 1 and twice the speed; 0.25 gives y = -1 and half.
  const float y = 4.0f * x * std::fabs(x);
  // Rounding to the nearest whole leaves r within -0.5..0.5, where the cubic stays close to 2^r;
  // ldexp then applies the whole octaves.
  const float whole = std::nearbyint(y);
  const float r = y - whole;
  const float rate = std::ldexp(1.0f + r * (0.693f + r * (0.242f + r * 0.056f)), static_cast<int>(whole));
  text = Vantor::ToWString(100.0f * rate, 1);
  text.Append(Vantor::WStringView(Nodal::kPercent));
}

/// Whatever is typed, the speed returns to 100 %.
Integral32 SetSpeed(Vantor::WStringView) { return Integral32(0.5f); }

}  // namespace

Properties& CreatePitchParam(float range) {
  return *new (Vantor::Heap{}) Properties(Vantor::WString(L"Pitch"), -range, range, 1.0f, 0.0f,
                                          MakeFormatter(FromValue(&DisplayPitch), ToValue(&SetPitch)), 3);
}

Properties& CreateGainParam2(Vantor::WStringView name, float defaultValue) {
  return *new (Vantor::Heap{}) Properties(Vantor::WString(name), 0.0f, 1.0f, 0.0f, defaultValue,
                                          MakeFormatter(FromValue(&VolumeToString), ToValue(&StringToVolume)), 3);
}

Properties& CreateSpeedParam() {
  return *new (Vantor::Heap{}) Properties(Vantor::WString(L"Speed"), 0.0f, 1.0f, 0.0f, 0.5f,
                                          MakeFormatter(FromValue(&DisplaySpeed), ToValue(&SetSpeed)), 3);
}

void DisplayPitch(Integral32 value, Vantor::WString& text) { text = Vantor::ToWString(value.GetFloat(), 2); }

Integral32 SetPitch(Vantor::WStringView text) { return Integral32(Vantor::ToFloat(text)); }

void VolumeToString(Integral32 value, Vantor::WString& text) {
  const float amplitude = NormalToAmplitude(value.GetFloat());
  // log2(amplitude) × 6.0206 is the level in decibels; the 100000 lets nearbyint round at the
  // fifth decimal. Silence gives log(0), minus infinity, which survives the rounding and fails the
  // test below.
  constexpr float kScaled = kLog2E * 100000.0f * 6.0206f;
  const float decibels = std::nearbyint(kScaled * std::log(amplitude)) * 0.00001f;
  // Written so that a level that is not a number shows as silence too.
  if (!(decibels >= kLowestDecibels)) {
    text = kMinusInfinity;
    return;
  }
  text = Vantor::ToWString(decibels, 2);
  text.Append(Vantor::WStringView(L" dB"));
}

Integral32 StringToVolume(Vantor::WStringView text) {
  // The number reads as 0 dB; silence must not come back at full level.
  if (Vantor::StartsWith<Vantor::AsciiCaseless>(text, Vantor::WStringView(L"-inf", 4))) return Integral32(0.0f);
  const float amplitude = std::exp2(Vantor::ToFloat(text) * kDecibelsToLog2);
  // The same inverse as AmplitudeToNormal: "-6.02 dB" gives an amplitude near 0.5, then
  // log2(3.584) / 3.5, about 0.526.
  return Integral32(kLog2E * kVolumeExponentInverse * std::log(amplitude * kVolumeScaleInverse + 1.0f));
}

// The + 1 makes amplitude 0 give log(1) = 0. The result is not clamped: amplitudes above about 2
// give more than 1.
float AmplitudeToNormal(float amplitude) noexcept {
  return std::log(amplitude * kVolumeScaleInverse + 1.0f) * kVolumeExponentInverse * kLog2E;
}

float NormalToAmplitude(float normal) noexcept {
  return kVolumeScale * std::exp2(kVolumeExponent * normal) - kVolumeScale;
}

Vantor::WString MillisecondsToString(float milliseconds) {
  if (milliseconds > 1000.0f) {
    Vantor::WString text = Vantor::ToWString(milliseconds * 0.001f, 2);
    text.Append(Vantor::WStringView(L" sec"));
    return text;
  }
  Vantor::WString text = Vantor::ToWString(milliseconds, 1);
  text.Append(Vantor::WStringView(L" ms"));
  return text;
}

float StringToMilliseconds(Vantor::WStringView text) {
  const float value = Vantor::ToFloat(text);
  // Text without "sec" counts as milliseconds. "1.50 sec" gives 1500, but 1234 ms is written as
  // "1.23 sec" and comes back as 1230.
  const bool seconds = text.GetSize() >= 4 && Vantor::EndsWith<Vantor::AsciiCaseless>(text, Vantor::WStringView(L"sec", 3));
  return seconds ? value * 1000.0f : value;
}

}  // namespace Plexa::Engine
