#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"

namespace Vantor::GLX {

class Object;

/// The flag (a bool in an object's bag) that makes an object a stop of focus
/// cycling and a holder of the focus highlight. The highlight's own entries
/// share the key under other types.
inline constexpr Key32 kWantsFocus{"WantsFocus"};
/// The delegate key of the focus cycle.
inline constexpr Key32 kCycleFocus{"CycleFocus"};

namespace Detail {

/// The stops of focus cycling under container, oldest child first, depth
/// first: a child with the WantsFocus flag is one and hides its own
/// descendants; the container itself never is.
void CollectFocusCandidates(Object& container, Array<Object*>& candidates);

/// Makes Tab under container move the focus to the next stop (Shift: the
/// previous one), wrapping around; the Tab goes no further up, even when
/// there is no stop.
void EnableFocusCycle(Object& container);

}  // namespace Detail

}  // namespace Vantor::GLX
