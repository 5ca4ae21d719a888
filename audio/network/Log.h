#pragma once

#include "framework/system/DebugNamespace.h"

namespace Nodal::Core {

/// The network library's debug namespace, "NODL".
extern Vantor::Debug::Namespace log;

}  // namespace Nodal::Core
