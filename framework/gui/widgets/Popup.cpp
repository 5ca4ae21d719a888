/*
 * Attaches the popup behaviour on construction; the text constructor delegates, so both have it.
 */
#include "framework/gui/widgets/Popup.h"

#include "framework/gui/library/ObjectHelpers.h"

namespace Vantor::GLX {

Popup::Popup() : mBehaviour(&CreatePopupBehaviour(*this)) {}

Popup::Popup(const WString& text) : Popup() { SetText(*this, text, Key32()); }

}  // namespace Vantor::GLX
