#include "framework/gui/layers/LineDrawing.h"

// The 256 lines of the near position, one source file per position so that
// the three build in parallel.

namespace Vantor::GLX::Detail {

extern const void* const kLineNearMembers;
const void* const kLineNearMembers = &kLineImplementations<kOrientationNear>;

}  // namespace Vantor::GLX::Detail
