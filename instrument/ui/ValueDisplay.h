#pragma once

#include "audio/network/Integral32.h"
#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"

namespace Nodal::Param {
class Component;
class Properties;
}  // namespace Nodal::Param

namespace Plexa {

namespace Engine {
class ParamRef;
}

/// The status field that names the parameter being edited and shows its
/// value: controls, keyboard nudges and modulation views write to it; it
/// shows what it was last told and keeps no reference to the parameter. It
/// starts dimmed, reading "Value" and 0.0%, and the first Display lifts the
/// dimming for good. The name sits in child style "param" of its style, the
/// value in "value". Main thread.
class ValueDisplay : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(ValueDisplay, Vantor::GLX::Object, "Plexa::ValueDisplay")
 public:
  ValueDisplay();

  /// The parameter's name and its own text of value.
  void Display(const Nodal::Param::Properties& properties, DSP::Integral32 value);
  /// The referenced parameter as it is now.
  void Display(const Engine::ParamRef& parameter);
  /// Parameter index of component as it is now; index names one of its parameters.
  void Display(const Nodal::Param::Component& component, unsigned int index);
  /// value, a fraction, as a percentage with one decimal.
  void DisplayPercent(const Vantor::WString& name, float value);
  void Display(const Vantor::WString& name, const Vantor::WString& text);

  /// The fields take the child styles.
  void OnSetStyle(const Vantor::GLX::Style& style) override;

  const Vantor::GLX::Object& GetNameField() const noexcept { return *mName; }
  const Vantor::GLX::Object& GetValueField() const noexcept { return *mValue; }

 private:
  void Show(const Vantor::WString& name, const Vantor::WString& text);

  Vantor::Reference<Vantor::GLX::Object> mName;
  Vantor::Reference<Vantor::GLX::Object> mValue;
};

/// The value display of the first main view at or above object; null when
/// no main view holds the object.
ValueDisplay* GetValueDisplay(const Vantor::GLX::Core::Object& object);

/// value × 100 with one decimal and "%".
Vantor::WString FormatPercent(float value);

}  // namespace Plexa
