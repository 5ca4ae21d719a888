#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"

// Frequencies as the engines show and read them: "440" or "440.0 Hz",
// "1.5k" or "1.50 kHz", typed back with or without the suffix.

namespace Plexa::Engine {

/// The suffixes of frequency texts: short below 1000 Hz, short from 1000 Hz,
/// long below, long from.
inline constexpr Vantor::WStringView kHzSuffix[4] = {{L"", 0}, {L"k", 1}, {L" Hz", 3}, {L" kHz", 4}};

/// From 1000 Hz the whole hertz in kilohertz with 1 decimal and "k" (units:
/// 2 decimals and " kHz"); below, whole hertz without suffix (units: 1
/// decimal and " Hz"). The range is chosen before rounding, so 999.96 Hz
/// shows "1000".
Vantor::WString FrequencyToString(float hz, bool units);
/// The number the text starts with in hertz; times 1000 when the text ends
/// with "k" (and is longer than that) or "kHz" (likewise), in any case.
float StringToFrequency(Vantor::WStringView text);
/// The typed frequency on a note scale: its semitones above middle C
/// (12 log2(f / 440) + 9) less base, over range.
float StringToNormalisedFrequency(Vantor::WStringView text, float base, float range);

}  // namespace Plexa::Engine
