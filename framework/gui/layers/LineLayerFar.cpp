#include "framework/gui/layers/LineDrawing.h"

// The 256 lines of the far position, one source file per position so that
// the three build in parallel.

namespace Vantor::GLX::Detail {

extern const void* const kLineFarMembers;
const void* const kLineFarMembers = &kLineImplementations<kOrientationFar>;

}  // namespace Vantor::GLX::Detail
