#include "framework/gui/library/Value.h"

#include "framework/core/AutoNull.h"
#include "framework/gui/tree/NullInstances.h"

namespace Vantor::GLX {

namespace {

// What a binding to an absent value reads: the defaults.
Vantor::Detail::AutoNullInPlace<kLibraryKey, Value> gNullValue(kNullRankRenderer);

}  // namespace

}  // namespace Vantor::GLX

// Nothing refers to the null value by name; every program that links the
// library asks the linker for this symbol, which brings it in.
extern "C" {
extern const unsigned char kerf_glx_null_value;
const unsigned char kerf_glx_null_value = 1;
}
