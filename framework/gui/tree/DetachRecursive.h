#pragma once

#include "framework/core/TBinder.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/tree/WindowProcessor.h"

#include <array>
#include <cstddef>
#include <utility>

// The detach pass: a branch leaves its window, its parent or its life.
// Steps in this order, each only where its flags are set:
//
//   step  what                                                        flags
//   ----  ----------------------------------------------------------  -------------
//   1     leave the parent's z-registry, parent z-ordered if others   f2 && f6
//   2     leave the clock list                                        f1 && f3
//   3     (4 to 6 run foreign code: parent and node are held weakly,
//         and a destroyed one is the null object from then on)
//   4     focus reset without notice; when attached, the focus goes   f5 && f7 (f3)
//         to the window's content (Desktop::SetFocus)
//   5     mouse-over reset; a running capture ends, its release and   f4 && f7
//         cursor going to the null object
//   6     OnDetachWindow while the node still has its window          f0 && f3 && !f7
//   7     node.window = the null window, enable bit 3 cleared         f3 && !f7
//   8     node.parent = the null object                               f6
//   9     each child newest first (next read first, not retained):    f7: parent
//         its parent the null object; then, when attached, the        f3: member
//         member child.enable with the top call's parent
//   10    unlinked from the parent's list, which releases it          f6 && !f7
//
//   flag  bit   meaning                       flag  bit   meaning
//   f0    0x01  wants OnDetachWindow          f4    0x10  the mouse-over object
//   f1    0x02  on the clock list             f5    0x20  holds the focus
//   f2    0x04  in the parent's z-registry    f6    0x40  leave the parent (top call only)
//   f3    0x08  attached to a real window     f7    0x80  being destroyed (destructor only)
//
// Members with f7 clear do not depend on f4 and f5 (i and i | 0x30 behave
// alike); those with none of f3, f6, f7 only return the parent. A node only
// detached keeps its focus and mouse-over bits and the desktop's references
// to it; a dying one never hears OnDetachWindow, keeps its window and is
// unlinked by its own destructor.
//
// The 256 members are instantiated by DetachRecursive0.cpp and
// DetachRecursive1.cpp; the table takes their addresses.

namespace Vantor::GLX::Core {

template <bool... kFlags>
Object* Object::Internal::DetachRecursive(Object* parent, Object* node) {
  constexpr bool kFlag[] = {kFlags...};
  constexpr bool kHooks = kFlag[0], kClock = kFlag[1], kZIndex = kFlag[2], kAttached = kFlag[3];
  constexpr bool kMouseOver = kFlag[4], kFocus = kFlag[5], kLeave = kFlag[6], kDying = kFlag[7];
  constexpr bool kFocusStep = kFocus && kDying, kMouseOverStep = kMouseOver && kDying;
  constexpr bool kHookStep = kHooks && kAttached && !kDying;
  if constexpr (!kAttached && !kLeave && !kDying) return parent;

  if constexpr (kZIndex && kLeave) LeaveRegistry(AquireRegistry(*parent), *parent, *node);
  if constexpr (kClock && kAttached) desktop->RemoveFromClock(*node);
  if constexpr (kFocusStep || kMouseOverStep || kHookStep) {
    const Vantor::Detail::WeakReference<Object> heldParent(parent);
    const Vantor::Detail::WeakReference<Object> heldNode(node);
    if constexpr (kFocusStep) {
      desktop->ResetFocus();
      if constexpr (kAttached) desktop->SetFocus(node->mWindow->OnGetContent());
    }
    if constexpr (kMouseOverStep) {
      desktop->SetMouseOver(*Vantor::Detail::NullInstance<Object>::instance);
      Window::EndMouseCapture();
    }
    if constexpr (kHookStep) node->OnDetachWindow();
    parent = heldParent.Get();
    node = heldNode.Get();
  }
  if constexpr (kAttached && !kDying) {
    node->mWindow = Vantor::Detail::NullInstance<Window>::instance;
    node->mEnable &= static_cast<unsigned char>(~kEnableAttached);
  }
  if constexpr (kLeave) node->mParent = Vantor::Detail::NullInstance<Object>::instance;
  if constexpr (kAttached || kDying) {
    for (Object* child = node->GetFirst(); child;) {
      Object* older = child->GetNext();
      if constexpr (kDying) child->mParent = Vantor::Detail::NullInstance<Object>::instance;
      if constexpr (kAttached) kDetachFns[child->mEnable](parent, child);
      child = older;
    }
  }
  if constexpr (kLeave && !kDying)
    if (auto* list = node->GetList()) list->Remove(*node);
  return parent;
}

namespace DetachMembers {

/// The members for indices kFirst onwards, which instantiates them.
template <std::size_t kFirst, std::size_t... I>
constexpr std::array<Object::Internal::DetachFn, sizeof...(I)> Members(std::index_sequence<I...>) noexcept {
  return {Vantor::Detail::BinderTable::Entry<Object::Internal::DetachRecursiveBinder, kFirst + I,
                                             std::make_index_sequence<Object::Internal::kDetachFlags>>::kFunction...};
}

}  // namespace DetachMembers

}  // namespace Vantor::GLX::Core
