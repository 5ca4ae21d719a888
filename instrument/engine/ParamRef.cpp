/*
 * Resolves a 64-bit parameter id to a component and slot, and builds from them a handle that
 * caches what later reads and writes need. A failed search ends in the null component, so callers
 * get a usable handle instead of an error.
 */
#include "instrument/engine/ParamRef.h"

#include "framework/core/Key.h"

namespace Plexa::Engine {

namespace Detail {

ParamSlot Locate(const Nodal::Module& module, std::uint64_t paramId) noexcept {
  const Vantor::Key32 componentKey(static_cast<std::uint32_t>(paramId));
  const Vantor::Key32 paramKey(static_cast<std::uint32_t>(paramId >> 32));
  for (Nodal::Component& component : module.GetComponents()) {
    // A component with the right key but another type, or without the parameter key, does not end
    // the search; a later one may still match.
    if (component.GetKey() != componentKey || !component.IsA<Nodal::Param::Component>()) continue;
    auto& set = static_cast<Nodal::Param::Component&>(component);
    const Vantor::Array<Vantor::Key32>& keys = set.GetAllocation().GetKeys();
    for (unsigned int index = 0; index < keys.GetSize(); ++index)
      if (keys[index] == paramKey) return {&set, index};
  }
  return {Vantor::Detail::NullInstance<Nodal::Param::Component>::instance, 0};
}

}  // namespace Detail

ParamRef::ParamRef() noexcept : ParamRef(*Vantor::Detail::NullInstance<Nodal::Param::Component>::instance, 0) {}

// The initialisers build on each other in the order the members are declared. mValue points into
// the allocation's array, which mAllocation keeps alive.
ParamRef::ParamRef(const Nodal::Param::Component& component, unsigned int index) noexcept
    : mAllocation(component.GetAllocation()),
      mProperties(mAllocation->GetDescription(index)),
      mNormaliser(&Detail::GetNormaliser(*mProperties)),
      mIndex(static_cast<std::uint16_t>(index)),
      mValue(mAllocation->GetValues() + index) {}

ParamRef ParamRef::Locate(const Nodal::Module& module, std::uint64_t paramId) noexcept {
  const Detail::ParamSlot slot = Detail::Locate(module, paramId);
  return ParamRef(*slot.component, slot.index);
}

}  // namespace Plexa::Engine
