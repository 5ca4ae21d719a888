#pragma once

#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"
#include "framework/core/TypeIndex.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

namespace Detail {

/// What a typed drag keeps in the dragged object's bag under the empty key:
/// the payload's type index (as a key) and the payload. Drop targets read it
/// to tell whether they take the drag (GetDragType).
using DragData = ObjectOf<Tuple<Key32, Reference<Vantor::Object>>>;

/// Puts (type, payload) in object's drag data, made on first use; the
/// payload stored before is let go.
void StoreDragData(Object& object, Key32 type, Vantor::Object& payload);

}  // namespace Detail

/// Starts an in-window drag of object carrying payload, typed by T: drag is
/// the cursor while a drop target takes it, noDrop while none does.
template <class T>
void StartDrag(Object& object, T& payload, System::MouseCursor drag, System::MouseCursor noDrop) {
  Detail::StoreDragData(object, Key32(RunTimeTypeIndex<T>::value), payload);
  object.StartDrag(drag, noDrop);
}

}  // namespace Vantor::GLX
