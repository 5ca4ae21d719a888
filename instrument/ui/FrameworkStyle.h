#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/Style.h"

namespace Plexa::Detail {

/// The framework sheet's child style name ("menu", "ValueEdit",
/// "DragOver"); the null style until a sheet is set or when the sheet has
/// no such child.
Vantor::GLX::Style& FrameworkStyle(Vantor::Key32 name);
/// The sheet the framework views take their children from, which its
/// owner keeps until it sets another; the null style sets none. Main thread.
void SetFrameworkSheet(Vantor::GLX::Style& sheet);

}  // namespace Plexa::Detail
