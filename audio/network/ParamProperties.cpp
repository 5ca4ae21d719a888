/*
 * Builds parameter descriptions and turns values into text and back. The public constructors each
 * choose a type, range, step and formatter and pass them to one private constructor. Label
 * conversion goes through the formatter's two halves, 0 for value to text and 1 for text to value,
 * so descriptions of different types need no branches there.
 */
#include "audio/network/ParamProperties.h"

#include "audio/network/Library.h"
#include "framework/core/Conversions.h"

#include <utility>

namespace Nodal::Param {

namespace {

using DSP::Integral32;

/// The pair of an enumeration: a copy of its labels bound into the
/// value-to-text half. A copy, as the constructor also reads the labels'
/// count in the same argument list, whose evaluation order is not fixed.
Formatter& MakeEnumerationFormatter(const Vantor::Array<Vantor::WString>& labels) {
  // The formatter owns its labels through this capture, so it stays usable after the constructor's
  // argument is gone.
  FromValue toText = [labels](Integral32 value, Vantor::WString& text) {
    Properties::ToString(labels, value, text);
  };
  return *new (Vantor::Heap{}) Formatter(std::move(toText), ToValue(&Properties::FromString));
}

}  // namespace

Properties::Properties()
    : Properties(kReal, Vantor::WString(), Integral32(0.0f), Integral32(1.0f), Integral32(kMinimumStep),
                 Integral32(0.0f), *kAsReal, 0) {}

Properties::Properties(Vantor::WString&& name, float min, float max, float step, float defaultValue,
                       Formatter& formatter, std::uint8_t flags)
    // Written so that a step that is not a number fails the test too.
    : Properties(kReal, std::move(name), Integral32(min), Integral32(max),
                 Integral32(step >= kMinimumStep ? step : kMinimumStep), Integral32(defaultValue), formatter, flags) {}

Properties::Properties(Vantor::WString&& name, int min, int max, int defaultValue, std::uint8_t flags)
    : Properties(kInteger, std::move(name), Integral32(min), Integral32(max), Integral32(1), Integral32(defaultValue),
                 *Detail::kAsInteger, flags) {}

// Three labels give the range 0 to 2. The labels are only copied, never moved from. An empty list
// must not get the enumeration formatter, because ToString divides by the label count.
Properties::Properties(Vantor::WString&& name, Vantor::Array<Vantor::WString>&& labels, unsigned int defaultValue,
                       std::uint8_t flags)
    : Properties(kEnumeration, std::move(name), Integral32(0), Integral32(static_cast<int>(labels.GetSize()) - 1),
                 Integral32(1), Integral32(static_cast<int>(defaultValue)),
                 labels.Empty() ? *Detail::kAsInteger : MakeEnumerationFormatter(labels), flags) {}

Properties::Properties(Vantor::WString&& name, bool defaultValue, std::uint8_t flags)
    : Properties(kBool, std::move(name), Integral32(0), Integral32(1), Integral32(1), Integral32(defaultValue ? 1 : 0),
                 *Detail::kAsBool, flags) {}

// Type, range, step and default come from other, and its formatter is shared, so an enumeration's
// labels are not copied again. The flags are replaced, not combined.
Properties::Properties(const Properties& other, Vantor::WString&& name, std::uint8_t flags)
    : Properties(other.mType, std::move(name), other.mMin, other.mMax, other.mStep, other.mDefault, *other.mFormatter,
                 flags) {}

// Stores what it is given, without checking the range or the default against each other; min, max,
// step and default must already fit the type.
Properties::Properties(Type type, Vantor::WString&& name, Integral32 min, Integral32 max, Integral32 step,
                       Integral32 defaultValue, Formatter& formatter, std::uint8_t flags)
    : mType(type),
      mFlags(flags),
      mName(std::move(name)),
      mMin(min),
      mMax(max),
      mStep(step),
      mDefault(defaultValue),
      mFormatter(formatter) {}

Vantor::WString Properties::GetValueLabel(Integral32 value) const {
  Vantor::WString text;
  GetValueLabel(value, text);
  return text;
}

void Properties::GetValueLabel(Integral32 value, Vantor::WString& text) const { mFormatter->Get<0>()(value, text); }

Integral32 Properties::FromValueLabel(Vantor::WStringView text) const { return mFormatter->Get<1>()(text); }

void Properties::ToString(const Vantor::Array<Vantor::WString>& labels, Integral32 value, Vantor::WString& text) {
  // The modulo keeps the index inside the labels for any bits: with three labels, value 5 shows
  // label 2. The list must not be empty.
  text = labels[value.GetBits() % labels.GetSize()];
}

// The number is not limited to the label count, which is not known here; ToString still finds a
// label for one past the end.
Integral32 Properties::FromString(Vantor::WStringView text) { return Integral32(Vantor::ToInt(text)); }

}  // namespace Nodal::Param
