#include "framework/core/TBinder.h"
#include "framework/gui/layout/OnAccommodate.h"

// The measure family's table, installed in the GUI library's slot at program
// start. OnAccommodate0.cpp and OnAccommodate1.cpp instantiate the members;
// only their addresses are taken here.

namespace Vantor::GLX::Detail {

const Core::Object::LayoutFn* const kAccommodateTable =
    Vantor::Detail::TBinder<OnAccommodateBinder, kAccommodateFlagCount>::kFunctions;

namespace {

struct Installation {
  Installation() noexcept { st_accommodatefns = kAccommodateTable; }
};

const Installation gInstallation;

}  // namespace

}  // namespace Vantor::GLX::Detail

// Nothing refers to the installation; every program that links this group
// asks the linker for this symbol (kerf_unit_registrations), which brings it in.
extern "C" {
extern const unsigned char kerf_glx_layout_tables;
const unsigned char kerf_glx_layout_tables = 1;
}
