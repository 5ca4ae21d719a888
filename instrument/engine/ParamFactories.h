#pragma once

#include "audio/network/Integral32.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"

// The parameter descriptions the engines share and the value texts behind
// them. Volumes are normalised: v in 0..1 stands for the amplitude
// 0.19349106 (2^(3.5 v) - 1), silence at 0, 0 dB near 0.75, +6 dB at 1.
// Every value is a float cell. The descriptions need the network library.

namespace Plexa::Engine {

/// A new real "Pitch" from -range to range semitones in steps of 1, default
/// 0, flags 3, shown with 2 decimals (DisplayPitch, SetPitch).
Nodal::Param::Properties& CreatePitchParam(float range);
/// A new real volume named name, 0 to 1 at the finest step, flags 3, shown
/// in decibels (VolumeToString, StringToVolume).
Nodal::Param::Properties& CreateGainParam2(Vantor::WStringView name, float defaultValue);
/// A new real "Speed", 0 to 1 at the finest step, default 0.5 (100 %),
/// flags 3, shown as the playback rate 2^(4 x |x|) of x = 2v - 1 in percent
/// (6.2% to 1600.0%). Typing a speed sets 100 %.
Nodal::Param::Properties& CreateSpeedParam();

void DisplayPitch(DSP::Integral32 value, Vantor::WString& text);
DSP::Integral32 SetPitch(Vantor::WStringView text);

/// "-6.80 dB": the level of a normalised volume, rounded to 1e-5 dB, with 2
/// decimals; "-inf dB" below -100 dB and for silence.
void VolumeToString(DSP::Integral32 value, Vantor::WString& text);
/// The normalised volume of the number of decibels the text starts with;
/// silence for "-inf dB", the text VolumeToString writes for it.
DSP::Integral32 StringToVolume(Vantor::WStringView text);
/// The normalised volume of a linear amplitude: 1.0 gives about 0.75.
float AmplitudeToNormal(float amplitude) noexcept;
/// The linear amplitude of a normalised volume: 0 gives silence.
float NormalToAmplitude(float normal) noexcept;
/// "1000.0 ms" up to a second, "1.50 sec" beyond.
Vantor::WString MillisecondsToString(float milliseconds);
/// The number the text starts with, in milliseconds; times 1000 when the
/// text (of at least four characters) ends with "sec" in any case.
float StringToMilliseconds(Vantor::WStringView text);

}  // namespace Plexa::Engine
