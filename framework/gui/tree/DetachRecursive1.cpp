#include "framework/gui/tree/DetachRecursive.h"

// Members 128 to 255 of the detach family (the dying nodes).

namespace Vantor::GLX::Core::DetachMembers {

extern const std::array<Object::Internal::DetachFn, 128> kMembers1;
const std::array<Object::Internal::DetachFn, 128> kMembers1 = Members<128>(std::make_index_sequence<128>{});

}  // namespace Vantor::GLX::Core::DetachMembers
