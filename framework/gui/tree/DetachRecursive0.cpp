#include "framework/gui/tree/DetachRecursive.h"

// Members 0 to 127 of the detach family (the living nodes), half the family
// per source file so it builds in parallel.

namespace Vantor::GLX::Core::DetachMembers {

extern const std::array<Object::Internal::DetachFn, 128> kMembers0;
const std::array<Object::Internal::DetachFn, 128> kMembers0 = Members<0>(std::make_index_sequence<128>{});

}  // namespace Vantor::GLX::Core::DetachMembers
