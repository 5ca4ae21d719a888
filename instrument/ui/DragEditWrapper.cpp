/*
 * Connects a drag field to an integer parameter in both directions. OnUpdate copies the polled
 * engine value into the field, while OnMessage turns the field's transactions into begin, perform
 * and end calls on the control. The field works in floats, so values are converted on the way in
 * and cut to whole numbers on the way out.
 */
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/widgets/DragEdit.h"
#include "instrument/ui/Wrapper.h"

#include <cmath>

namespace Plexa::Detail {

namespace {

using Vantor::GLX::DragEdit;
using Vantor::GLX::Msg;

/// The drag field of an integer parameter: a fixed four pixels per unit,
/// whatever the control's sensitivity; its values go to the engine whole.
class DragEditWrapper final : public SensitiveWrapper<DragEdit> {
 public:
  explicit DragEditWrapper(Control& control) : SensitiveWrapper(control) {
    const Nodal::Param::Properties& description = GetParameter().GetProperties();
    SetSensitivity(Control::kDragEditPixels);
    SetRange(static_cast<float>(description.GetMin().GetInt()), static_cast<float>(description.GetMax().GetInt()), 0);
    SetDefault(static_cast<float>(description.GetDefault().GetInt()));
  }

  void SetSensitivity(float sensitivity) override { DragEdit::SetSensitivity(sensitivity); }

  void OnUpdate() override {
    // The field is set first, so the base update works with the engine's current value.
    DragEdit::SetValue(static_cast<float>(GetPolled().GetInt()));
    DragEdit::OnUpdate();
  }

  bool OnMessage(Vantor::GLX::Object& source, Msg& msg) override {
    if (DragEdit::OnMessage(source, msg)) return true;
    // Messages from other objects, and those that are not transactions, are left for others to
    // handle.
    if (&source != this || msg.GetID() != Vantor::GLX::MsgID::kTransaction) return false;
    switch (Vantor::GLX::IsTransaction(msg)) {
      case Vantor::GLX::kTransactionBegin:
        GetControl().BeginEdit();
        break;
      // The field may stand between two whole numbers during a drag: 2.9 is sent as 2 and -1.7 as
      // -1.
      case Vantor::GLX::kTransactionPerform:
        // Toward zero: a drag between 0 and -1 stays at 0.
        PerformEdit(GetControl(), DSP::Integral32(static_cast<std::int32_t>(std::trunc(GetValue()))));
        break;
      case Vantor::GLX::kTransactionEnd:
      // A cancel closes the edit just as a normal end does, so each way out balances BeginEdit; no
      // earlier value is put back here.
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

Vantor::Reference<Vantor::GLX::Object> CreateDragEditWrapper(Control& control) {
  return Vantor::Reference<Vantor::GLX::Object>(new (Vantor::Heap{}) DragEditWrapper(control));
}

}  // namespace Plexa::Detail
