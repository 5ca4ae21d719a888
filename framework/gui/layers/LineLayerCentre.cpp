#include "framework/gui/layers/LineDrawing.h"

// The 256 lines of the centre position, one source file per position so that
// the three build in parallel.

namespace Vantor::GLX::Detail {

extern const void* const kLineCentreMembers;
const void* const kLineCentreMembers = &kLineImplementations<kOrientationCenter>;

}  // namespace Vantor::GLX::Detail
