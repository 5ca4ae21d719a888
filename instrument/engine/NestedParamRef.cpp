/*
 * Derives the missing half of an address and reference pair from the current root; with no root,
 * that half stays null.
 */
#include "instrument/engine/NestedParamRef.h"

#include "instrument/engine/Module.h"

namespace Plexa::Engine {

NestedParamRef::NestedParamRef(ParamAddress& address) : mAddress(address) {
  if (Module* root = GetRoot()) mRef = address.Locate(*root);
}

NestedParamRef::NestedParamRef(const Nodal::Param::Component& component, unsigned int index)
    : mRef(component, index) {
  if (Module* root = GetRoot()) mAddress = ParamAddress::Create(*root, component, index);
}

Module* NestedParamRef::GetRoot() noexcept {
  // Null without a scope, and a scope may itself hold null.
  Module* const* root = Root::GetCurrent();
  return root ? *root : nullptr;
}

}  // namespace Plexa::Engine
