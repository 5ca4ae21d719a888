#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/widgets/Poti.h"

namespace Vantor::GLX {

/// A knob that shows its value as text and can be typed into: drag it like
/// a knob, or double-click it and type a number, Return to commit and
/// Escape to abandon. Its Value sits under (Value, empty key) and its Text
/// under (Text, empty key). Drags and committed typing both reach the
/// application as value transactions with index 0; the typing editor's own
/// transaction stops here. Main thread only.
class DragEdit : public Poti {
  VANTOR_OBJECT_CLASS(DragEdit, Poti, "GLX::DragEdit")
 public:
  using ToText = FnOfType<Array<wchar_t>(float value)>;
  using ToValue = FnOfType<float(const Array<wchar_t>& text)>;

  struct Private {
    /// The value rounded (ties to even) and written with N decimals.
    template <unsigned int N>
    static Array<wchar_t> Value2Text(float value);
    static float Text2Value(const Array<wchar_t>& text);
    using Value2TextFn = Array<wchar_t> (*)(float);
    static constexpr unsigned int kMaxPrecision = 3;
    static const Value2TextFn kValue2Text[kMaxPrecision + 1];
  };

  DragEdit();
  ~DragEdit() override;

  /// Both converters, copied; neither may be empty.
  void SetTextConverter(const ToText& toText, const ToValue& toValue);
  /// Decimals shown, at most 3; the parser stays.
  void SetPrecision(unsigned int decimals);
  /// Window units of drag per unit of value, for this range and later ones.
  void SetSensitivity(float factor);
  float GetSensitivityFactor() const noexcept { return mFactor; }
  bool SetRange(float minimum, float maximum, float step);
  /// The value clamped into the range, without a transaction.
  void SetValue(float value);
  /// Disabled, the pointer passes it by and it shows the disabled state.
  void Enable(bool enabled);

  const Text& GetText() const noexcept { return mText; }

  /// The text from the value.
  void OnUpdate() override;
  /// Its look comes from the text style layer alone.
  void OnSetStyle(const Style& style) override;
  bool OnMessage(Object& source, Msg& msg) override;

 private:
  bool OnTransaction(Object& source, Msg& msg);
  /// The typed text, parsed and clamped, as one transaction when it differs.
  void Commit();
  void FitSensitivity(float minimum, float maximum);

  ToText mToText;
  ToValue mToValue;
  float mFactor = 2;
  Text mText;
};

}  // namespace Vantor::GLX
