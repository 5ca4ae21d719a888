#include "framework/core/TBinder.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"

// The update pass: OnUpdate for every node that asked, pre-order, children
// oldest first.
//
//   step  what                                                       flags
//   ----  ---------------------------------------------------------  ---------------
//   1     busy 0x02, OnUpdate, counted in Desktop::st_onupdatecount  f1
//   2     each child through the member (child.dirty & 3), without   f0, or f1 and the
//         the busy mask                                              descendant bit set
//                                                                    by OnUpdate
//   3     busy 0x02 and dirty 0x02 cleared (a request made during    f1
//         the update is dropped)
//
//   f0  0x01  descendant    f1  0x02  update
//
// The descendant bit stays for the refresh pass.

namespace Vantor::GLX::Core {

template <bool... kFlags>
void Object::Internal::ProcessUpdate(Object& node) {
  constexpr bool kFlag[] = {kFlags...};
  constexpr bool kDescendant = kFlag[0], kUpdate = kFlag[1];
  const auto update = [](Object& child) { st_updatefns[child.mDirty & 3u](child); };
  if constexpr (kUpdate) {
    node.mBusy |= kDirtyUpdate;
    node.OnUpdate();
    ++Desktop::st_onupdatecount;
  }
  if constexpr (kDescendant)
    ForEachChild(node, update);
  else if constexpr (kUpdate)
    if (node.mDirty & kDirtyDescendant) ForEachChild(node, update);
  if constexpr (kUpdate) {
    node.mBusy &= static_cast<unsigned char>(~kDirtyUpdate);
    node.mDirty &= static_cast<unsigned char>(~kDirtyUpdate);
  }
}

const Object::PassFn* const Object::st_updatefns =
    Vantor::Detail::TBinder<Object::Internal::ProcessUpdateBinder, Object::Internal::kUpdateFlags>::kFunctions;

}  // namespace Vantor::GLX::Core
