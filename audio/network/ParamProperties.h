#pragma once

#include "audio/network/Integral32.h"
#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"

#include <cstdint>

namespace Nodal::Param {

/// Writes the display text of a value into the string.
using FromValue = Vantor::FnOfType<void(DSP::Integral32 value, Vantor::WString& text)>;
/// Reads a value back from what the user typed.
using ToValue = Vantor::FnOfType<DSP::Integral32(Vantor::WStringView text)>;
/// A value's text forms, both ways: shared by every description that uses it.
using Formatter = Vantor::ObjectOf<Vantor::Tuple<FromValue, ToValue>>;

/// The description of one parameter: name, type, range, step, default and
/// the formatter that turns values into text and back. Immutable once built,
/// so it is shared freely, also between threads (formatting allocates and
/// belongs to the user-interface side). A parameter whose flags change gets
/// a copy (the copy constructor).
///
/// min, max and default hold floats for real parameters and integers for the
/// others. The constructors that take no formatter use the network library's
/// standard ones, so the library must be alive (Library.h).
class Properties : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Properties, Vantor::Object, "Nodal::Param::Properties")
 public:
  enum Type : std::uint8_t { kReal = 0, kInteger = 1, kEnumeration = 2, kBool = 3 };

  /// The smallest step of a real parameter.
  static constexpr float kMinimumStep = 1e-5f;

  /// Real, unnamed, 0 to 1, default 0, the real formatter.
  Properties();
  /// Real; a step below kMinimumStep (or not a number) becomes kMinimumStep.
  Properties(Vantor::WString&& name, float min, float max, float step, float defaultValue, Formatter& formatter,
             std::uint8_t flags);
  /// Integer, step 1, the integer formatter.
  Properties(Vantor::WString&& name, int min, int max, int defaultValue, std::uint8_t flags);
  /// Enumeration over the labels, 0 to their count - 1, showing the label of
  /// a value; without labels max is -1 and the integer formatter shows it.
  Properties(Vantor::WString&& name, Vantor::Array<Vantor::WString>&& labels, unsigned int defaultValue,
             std::uint8_t flags);
  /// Bool, 0 to 1, "On" and "Off".
  Properties(Vantor::WString&& name, bool defaultValue, std::uint8_t flags);
  /// other with another name and flags, sharing its formatter.
  Properties(const Properties& other, Vantor::WString&& name, std::uint8_t flags);

  Type GetType() const noexcept { return mType; }
  std::uint8_t GetFlags() const noexcept { return mFlags; }
  const Vantor::WString& GetName() const noexcept { return mName; }
  DSP::Integral32 GetMin() const noexcept { return mMin; }
  DSP::Integral32 GetMax() const noexcept { return mMax; }
  DSP::Integral32 GetStep() const noexcept { return mStep; }
  DSP::Integral32 GetDefault() const noexcept { return mDefault; }
  Formatter& GetFormatter() const noexcept { return *mFormatter; }

  /// The display text of value.
  Vantor::WString GetValueLabel(DSP::Integral32 value) const;
  void GetValueLabel(DSP::Integral32 value, Vantor::WString& text) const;
  /// The value text stands for.
  DSP::Integral32 FromValueLabel(Vantor::WStringView text) const;

  /// The enumeration formatter's two halves: the label of a value (modulo
  /// the count) and the number in a text (a label's own text gives 0).
  static void ToString(const Vantor::Array<Vantor::WString>& labels, DSP::Integral32 value, Vantor::WString& text);
  static DSP::Integral32 FromString(Vantor::WStringView text);

 private:
  Properties(Type type, Vantor::WString&& name, DSP::Integral32 min, DSP::Integral32 max, DSP::Integral32 step,
             DSP::Integral32 defaultValue, Formatter& formatter, std::uint8_t flags);

  Type mType;
  std::uint8_t mFlags;
  Vantor::WString mName;
  DSP::Integral32 mMin;
  DSP::Integral32 mMax;
  DSP::Integral32 mStep;
  DSP::Integral32 mDefault;
  Vantor::Reference<Formatter> mFormatter;
};

}  // namespace Nodal::Param
