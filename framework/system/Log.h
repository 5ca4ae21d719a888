#pragma once

#include "framework/system/DebugNamespace.h"

namespace Vantor::System {

/// The platform layer's debug namespace, "System".
extern Debug::Namespace log;

/// The failure the platform layer logs when no X display answers: no window can open.
inline constexpr char kNoDisplayFailure[] = "no X display";

}  // namespace Vantor::System
