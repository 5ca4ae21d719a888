#pragma once

#include "framework/system/DebugNamespace.h"

namespace Vantor::File {

/// The file layer's debug namespace, "File".
extern Debug::Namespace log;

}  // namespace Vantor::File
