#include "framework/core/TBinder.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"

// The refresh pass: layout and the changed marks for every node that asked,
// pre-order, children oldest first, each child's branch finished before the
// next child starts.
//
//   step  what                                                        flags
//   ----  ----------------------------------------------------------  -------------------
//   1     busy 0x04, both layout functions OnAlignNull, OnSetLayout,  f2
//         counted in st_onsetlayoutcount
//   2     busy 0x08, renderer OnAccommodate, accommodate function,    f2 || f3
//         counted in st_onaccommodatecount
//   3     busy 0x10, renderer OnAlign, align function, counted in     f2 || f3 || f4
//         st_onaligncount; busy cleared
//   4     each child: its update member, then its refresh member,     f0, or f1-f4 and the
//         both chosen by its dirty bits without its busy bits         descendant bit set
//                                                                     by then
//   5     changed display flag                                        any of f0, f2-f5, or
//                                                                     f1 with step 4 run
//   6     dirty byte 0 (requests made on the node meanwhile drop)     always
//
//   f0  0x01  descendant     f2  0x04  rebuild layout   f4  0x10  realign
//   f1  0x02  update         f3  0x08  accommodate      f5  0x20  redraw
//
// The update bit makes no step of its own. The renderer is read after
// OnSetLayout, which may install another.

namespace Vantor::GLX::Core {

template <bool... kFlags>
void Object::Internal::ProcessRefresh(Object& node) {
  constexpr bool kFlag[] = {kFlags...};
  constexpr bool kDescendant = kFlag[0], kUpdate = kFlag[1], kRebuild = kFlag[2];
  constexpr bool kMeasure = kRebuild || kFlag[3];
  constexpr bool kAlign = kMeasure || kFlag[4];
  constexpr bool kChanged = kDescendant || kAlign || kFlag[5];
  if constexpr (kRebuild) {
    node.mBusy |= kDirtyRebuildLayout;
    node.mAccommodate = &OnAlignNull;
    node.mAlign = &OnAlignNull;
    node.OnSetLayout(*node.mLayoutData, node.mAccommodate, node.mAlign);
    ++Desktop::st_onsetlayoutcount;
    node.mBusy &= static_cast<unsigned char>(~kDirtyRebuildLayout);
  }
  if constexpr (kMeasure) {
    node.mBusy |= kDirtyAccommodate;
    node.mRenderer->OnAccommodate(node, *node.mLayoutData);
    node.mAccommodate(node, *node.mLayoutData);
    ++Desktop::st_onaccommodatecount;
    node.mBusy &= static_cast<unsigned char>(~kDirtyAccommodate);
  }
  if constexpr (kAlign) {
    node.mBusy |= kDirtyRealign;
    node.mRenderer->OnAlign(node, *node.mLayoutData);
    node.mAlign(node, *node.mLayoutData);
    ++Desktop::st_onaligncount;
    node.mBusy &= static_cast<unsigned char>(~kDirtyRealign);
  }
  [[maybe_unused]] bool visited = kDescendant;
  if constexpr (kDescendant) {
    ForEachChild(node, &Visit);
  } else if constexpr (kUpdate || kAlign) {
    // The node's own hooks may have marked a child since the index was taken.
    visited = (node.mDirty & kDirtyDescendant) != 0;
    if (visited) ForEachChild(node, &Visit);
  }
  if constexpr (kChanged)
    node.mDisplay |= kDisplayChanged;
  else if constexpr (kUpdate)
    if (visited) node.mDisplay |= kDisplayChanged;
  node.mDirty = 0;
}

const Object::PassFn* const Object::st_refreshfns =
    Vantor::Detail::TBinder<Object::Internal::ProcessRefreshBinder, Object::Internal::kRefreshFlags>::kFunctions;

}  // namespace Vantor::GLX::Core
