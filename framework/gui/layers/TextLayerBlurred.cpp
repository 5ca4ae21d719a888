#include "framework/gui/layers/TextLayerImplementation.h"

// The 16 text layers of quarter 2 of the table (blurred).

namespace Vantor::GLX::Detail {

extern const void* const kTextQuarter2;
const void* const kTextQuarter2 = &kTextQuarter<2>;

}  // namespace Vantor::GLX::Detail
