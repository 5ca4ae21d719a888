#pragma once

#include "framework/system/DebugNamespace.h"

namespace Vantor::GLX {

/// The GUI toolkit's debug namespace, "GLX"; every window's "Refresh"
/// profiler is registered in it.
extern Debug::Namespace log;

}  // namespace Vantor::GLX
