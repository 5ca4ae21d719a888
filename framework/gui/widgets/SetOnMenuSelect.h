#pragma once

#include "framework/core/Function.h"

namespace Vantor::GLX {

class Object;

using MenuSelectHandler = FnOfType<void(Object& item, unsigned int index)>;

/// Calls handler with the chosen entry (the null object when the message
/// names none) and its index (0 when it has none) whenever a MenuSelect
/// message reaches menu, and stops it there. Replaces an earlier handler;
/// an empty one removes it.
void SetOnMenuSelect(Object& menu, const MenuSelectHandler& handler);

}  // namespace Vantor::GLX
