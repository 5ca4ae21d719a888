/*
 * Keeps a name and a value text in two child objects and rewrites both together. The Display
 * overloads and DisplayPercent reduce their source, be it a parameter, one index of a component or
 * plain text, to two strings that end in Show. Other controls reach the display by walking up from
 * their own object with GetValueDisplay.
 */
#include "instrument/ui/ValueDisplay.h"

#include "audio/network/Library.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Conversions.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/Text.h"
#include "instrument/engine/ParamRef.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/Styles.h"

namespace Plexa {

namespace {

using Vantor::GLX::Object;

constexpr Vantor::Key32 kNameStyle{"param"};
constexpr Vantor::Key32 kValueStyle{"value"};
/// Until the first value arrives the display is dimmed to this.
constexpr float kDimmed = 0.75f;

Vantor::GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance; }

}  // namespace

ValueDisplay* GetValueDisplay(const Vantor::GLX::Core::Object& object) {
  const Vantor::GLX::Core::Object* const root = Vantor::Detail::NullInstance<Vantor::GLX::Core::Object>::instance;
  // The walk starts at object itself and ends at the shared null instance, compared by address; a
  // test for nullptr would not stop it.
  for (const Vantor::GLX::Core::Object* at = &object; at != root; at = &at->GetParent())
    if (at->IsA<MainView>()) return &const_cast<MainView&>(static_cast<const MainView&>(*at)).GetValueDisplay();
  return nullptr;
}

Vantor::WString FormatPercent(float value) {
  // The fraction is not clamped: 0.256 gives 25.6 and 1.5 gives 150.0 before the sign is added.
  Vantor::WString text = Vantor::ToWString(value * 100.0f, 1);
  text.Append(Vantor::WString(Nodal::kPercent).GetView());
  return text;
}

ValueDisplay::ValueDisplay() : mName(new (Vantor::Heap{}) Object()), mValue(new (Vantor::Heap{}) Object()) {
  EnableMouse(false, false);
  // OnSetStyle dereferences both fields, so they are made in the initialiser list, before any
  // style is set.
  SetStyle(StyleOrNull(StyleID::kHeaderValueDisplay));
  Vantor::GLX::SetTextClip(*mName, Vantor::GLX::Text::kClipRight, Vantor::Key32());
  Vantor::GLX::SetText(*mName, Vantor::WString(L"Value"), Vantor::Key32());
  Vantor::GLX::SetText(*mValue, FormatPercent(0.0f), Vantor::Key32());
  mName->SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationFit, Vantor::GLX::kOrientationFit);
  mName->SetParent(*this);
  mValue->SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationNear, Vantor::GLX::kOrientationFit);
  mValue->SetParent(*this);
  Vantor::GLX::SetOpacity(*this, Vantor::Key32(), kDimmed, Vantor::GLX::Detail::CStyle::kRenderAuto);
  EnableAutoFit(false, true);
}

void ValueDisplay::Display(const Nodal::Param::Properties& properties, DSP::Integral32 value) {
  Show(properties.GetName(), properties.GetValueLabel(value));
}

void ValueDisplay::Display(const Engine::ParamRef& parameter) {
  Display(parameter.GetProperties(), parameter.GetValue());
}

void ValueDisplay::Display(const Nodal::Param::Component& component, unsigned int index) {
  const Nodal::Param::Allocation& allocation = component.GetAllocation();
  // Description and value are read with the same index, which is not checked here.
  Display(allocation.GetDescription(index), allocation.GetValue(index));
}

void ValueDisplay::DisplayPercent(const Vantor::WString& name, float value) { Show(name, FormatPercent(value)); }

void ValueDisplay::Display(const Vantor::WString& name, const Vantor::WString& text) { Show(name, text); }

void ValueDisplay::Show(const Vantor::WString& name, const Vantor::WString& text) {
  Vantor::GLX::SetText(*mName, name, Vantor::Key32());
  Vantor::GLX::SetText(*mValue, text, Vantor::Key32());
  // Takes off the constructor's opacity, which was set under this same empty key; with different
  // keys the display would stay dimmed.
  ClearMod(Vantor::Key32());
}

void ValueDisplay::OnSetStyle(const Vantor::GLX::Style& style) {
  Vantor::GLX::Style& own = const_cast<Vantor::GLX::Style&>(style);
  // NullStyle stands in when the style has no such child, so neither field needs a null check.
  mName->SetStyle(own.QueryChildByID(kNameStyle, NullStyle()));
  mValue->SetStyle(own.QueryChildByID(kValueStyle, NullStyle()));
}

}  // namespace Plexa
