#include "framework/gui/library/StartDrag.h"

#include "framework/core/Dynamic.h"

namespace Vantor::GLX::Detail {

void StoreDragData(Object& object, Key32 type, Vantor::Object& payload) {
  using Setter = Data::Detail::Setter<DragData>;
  // Held here: an object whose bag keeps nothing still starts its drag.
  Reference<DragData, false> data(Setter::Get(object, Key32()));
  if (!data.Get()) {
    data = new (Vantor::Heap{}) DragData();
    Setter::Set(object, Key32(), *data);
  }
  data->GetValue() = {type, Reference<Vantor::Object>(payload)};
}

}  // namespace Vantor::GLX::Detail
