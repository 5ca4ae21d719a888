#include "framework/gui/layout/OnAccommodateBody.h"

// Members 0 to 127 of the measure family (flag 7 clear: no limits or scale),
// half the family per source file so it builds in parallel.

namespace Vantor::GLX::Detail::Measure {

extern const std::array<Core::Object::LayoutFn, 128> kMembers0;
const std::array<Core::Object::LayoutFn, 128> kMembers0 = Members<0>(std::make_index_sequence<128>{});

}  // namespace Vantor::GLX::Detail::Measure
