#pragma once

#include "framework/system/DebugNamespace.h"

namespace Vantor::VM {

/// The script runtime's debug namespace, "VM": the contexts' messages.
extern Debug::Namespace log;

}  // namespace Vantor::VM
