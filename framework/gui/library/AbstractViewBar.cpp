#include "framework/gui/library/AbstractViewBar.h"

#include "framework/core/AutoNull.h"
#include "framework/gui/tree/NullInstances.h"

namespace Vantor::GLX {

void AbstractViewBar::SetRange(float, float, float) {}

namespace {

// A styled object, so made once the null object is.
Vantor::Detail::AutoNullInPlace<kLibraryKey, AbstractViewBar> gNullViewBar(kNullRankWindow);

}  // namespace

}  // namespace Vantor::GLX

// Brought in by every program that links the library (see Value.cpp).
extern "C" {
extern const unsigned char kerf_glx_null_view_bar;
const unsigned char kerf_glx_null_view_bar = 1;
}
