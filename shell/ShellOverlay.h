#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"

// Keyed overlays over any object in the shell's terms: one flag for both
// the overlay's modality and its taking of drags. Main thread only.

namespace ORV {

/// The overlay of object under key, both flags set to modal, styled.
Vantor::GLX::Object& AquireOverlay(Vantor::GLX::Object& object, bool modal, Vantor::Key32 key,
                                   const Vantor::GLX::Style& style);
/// Asks object's first child with id key to leave; whether it took the
/// request (false when there is none).
bool DiscardOverlay(Vantor::GLX::Object& object, Vantor::Key32 key);

}  // namespace ORV
