#pragma once

#include "framework/gui/tree/Object.h"

namespace Vantor::GLX::Core {

/// The nearest T among object and its ancestors; null when there is none.
template <class T>
T* FindAncestor(Object& object) {
  for (Object* at = &object; !IsNull(*at); at = &at->GetParent())
    if (at->IsA<T>()) return static_cast<T*>(at);
  return nullptr;
}

}  // namespace Vantor::GLX::Core
