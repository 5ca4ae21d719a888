#pragma once

#include "framework/core/Address.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Object.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"

// How an object announces an interface it implements to code that knows
// only the interface's type: a box holding the interface's address, kept in
// the object's dynamic data under (the interface's type index, the empty
// key). Finders query that address and read the pointer out of the box.

namespace ORV {

template <class I>
using InterfaceBox = Vantor::ObjectOf<I*>;

template <class I>
Vantor::Address InterfaceAddress() noexcept {
  return Vantor::Address::Of<I>(Vantor::Key32());
}

/// Points object's box for I at face, storing a new box only when it has
/// none, so holders of the box see the change.
template <class I>
void DeclareInterface(Vantor::Data::Dynamic& object, I& face) {
  Vantor::Object* found = nullptr;
  object.OnQueryObject(InterfaceAddress<I>(), found);
  if (found && found->IsA<InterfaceBox<I>>()) {
    static_cast<InterfaceBox<I>*>(found)->GetValue() = &face;
    return;
  }
  Vantor::Reference<Vantor::Object> box(new (Vantor::Heap{}) InterfaceBox<I>(&face));
  object.OnStoreObject(InterfaceAddress<I>(), box);
}

}  // namespace ORV
