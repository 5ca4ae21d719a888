/*
 * Sets the caption at construction and again after each base update that finds the control
 * unconnected, so connecting replaces it and disconnecting restores it.
 */
#include "product/editor/EnvDisplayControl.h"

#include "framework/gui/library/ObjectHelpers.h"

namespace Kerf::Editor {

EnvDisplayControl::EnvDisplayControl(const wchar_t* idleText) : mIdleText(idleText) {
  Vantor::GLX::SetText(*this, mIdleText, Vantor::Key32());
}

void EnvDisplayControl::OnUpdate() {
  Plexa::Control::OnUpdate();
  if (!IsConnected()) Vantor::GLX::SetText(*this, mIdleText, Vantor::Key32());
}

}  // namespace Kerf::Editor
