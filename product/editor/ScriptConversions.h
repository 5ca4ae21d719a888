#pragma once

namespace Vantor::VM {
class TBindings;
}

// What a script needs to set Kerf's parameters from levels and pitches:
// parameters speak normalised values (0..1), people decibels, gains and
// semitones. Every one runs on any thread, the audio thread included.
//
//   parameter        normalised v                       as
//   ---------------  ---------------------------------  ---------------------------------------
//   Gain, Send 1, 2  0.19349106 (2^(3.5 v) - 1)         linear gain: 0 silent, 0.75 ~ 0 dB, 1 +6 dB
//   Pitch            semitones / 72 + 0.5               -36 .. +36 semitones

namespace Kerf::Editor {

/// 10^(decibels / 20).
float DecibelsToGain(float decibels) noexcept;
/// 20 log10 gain; minus infinity for a gain of 0 or below.
float GainToDecibels(float gain) noexcept;
/// The normalised volume of a linear gain, held within 0..1 (about +6 dB).
float GainToNormal(float gain) noexcept;
/// The linear gain of a normalised volume.
float NormalToGain(float normal) noexcept;
/// The normalised pitch of semitones, held within -36..36.
float PitchToNormal(float semitones) noexcept;
/// The semitones of a normalised pitch.
float NormalToPitch(float normal) noexcept;

/// Registers them in the namespace "Kerf".
void BindConversions(Vantor::VM::TBindings& environment);

}  // namespace Kerf::Editor
