#include "framework/gui/layers/CircleDrawing.h"

// The 64 circles whose range follows a bound Value.

namespace Vantor::GLX::Detail {

extern const void* const kCircleModulatedMembers;
const void* const kCircleModulatedMembers = &kCircleEntries<64, 64>;

}  // namespace Vantor::GLX::Detail
