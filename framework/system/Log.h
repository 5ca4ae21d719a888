#pragma once

#include "framework/system/DebugNamespace.h"

namespace Vantor::System {

/// The platform layer's debug namespace, "System".
extern Debug::Namespace log;

}  // namespace Vantor::System
