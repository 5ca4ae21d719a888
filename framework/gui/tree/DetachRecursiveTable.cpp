#include "framework/core/TBinder.h"
#include "framework/gui/tree/ObjectInternal.h"

// The detach family's table. DetachRecursive0.cpp and DetachRecursive1.cpp
// instantiate the members; only their addresses are taken here.

namespace Vantor::GLX::Core {

const Object::Internal::DetachFn* const Object::Internal::kDetachFns =
    Vantor::Detail::TBinder<DetachRecursiveBinder, kDetachFlags>::kFunctions;

}  // namespace Vantor::GLX::Core
