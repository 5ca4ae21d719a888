#pragma once

#include "framework/gui/widgets/AbstractList.h"

namespace Vantor::GLX {

/// The item a list's keys act on: its lowest selected index, or 0xFFFFFFFF
/// when nothing is selected.
unsigned int GetFocus(AbstractList& list);

}  // namespace Vantor::GLX
