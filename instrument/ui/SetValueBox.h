#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"

namespace Plexa {

/// Takes the text the user entered.
using ApplyFn = Vantor::FnOfType<void(Vantor::WStringView text)>;

/// Opens an in-place value entry box in style, centred on target and kept
/// inside target's window: the title (none when empty) in the style's
/// "Label" child over a text field in its "Value" child holding text.
/// Return calls apply with the entered text and closes the box; Escape or a
/// lost focus only closes it. Main thread.
void BeginSetValue(const Vantor::GLX::Style& style, Vantor::GLX::Object& target, Vantor::WStringView title,
                   Vantor::WStringView text, const ApplyFn& apply);

namespace Detail {

/// The start, in whole pixels, of an extent centred on a target that starts
/// at start and spans span, moved to stay inside [0, bound].
float CentreInside(float start, float span, float extent, float bound);

}  // namespace Detail

}  // namespace Plexa
