#include "framework/gui/layout/OnAccommodateBody.h"

// Members 128 to 255 of the measure family (flag 7 set: limits and scale),
// half the family per source file so it builds in parallel.

namespace Vantor::GLX::Detail::Measure {

extern const std::array<Core::Object::LayoutFn, 128> kMembers1;
const std::array<Core::Object::LayoutFn, 128> kMembers1 = Members<128>(std::make_index_sequence<128>{});

}  // namespace Vantor::GLX::Detail::Measure
