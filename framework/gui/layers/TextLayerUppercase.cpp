#include "framework/gui/layers/TextLayerImplementation.h"

// The 16 text layers of quarter 1 of the table (upper-cased).

namespace Vantor::GLX::Detail {

extern const void* const kTextQuarter1;
const void* const kTextQuarter1 = &kTextQuarter<1>;

}  // namespace Vantor::GLX::Detail
