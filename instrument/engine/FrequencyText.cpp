/*
 * Turns frequencies into text and back, and places typed text on a note scale. Writing and reading
 * share the kHzSuffix table, so a changed suffix affects both.
 */
#include "instrument/engine/FrequencyText.h"

#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"

#include <cmath>

namespace Plexa::Engine {

namespace {

// 1 / ln 2, which turns a natural logarithm into octaves.
constexpr float kLog2E = 1.442695f;
/// 1 / 440: A above middle C, nine semitones up.
constexpr float kInverseA4 = 0.0022727272f;

Vantor::WString Join(float value, unsigned int decimals, Vantor::WStringView suffix) {
  Vantor::WString text = Vantor::ToWString(value, decimals);
  text.Append(suffix);
  return text;
}

bool EndsWithCaseless(Vantor::WStringView text, Vantor::WStringView suffix) {
  return text.GetSize() > suffix.GetSize() && Vantor::EndsWith<Vantor::AsciiCaseless>(text, suffix);
}

}  // namespace

Vantor::WString FrequencyToString(float hz, bool units) {
  const unsigned int form = units ? 2 : 0;
  // Rounds to whole Hz first: 1234 gives "1.2k" or "1.23 kHz".
  if (hz >= 1000.0f) return Join(std::nearbyint(hz) * 0.001f, units ? 2 : 1, kHzSuffix[form + 1]);
  if (units) return Join(hz, 1, kHzSuffix[form]);
  return Join(std::nearbyint(hz), 0, kHzSuffix[form]);
}

float StringToFrequency(Vantor::WStringView text) {
  const float value = Vantor::ToFloat(text);
  // Skips the suffix's leading space, so "1.5kHz" reads as 1500 just as "1.5 kHz" does.
  const Vantor::WStringView kiloHertz(kHzSuffix[3].GetData() + 1, kHzSuffix[3].GetSize() - 1);
  const bool kilo = EndsWithCaseless(text, kHzSuffix[1]) || EndsWithCaseless(text, kiloHertz);
  return kilo ? value * 1000.0f : value;
}

float StringToNormalisedFrequency(Vantor::WStringView text, float base, float range) {
  const float hz = StringToFrequency(text);
  // 880 Hz is 12 semitones above 440, so base 0 and range 24 give (9 + 12) / 24 = 0.875.
  return (9.0f - base + kLog2E * 12.0f * std::log(hz * kInverseA4)) / range;
}

}  // namespace Plexa::Engine
