/*
 * Holds back a parameter block that is decoded before the component has an allocation, and applies
 * it once there is one. OnDecode stores such a block as an object in the module; Populate takes it
 * out and sends it through OnDecode again. The stash key links the two.
 */
#include "audio/network/DynamicParameterSet.h"

#include "audio/network/DocumentModule.h"
#include "framework/core/Address.h"
#include "framework/core/ObjectOf.h"

namespace Nodal::Param {

namespace {

using Stash = Vantor::ObjectOf<Vantor::Array<unsigned char>>;

}  // namespace

DynamicParameterSet::DynamicParameterSet(Core::Access& access, Vantor::Key32 key) : Component(access, key) {}

void DynamicParameterSet::OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool) {
  const bool unpopulated = &GetAllocation() == Vantor::Detail::NullInstance<Allocation>::instance;
  if (version != kVersion || !unpopulated || HasOwnLayout(decoder)) {
    Component::OnDecode(version, decoder, false);
    return;
  }
  // Set before the store, as GetStashAddress builds the address from this key.
  mStashKey = Vantor::Key32(GetKey().GetValue() - kStashOffset);
  Vantor::Reference<Vantor::Object> stash(new (Vantor::Heap{}) Stash(Vantor::ArrayViewOfType<const unsigned char>(
      decoder.GetCursor(), static_cast<unsigned int>(decoder.GetRemaining()))));
  GetModule().OnStoreObject(GetStashAddress(), stash);
}

void DynamicParameterSet::Populate(Core::Access& access, Allocation& allocation) {
  Component::Populate(access, allocation);
  if (!HasStash()) return;
  // Taken before the key is cleared, which would change it.
  const Vantor::Address address = GetStashAddress();
  mStashKey = Vantor::Key32();
  Vantor::Object* stored = nullptr;
  GetModule().OnQueryObject(address, stored);
  if (!stored || !stored->IsA<Stash>()) return;
  // Held: the store's release below would end it while it is read.
  const Vantor::Reference<Vantor::Object> held(stored);
  GetModule().OnRemoveObject(address);
  Vantor::Data::Decoder decoder(static_cast<Stash&>(*stored).GetValue().GetView());
  // The allocation is bound by now, so this call goes to Component::OnDecode instead of stashing
  // the block again.
  OnDecode(kVersion, decoder, false);
}

Vantor::Address DynamicParameterSet::GetStashAddress() const noexcept {
  return Vantor::Address(Vantor::Detail::TypeIndexOf<Stash>(), mStashKey);
}

}  // namespace Nodal::Param
