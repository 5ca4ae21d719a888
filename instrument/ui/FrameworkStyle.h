#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/Style.h"

namespace Plexa::Detail {

/// The framework sheet's child style name ("menu", "ValueEdit",
/// "DragOver"): from the sheet set here, else from the live Plexa::styles'
/// sheets; the null style when neither has one.
Vantor::GLX::Style& FrameworkStyle(Vantor::Key32 name);
/// A sheet the framework views take their children from in place of
/// Plexa::styles', which its owner keeps until it sets another; the null
/// style sets none. Main thread.
void SetFrameworkSheet(Vantor::GLX::Style& sheet);

}  // namespace Plexa::Detail
