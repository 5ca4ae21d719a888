/*
 * Builds parameters that hold 0 to 1 but read and accept frequencies. The formatter's two
 * functions are inverse mappings over one note range, so both must change together.
 */
#include "instrument/engine/voicefx/FrequencyParam.h"

#include "instrument/engine/FrequencyText.h"

#include <cmath>

namespace Plexa::Engine::VoiceFX {

using Nodal::Param::Formatter;
using Nodal::Param::FromValue;
using Nodal::Param::ToValue;

void RegisterFrequencyParam(Vantor::Reference<Nodal::Param::Properties>& slot, Vantor::WStringView name,
                            float defaultValue, Vantor::Tuple<float, float> range) {
  const float lo = range.Get<0>();
  const float hi = range.Get<1>();
  // The lambdas copy lo and hi because they outlive this call. Parsing takes the low end relative
  // to middle C, hence the 60: a low note of 24 is passed as -36.
  auto& formatter =
      *new (Vantor::Heap{}) Formatter(FromValue([lo, hi](DSP::Integral32 value, Vantor::WString& text) {
                                        DisplayNormalisedFrequency(value, text, lo, hi);
                                      }),
                                      ToValue([lo, hi](Vantor::WStringView text) {
                                        return DSP::Integral32(StringToNormalisedFrequency(text, lo - 60.0f, hi - lo));
                                      }));
  slot = new (Vantor::Heap{})
      Nodal::Param::Properties(Vantor::WString(name), 0.0f, 1.0f, 0.0f, defaultValue, formatter, 3);
}

void DisplayNormalisedFrequency(DSP::Integral32 value, Vantor::WString& text, float lo, float hi) {
  const float note = lo + (hi - lo) * value.GetFloat();
  // 69 / 12 = 5.75, so note 69 gives 440 Hz; note 80 gives 830.6 Hz.
  text = FrequencyToString(440.0f * std::exp2(note / 12.0f - 5.75f), true);
}

}  // namespace Plexa::Engine::VoiceFX
