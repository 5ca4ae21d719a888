#pragma once

#include "framework/system/DebugNamespace.h"

namespace Chrona {

/// The time-stretch library's debug namespace, "Chrona".
extern Vantor::Debug::Namespace log;

}  // namespace Chrona
