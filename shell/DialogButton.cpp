#include "shell/DialogButton.h"

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"

namespace ORV {

using namespace Vantor;

GLX::Object& EnableButton(GLX::Object& button, WStringView label, const FnOfType<void()>& action) {
  GLX::SetText(button, WString(label), Key32());
  GLX::Enable(button, true);
  GLX::SetEventHandlerVoid(button, GLX::MsgID::kMouseDown, action);
  return button;
}

GLX::Object& DisableButton(GLX::Object& button, WStringView label) {
  GLX::SetText(button, WString(label), Key32());
  GLX::Enable(button, false);
  button.ClearDelegate(GLX::MsgID::kMouseDown);
  return button;
}

}  // namespace ORV
