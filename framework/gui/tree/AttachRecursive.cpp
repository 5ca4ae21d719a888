#include "framework/core/Reference.h"
#include "framework/core/TBinder.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"

// The attach pass: a branch follows its root to a window. Pre-order, each
// node before its children, children oldest first:
//
//   step  what                                                     flags
//   ----  -------------------------------------------------------  -----------------
//   1     node.window = the window (also the null window)          always
//   2     join the parent's z-registry, parent z-ordered           f2
//   3     attaching: enable bit 3 set, OnAttachWindow, clock list  !f3 && f4 (f0, f1)
//   4     detaching: OnDetachWindow (window already null), bit 3   f3 && !f4 (f0, f1)
//         cleared, clock list left
//   5     each child (next sibling read first, child retained)     always
//         through the member (f4 ? 16 : 0) + (child.enable & 15)
//
//   flag  bit   meaning
//   f0    0x01  the node wants OnAttachWindow / OnDetachWindow
//   f1    0x02  the node is on the clock list while attached
//   f2    0x04  the node has a z-index
//   f3    0x08  the node is attached to a real window
//   f4    0x10  the target window is real
//
// f0 and f1 act only on a transition (f3 != f4), so the members 0-3, 4-7,
// 24-27 and 28-31 each behave alike. The pass never leaves a z-registry: a
// move leaves the old one itself.

namespace Vantor::GLX::Core {

template <bool... kFlags>
void Object::Internal::AttachRecursive(Window& window, Object& node) {
  constexpr bool kFlag[] = {kFlags...};
  constexpr bool kHooks = kFlag[0], kClock = kFlag[1], kZIndex = kFlag[2], kAttached = kFlag[3], kReal = kFlag[4];
  node.mWindow = &window;
  if constexpr (kZIndex) JoinRegistry(*node.mParent, node);
  if constexpr (!kAttached && kReal) {
    node.mEnable |= kEnableAttached;
    if constexpr (kHooks) node.OnAttachWindow();
    if constexpr (kClock) desktop->AddToClock(node);
  }
  if constexpr (kAttached && !kReal) {
    if constexpr (kHooks) node.OnDetachWindow();
    node.mEnable &= static_cast<unsigned char>(~kEnableAttached);
    if constexpr (kClock) desktop->RemoveFromClock(node);
  }
  constexpr unsigned int kTarget = kReal ? kAttachToRealWindow : 0u;
  for (Object* child = node.GetLast(); child;) {
    Object* newer = child->GetPrevious();
    const Reference<Object> held(child);
    kAttachFns[kTarget + (child->mEnable & 0x0Fu)](window, *child);
    child = newer;
  }
}

const Object::Internal::AttachFn* const Object::Internal::kAttachFns =
    Vantor::Detail::TBinder<AttachRecursiveBinder, kAttachFlags>::kFunctions;

}  // namespace Vantor::GLX::Core
