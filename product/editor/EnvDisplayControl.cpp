#include "product/editor/EnvDisplayControl.h"

#include "framework/gui/library/ObjectHelpers.h"

namespace Kerf::Editor {

void EnvDisplayControl::OnUpdate() {
  Plexa::Control::OnUpdate();
  if (!IsConnected()) Vantor::GLX::SetText(*this, mIdleText, Vantor::Key32());
}

}  // namespace Kerf::Editor
