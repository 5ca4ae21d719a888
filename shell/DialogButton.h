#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/gui/library/Object.h"

// A dialog button's label, enabled state and action, set together, so that
// a button never shows as enabled without something to do. Main thread only.

namespace ORV {

/// Shows label, enabled, with action as its mouse-down handler.
Vantor::GLX::Object& EnableButton(Vantor::GLX::Object& button, Vantor::WStringView label,
                                  const Vantor::FnOfType<void()>& action);
/// Shows label, disabled, with no mouse-down handler.
Vantor::GLX::Object& DisableButton(Vantor::GLX::Object& button, Vantor::WStringView label);

}  // namespace ORV
