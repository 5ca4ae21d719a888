#include "framework/gui/layers/CircleDrawing.h"

// The 64 circles whose range is not bound; the bound ones build in
// CircleLayerModulated.cpp, in parallel.

namespace Vantor::GLX::Detail {

extern const void* const kCircleFixedMembers;
const void* const kCircleFixedMembers = &kCircleEntries<0, 64>;

}  // namespace Vantor::GLX::Detail
