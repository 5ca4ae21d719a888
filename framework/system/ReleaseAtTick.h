#pragma once

#include "framework/core/Object.h"
#include "framework/core/Reference.h"

namespace Vantor::System {

/// Holds first and second until the next tick of the main timer, then lets
/// first go and then second. For objects that must not end inside the call
/// that ends them, as a window closed from its own close request, which
/// still runs in its objects. Main thread only; valid after AquireLibrary.
void ReleaseAtNextTick(Reference<Vantor::Object> first, Reference<Vantor::Object> second = {});

}  // namespace Vantor::System
