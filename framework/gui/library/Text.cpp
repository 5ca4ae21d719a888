/*
 * Replaces the string by copying it or swapping it with the caller's.
 */
#include "framework/gui/library/Text.h"


namespace Vantor::GLX {

void Text::SetValue(const WString& value) { mValue = value; }

void Text::SetValue(WString&& value) { mValue.Swap(value); }

}  // namespace Vantor::GLX
