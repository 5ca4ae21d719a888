#pragma once

#include "framework/core/Address.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "shell/Interface.h"

// How a module declares the framework interfaces it implements (iDrumMap,
// iSampler, ...) and how the framework finds them: a box holding the
// interface's address, stored in the module's object store under (the
// interface's type index, the empty key).
//
//   Plexa::Engine::DeclareInterface<iDrumMap>(engine, engine);
//   iDrumMap& map = Plexa::Engine::QueryInterface<iDrumMap>(engine);  // the null one when absent

namespace Plexa::Engine {

template <class I>
using InterfaceObject = ORV::InterfaceBox<I>;

using ORV::InterfaceAddress;

/// Makes face the module's interface I (ORV::DeclareInterface).
template <class I>
void DeclareInterface(Vantor::Data::Dynamic& module, I& face) {
  ORV::DeclareInterface<I>(module, face);
}

/// The module's interface I, or null when it declares none.
template <class I>
I* FindInterface(Vantor::Data::Dynamic& module) {
  Vantor::Object* object = nullptr;
  module.OnQueryObject(InterfaceAddress<I>(), object);
  if (!object || !object->IsA<InterfaceObject<I>>()) return nullptr;
  return static_cast<InterfaceObject<I>*>(object)->GetValue();
}

/// The module's interface I, or I's null object.
template <class I>
I& QueryInterface(Vantor::Data::Dynamic& module) {
  I* face = FindInterface<I>(module);
  return face ? *face : I::GetNull();
}

}  // namespace Plexa::Engine
