#include "framework/gui/widgets/BeginTextEdit.h"

#include "framework/core/Reference.h"
#include "framework/gui/library/CallState.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/TextEdit.h"

namespace Vantor::GLX::Detail {

namespace {

/// The field out of its target: the target measures and lays itself out again.
void RemoveField(TextEdit& field) {
  Core::Object& target = field.GetParent();
  // The mark counts the tree change on the desktop.
  target.Accommodate();
  field.Detach();
}

bool OnTransaction(TextEdit& field, const TextCallback& commit, const TextCallback& change,
                   const CancelCallback& cancel, TransactionMsg& msg) {
  // Held: the callbacks and the removal may drop the last other hold.
  const Reference<TextEdit> held(field);
  const Array<wchar_t>& text = GetText(field.GetContent(), Key32());
  switch (msg.GetStage()) {
    case kTransactionPerform:
      change(text);
      break;
    case kTransactionEnd:
      commit(text);
      RemoveField(field);
      break;
    case kTransactionCancel:
      cancel();
      RemoveField(field);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

TextEdit& BeginTextEdit(Object& target, const Style& style, WStringView text, TextCallback commit,
                        TextCallback change, CancelCallback cancel) {
  auto* field = new (Vantor::Heap{}) TextEdit(false);
  field->SetStyle(style);
  field->SetAlignment(kPositioningFloat, kOrientationFit, kOrientationFit);
  field->SetParent(target);
  GLX::SetDelegate<TransactionMsg>(
      *field, [field, commit, change, cancel](Object&, TransactionMsg& msg) {
        return OnTransaction(*field, commit, change, cancel, msg);
      });
  SetText(field->GetContent(), WString(text), Key32());
  CallState update(kUpdateCall);
  (*field)(kUpdateCall, update);
  Core::desktop->SetFocus(field->GetContent());
  return *field;
}

}  // namespace Vantor::GLX::Detail
