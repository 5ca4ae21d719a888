#pragma once

#include "audio/network/ParamComponent.h"
#include "framework/core/Reference.h"
#include "framework/core/ScopeOf.h"
#include "instrument/engine/ParamAddress.h"
#include "instrument/engine/ParamRef.h"

namespace Plexa::Engine {

class Module;

/// An address with its live reference, both resolved against the nested
/// root: the module of the calling thread's innermost NestedParamRef::Root
/// scope. Whoever builds nested references opens such a scope with the root
/// module for the duration:
///
///   const NestedParamRef::Root scope(&engine);
///   NestedParamRef cutoff(filterSet, 2);
///
/// Without a scope there is no root: the address is the null one and the
/// reference the null reference. Main thread.
class NestedParamRef {
 public:
  /// The root that nested references of this thread resolve against.
  using Root = Vantor::Detail::ScopeOf<Module*, true, NestedParamRef>;

  /// The null address and the null reference.
  NestedParamRef() noexcept = default;
  /// Keeps address and locates it below the nested root.
  explicit NestedParamRef(ParamAddress& address);
  /// The address of slot index of component below the nested root, and
  /// the reference to that slot.
  NestedParamRef(const Nodal::Param::Component& component, unsigned int index);

  ParamAddress& GetAddress() const noexcept { return *mAddress; }
  const ParamRef& GetRef() const noexcept { return mRef; }

  /// The innermost nested root of the calling thread, or null.
  static Module* GetRoot() noexcept;

 private:
  // Destroyed in reverse: the address goes first, then the reference.
  ParamRef mRef;
  Vantor::Reference<ParamAddress> mAddress;
};

}  // namespace Plexa::Engine
