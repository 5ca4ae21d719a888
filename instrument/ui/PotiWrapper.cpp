/*
 * Ties a rotary knob to a parameter's control in both directions. OnUpdate copies the polled
 * parameter value into the knob, while the knob's own drag transactions go back to the control as
 * one edit: begin, any number of set values, end. The constructor takes range, default and drag
 * feel from the parameter's properties and the control's layout.
 */
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/widgets/Poti.h"
#include "framework/system/Services.h"
#include "instrument/ui/Wrapper.h"

namespace Plexa::Detail {

namespace {

using Vantor::GLX::Msg;
using Vantor::GLX::Poti;

bool IsFine() { return (Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift) != 0; }

/// The knob of a real parameter: its drags are the control's edits, with
/// Shift at the finest step.
class PotiWrapper final : public SensitiveWrapper<Poti> {
 public:
  explicit PotiWrapper(Control& control) : SensitiveWrapper(control, Vantor::Key32()) {
    const Nodal::Param::Properties& description = GetParameter().GetProperties();
    SetCircular((control.GetLayoutData().layout_flags & 1u) != 0);
    SetSensitivity(control.GetSensitivity() * Control::kKnobPixels);
    SetRange(description.GetMin().GetFloat(), description.GetMax().GetFloat(), 0);
    SetDefault(description.GetDefault().GetFloat());
  }

  void SetSensitivity(float sensitivity) override { Poti::SetSensitivity(sensitivity); }

  void OnUpdate() override { SetValue(GetPolled().GetFloat()); }

  bool OnMessage(Vantor::GLX::Object& source, Msg& msg) override {
    // Anything from another object, or that is not a transaction, keeps the knob's normal
    // handling.
    if (&source != this || msg.GetID() != Vantor::GLX::MsgID::kTransaction) return Poti::OnMessage(source, msg);
    switch (Vantor::GLX::IsTransaction(msg)) {
      case Vantor::GLX::kTransactionBegin:
        GetControl().BeginEdit();
        break;
      case Vantor::GLX::kTransactionPerform:
        // Shift is read afresh at each step, so pressing it in the middle of a drag counts from
        // the next step on.
        GetControl().RetrieveEdit().SetReal(GetValue(), IsFine());
        break;
      // A cancel closes the edit just as an end does, so that BeginEdit is not left without its
      // EndEdit.
      case Vantor::GLX::kTransactionEnd:
      case Vantor::GLX::kTransactionCancel:
        GetControl().EndEdit();
        break;
      default:
        break;
    }
    ShowValue();
    return true;
  }
};

}  // namespace

Vantor::Reference<Vantor::GLX::Object> CreatePotiWrapper(Control& control) {
  return Vantor::Reference<Vantor::GLX::Object>(new (Vantor::Heap{}) PotiWrapper(control));
}

}  // namespace Plexa::Detail
