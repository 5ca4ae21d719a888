/*
 * Carries out parameter edits as undoable gestures and adds one-call helpers on top. A transaction
 * passes its label and a context made from the index to the record base, announces begin and end
 * from constructor and destructor, and sends each set through Store, which limits nothing itself:
 * the callers must do that first. The free setters keep a transaction on the stack, so one call is
 * a whole gesture. The getters read the allocation directly, and SetFlags exchanges the
 * description without a transaction.
 */
#include "audio/network/ParamTransaction.h"

#include <cmath>
#include <cstring>

namespace Nodal::Param {

namespace {

Vantor::ArrayViewOfType<const unsigned char> ViewOf(const unsigned char (&bytes)[Component::kEditContextSize]) {
  return {bytes, Component::kEditContextSize};
}

}  // namespace

// The base is built before the members, so its label and context come from static functions that
// take the arguments and touch no member.
Component::Transaction::Transaction(Component& component, std::uint16_t index, bool notify)
    : Record(component, GetParamLabel(component, index).GetView(), ViewOf(MakeContext(index).bytes)),
      mComponent(component),
      mAllocation(component.GetAllocation()),
      mIndex(index),
      mNotify(notify) {
  if (mNotify) mComponent->GetSignal().Notify(kEditBegins, mIndex);
}

// Runs before the references and the record base are torn down, so listeners hear kEditEnds while
// the component is still held.
Component::Transaction::~Transaction() {
  if (mNotify) mComponent->GetSignal().Notify(kEditEnds, mIndex);
}

void Component::Transaction::SetReal(float value, bool fine) {
  const Properties& description = GetDescription();
  const float step = fine ? Properties::kMinimumStep : description.GetStep().GetFloat();
  // With a step of 0.25, 0.37 becomes 1.48 steps, rounds to 1 and gives 0.25; 0.625 is a tie at
  // 2.5 steps and goes to the even 2, giving 0.5.
  float rounded = std::nearbyint(value / step) * step;
  // Written so that a value that is not a number ends at the minimum.
  if (!(rounded >= description.GetMin().GetFloat())) rounded = description.GetMin().GetFloat();
  // Limiting comes after rounding, so a maximum that is no multiple of the step stays reachable:
  // with step 0.3 and maximum 1, 1.1 rounds to 1.2 and ends at 1.
  if (rounded > description.GetMax().GetFloat()) rounded = description.GetMax().GetFloat();
  Store(DSP::Integral32(rounded));
}

void Component::Transaction::SetDiscrete(int value) {
  const Properties& description = GetDescription();
  if (value < description.GetMin().GetInt()) value = description.GetMin().GetInt();
  if (value > description.GetMax().GetInt()) value = description.GetMax().GetInt();
  Store(DSP::Integral32(value));
}

void Component::Transaction::Reset() { Store(GetDescription().GetDefault()); }

Vantor::WString Component::Transaction::GetParamLabel(const Component& component, std::uint16_t index) {
  Vantor::WString label(L"Set ");
  label.Append(component.GetAllocation().GetDescription(index).GetName().GetView());
  return label;
}

Component::Transaction::Context Component::Transaction::MakeContext(std::uint16_t index) noexcept {
  Context context;
  // The tag comes first and the index directly behind it, copied as bytes so that neither needs
  // alignment in the buffer.
  std::memcpy(context.bytes, &kEditTag, sizeof kEditTag);
  std::memcpy(context.bytes + sizeof kEditTag, &index, sizeof index);
  return context;
}

void Component::Transaction::Store(DSP::Integral32 value) {
  // The value goes in before the signal, so a listener that reads the parameter on kValueSet finds
  // the new one.
  mAllocation->SetValueMT(mIndex, value);
  if (mNotify) mComponent->GetSignal().Notify(kValueSet, mIndex);
}

}  // namespace Nodal::Param

namespace Nodal {

void SetReal(Param::Component& component, std::uint16_t index, float value) {
  Param::Component::Transaction transaction(component, index, true);
  transaction.SetReal(value, true);
}

float GetReal(const Param::Component& component, std::uint16_t index) noexcept {
  return component.GetAllocation().GetValue(index).GetFloat();
}

void SetBool(Param::Component& component, std::uint16_t index, bool value) {
  Param::Component::Transaction transaction(component, index, true);
  // The range still applies: with a minimum of 1, false stores 1.
  transaction.SetDiscrete(value ? 1 : 0);
}

bool GetBool(const Param::Component& component, std::uint16_t index) noexcept {
  return component.GetAllocation().GetValue(index).GetBits() != 0;
}

void ToggleBool(Param::Component& component, std::uint16_t index) {
  // Any non-zero value counts as on, so with a range from 0 to 5 a 5 toggles to 0 and then to 1,
  // not back to 5.
  SetBool(component, index, !GetBool(component, index));
}

Vantor::WString GetEnumValue(const Param::Component& component, std::uint16_t index) {
  const Param::Allocation& allocation = component.GetAllocation();
  return allocation.GetDescription(index).GetValueLabel(allocation.GetValue(index));
}

void SetFlags(Core::Access&, Param::Component& component, std::uint16_t index, std::uint8_t flags) {
  Param::Allocation& allocation = component.GetAllocation();
  const Param::Properties& description = allocation.GetDescription(index);
  if (description.GetFlags() == flags) return;
  allocation.SetDescription(
      index, *new (Vantor::Heap{}) Param::Properties(description, Vantor::WString(description.GetName()), flags));
}

}  // namespace Nodal
