#pragma once

#include "framework/core/Key.h"
#include "framework/script/TBindings.h"

namespace Vantor::GLXVM {

/// Registers the placement and query functions of the GUI "Object" in
/// nameSpace: "AddInline", "AddInlineFlex", "EnableFlex", "AddFloat",
/// "AddStretch", "AddAbsolute", "GetElementByID", "GetChildByID",
/// "GetMousePosition", "SetText", the entry and exit transitions, the keyed
/// bounds, opacity and scale modifiers, "StartDrag" and "ComputeLayout".
/// "Object", "Point" and "Size" must be registered before.
void BindPlacement(VM::TBindings& environment, Key32 nameSpace);

/// Registers "CreateLayout", "CreateObject" and the two "Init" functions.
void BindCreation(VM::TBindings& environment, Key32 nameSpace);

}  // namespace Vantor::GLXVM
