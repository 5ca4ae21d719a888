#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/Object.h"

// Free functions that widgets and the application use on any GUI object;
// so far its keyed flags. Main thread only.

namespace Vantor::GLX {

/// The two layout flags the toolkit sets as a pair on a view: whether the
/// view may grow beyond its natural width (the first) and height (the second)
/// when the user resizes its window.
inline constexpr Key32 kResizeX{"resize-x"};
inline constexpr Key32 kResizeY{"resize-y"};

/// Stores the flag under key (a bool in the object's property bag) and marks
/// the object for realignment, since flags steer its layout.
void SetFlag(Object& object, Key32 key, bool value);
/// The flag under key; absent when none was stored.
bool GetFlag(const Object& object, Key32 key, bool absent);

}  // namespace Vantor::GLX
