#pragma once

#include "audio/network/Integral32.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"

// The effects' frequency parameters: a normalised value v stands for the note
// lo + (hi - lo) v (69 is A 440, 12 notes an octave), shown and typed as the
// frequency of that note. Nothing is clamped, so a value outside 0..1 or a
// descending range shows what the line gives.

namespace Plexa::Engine::VoiceFX {

/// Replaces the description in slot with name, 0 to 1 at the finest step,
/// defaultValue, flags 3 and the frequency texts of the note range (lo, hi).
void RegisterFrequencyParam(Vantor::Reference<Nodal::Param::Properties>& slot, Vantor::WStringView name,
                            float defaultValue, Vantor::Tuple<float, float> range);

/// The frequency text of the note value stands for, with units ("830.6 Hz").
void DisplayNormalisedFrequency(DSP::Integral32 value, Vantor::WString& text, float lo, float hi);

}  // namespace Plexa::Engine::VoiceFX
