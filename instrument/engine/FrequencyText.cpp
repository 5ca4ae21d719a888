#include "instrument/engine/FrequencyText.h"

#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"

#include <cmath>

namespace Plexa::Engine {

namespace {
constexpr float kLog2E = 1.442695f;
constexpr float kRcp440 = 0.0022727272f;
/// The long suffix from 1000 Hz without its space.
constexpr Vantor::WStringView kKiloHertz(kHzSuffix[3].GetData() + 1, 3);
}  // namespace

Vantor::WString FrequencyToString(float hz, bool units) {
  Vantor::WString text;
  if (hz >= 1000.0f) {
    text = Vantor::ToWString(std::nearbyint(hz) * 0.001f, units ? 2 : 1);
    text.Append(kHzSuffix[units ? 3 : 1]);
    return text;
  }
  text = units ? Vantor::ToWString(hz, 1) : Vantor::ToWString(std::nearbyint(hz), 0);
  text.Append(kHzSuffix[units ? 2 : 0]);
  return text;
}

float StringToFrequency(Vantor::WStringView text) {
  const float value = Vantor::ToFloat(text);
  const bool kilo = (text.GetSize() > 1 && Vantor::EndsWith<Vantor::AsciiCaseless>(text, kHzSuffix[1])) ||
                    (text.GetSize() > 3 && Vantor::EndsWith<Vantor::AsciiCaseless>(text, kKiloHertz));
  return kilo ? value * 1000.0f : value;
}

float StringToNormalisedFrequency(Vantor::WStringView text, float base, float range) {
  const float hz = StringToFrequency(text);
  return (9.0f - base + kLog2E * 12.0f * std::log(hz * kRcp440)) / range;
}

}  // namespace Plexa::Engine
