#pragma once

#include "framework/core/Address.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/script/Circular.h"
#include "framework/script/Context.h"

#include <type_traits>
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

/// What links a widget that only a factory function makes into the
/// context that made it: stored in the widget's own bag under the empty
/// key, so the widget owns it and the context's end releases the widget's
/// data, this keeper with it.
using TrackingKeeper = ObjectOf<VM::Detail::Circular>;

/// How scripts make a widget of class T: a WidgetOf<T> when T can be
/// constructed (kConstructible), else T's factory function T::Create with a
/// tracking keeper stored on the widget.
template <class T, bool kConstructible = !std::is_abstract_v<T>>
struct WidgetCreator {
  static Reference<GLX::Object> Create(VM::Context& context) {
    return Reference<GLX::Object>(*new (Heap{}) WidgetOf<T>(context));
  }
};

template <class T>
struct WidgetCreator<T, false> {
  static Reference<GLX::Object> Create(VM::Context& context) { return Keep(context, T::Create()); }

  /// Stores a keeper for context on widget through the widget's own
  /// OnStoreObject; the widget holds the only count of it.
  template <class W>
  static Reference<GLX::Object> Keep(VM::Context& context, Reference<W> widget) {
    Reference<Vantor::Object> keeper(new (Heap{}) TrackingKeeper(context, *widget));
    widget->OnStoreObject(Address::Of<TrackingKeeper>(Key32()), keeper);
    return Reference<GLX::Object>(std::move(widget));
  }
};

}  // namespace Vantor::GLXVM
