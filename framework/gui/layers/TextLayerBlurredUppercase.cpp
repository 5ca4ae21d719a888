#include "framework/gui/layers/TextLayerImplementation.h"

// The 16 text layers of quarter 3 of the table (blurred and upper-cased).

namespace Vantor::GLX::Detail {

extern const void* const kTextQuarter3;
const void* const kTextQuarter3 = &kTextQuarter<3>;

}  // namespace Vantor::GLX::Detail
