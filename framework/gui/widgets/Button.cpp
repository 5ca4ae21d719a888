#include "framework/gui/widgets/Button.h"

#include "framework/gui/library/ObjectHelpers.h"

namespace Vantor::GLX {

Button::Button() { SetMouseCursor(System::kMouseCursorPointer); }

Button::Button(const WString& text) : Button() { SetText(*this, text, Key32()); }

}  // namespace Vantor::GLX
