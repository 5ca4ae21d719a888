#pragma once

#include "framework/core/ObjectOf.h"
#include "framework/script/Circular.h"
#include "framework/script/Context.h"

#include <utility>

namespace Vantor::GLXVM {

/// A GUI class T made ownable by a script: the widget is linked into the
/// tracking list of the context that creates it, so the context's end
/// releases its stored data (and with it the script functions that may hold
/// the widget in a cycle). Scripts store booleans as UInt8 boxes; widgets
/// read bool boxes, so a stored UInt8 box is mirrored as a bool box under the
/// same key first. Removing the UInt8 box later leaves the mirror in place.
template <class T>
class WidgetOf : public T {
 public:
  template <class... Args>
  explicit WidgetOf(VM::Context& context, Args&&... arguments)
      : T(std::forward<Args>(arguments)...), mCircular(context, *this) {}
  /// The tracking token leaves the context's list (when still in it) before T ends.
  ~WidgetOf() override = default;

  void OnStoreObject(Address address, Reference<Vantor::Object>& object) override {
    using Byte = ObjectOf<unsigned char>;
    if (object.Get() && address.GetTypeIndex() == RunTimeTypeIndex<Byte>::value && object->template IsA<Byte>()) {
      const bool on = static_cast<const Byte&>(*object).GetValue() != 0;
      Reference<Vantor::Object> mirror(new (Heap{}) ObjectOf<bool>(on));
      T::OnStoreObject(Address::Of<ObjectOf<bool>>(address.GetKey()), mirror);
    }
    T::OnStoreObject(address, object);
  }

 private:
  VM::Detail::Circular mCircular;
};

}  // namespace Vantor::GLXVM
