#pragma once

#include "framework/system/DebugNamespace.h"

namespace Vantor::GLX {

/// The GUI toolkit's debug namespace, "GLX".
extern Debug::Namespace log;

}  // namespace Vantor::GLX
