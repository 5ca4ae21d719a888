#pragma once

#include "framework/core/Key.h"

namespace Vantor::GLX {

class Object;

/// The message that discards an overlay, sent to it with the overlay's ID
/// key under kOverlayID.
inline constexpr Key32 kDiscardOverlay{0xB47251AAu};
inline constexpr Key32 kOverlayID{0x00597832u};
static_assert(kOverlayID == Key32("id"));

/// The overlay under parent with ID key key, brought to the top of its
/// siblings, or a new one that covers parent and fades in. A modal overlay
/// takes every click, and keeps every key from parent: a key goes on up from
/// parent's parent, so the window's shortcuts still hear it. Another overlay
/// goes at a click on it (the click goes on to parent) or at Escape.
/// dragTarget: whether it accepts drags.
Object& AquireOverlay(Object& parent, Key32 key, bool modal, bool dragTarget);
/// Sends the overlay under parent with ID key key the discard message, which
/// plays its exit and detaches it; false when there is none.
bool DiscardOverlay(Object& parent, Key32 key);

}  // namespace Vantor::GLX
