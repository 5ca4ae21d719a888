#pragma once

#include "framework/system/DebugNamespace.h"

namespace DSP {

/// The sample and DSP library's debug namespace, "DSP".
extern Vantor::Debug::Namespace log;

}  // namespace DSP
