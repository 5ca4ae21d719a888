#pragma once

#include "framework/core/WeakReference.h"
#include "framework/gui/tree/Object.h"

#include <utility>

namespace Vantor::GLX {

/// A handler that runs action(owner, its arguments...) while owner lives and
/// does nothing once it has gone: for the entries of a menu, which opens on
/// the window's foreground and may outlive the view that filled it.
template <class Owner, class Action>
auto WhileAlive(Owner& owner, Action action) {
  return [weak = Vantor::Detail::WeakReference<Core::Object>(&owner), action](auto&&... arguments) {
    if (!Core::IsNull(*weak)) action(static_cast<Owner&>(*weak.Get()), std::forward<decltype(arguments)>(arguments)...);
  };
}

}  // namespace Vantor::GLX
