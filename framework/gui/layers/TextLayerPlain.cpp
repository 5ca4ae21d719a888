#include "framework/gui/layers/TextLayerImplementation.h"

// The 16 text layers of quarter 0 of the table (neither upper-cased nor blurred).

namespace Vantor::GLX::Detail {

extern const void* const kTextQuarter0;
const void* const kTextQuarter0 = &kTextQuarter<0>;

}  // namespace Vantor::GLX::Detail
