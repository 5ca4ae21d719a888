#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"

// Frequencies as the voice-effect filters show and read them: short
// ("440", "1.5k") beside a knob, with units ("440.0 Hz", "1.50 kHz") where
// there is room. Below 1000 Hz whole Hz (short) or tenths; from 1000 Hz the
// whole Hz in kHz with one or two decimals.

namespace Plexa::Engine {

/// The suffixes: short below and from 1000 Hz, then with units below and from 1000 Hz.
inline constexpr Vantor::WStringView kHzSuffix[4] = {{L"", 0}, {L"k", 1}, {L" Hz", 3}, {L" kHz", 4}};

/// The text of hz; the kHz form is chosen before rounding, so 999.96 shows
/// as "1000" or "1000.0 Hz".
Vantor::WString FrequencyToString(float hz, bool units);
/// Hz from the number the text starts with, times 1000 when the text ends
/// with "k" or "kHz" (any case) after at least one more character.
float StringToFrequency(Vantor::WStringView text);
/// The frequency of the text on a note scale: (semitones above middle C,
/// 12 log2(f / 440) + 9, minus base) / range.
float StringToNormalisedFrequency(Vantor::WStringView text, float base, float range);

}  // namespace Plexa::Engine
