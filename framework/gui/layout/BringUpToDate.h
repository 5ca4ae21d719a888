#pragma once

#include "framework/gui/tree/ObjectInternal.h"

namespace Vantor::GLX::Detail {

/// What every layout pass does to a child before it reads the child's size,
/// position or layout record: the child's pending update and refresh steps
/// run (rebuilding, measuring and aligning its dirty branch, children before
/// parents) inside a graphics-access scope, which only the outermost scope
/// opens and closes, also when a step throws. A step already running on the
/// child further up the stack is left out. Main thread only.
inline void BringUpToDate(Core::Object& child) { Core::Object::Internal::Refresh(child); }

}  // namespace Vantor::GLX::Detail
