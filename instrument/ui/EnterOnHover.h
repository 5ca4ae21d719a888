#pragma once

#include "framework/gui/library/Object.h"

namespace Plexa {

/// Hides faded and lets it appear (to opacity 0.75, within 0.25 s) while
/// the pointer is over hover; leaving fades it out again. Each fade starts
/// from the opacity shown, so quick moves take less time. Main thread.
void EnableEnterOnHover(Vantor::GLX::Object& hover, Vantor::GLX::Object& faded);

}  // namespace Plexa
