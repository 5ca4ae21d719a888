/*
 * Adds, removes and looks up a module's components by a component key and an instance key joined
 * into one 64-bit key. Each change runs under a component record and keeps the component and its
 * table entry in step. While a chunk is being read, mDecoding is set, and changes that touch
 * persistent components are noted in a pending list in the module's object store.
 * ResolvePendingComponents settles that list and clears mDecoding, so it has to follow the
 * reading.
 */
#include "instrument/engine/ModulePrivate.h"

#include "audio/network/Transaction.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/Unknown.h"

#include <cstring>

namespace Plexa::Engine {

namespace {

using Pending = Module::Private::Pending;
using PendingComponents = Module::Private::PendingComponents;

// Enable, disable and resolve must agree on this address, or the resolving step would not find
// what the other two stored.
Vantor::Address PendingAddress() noexcept { return Vantor::Address::Of<PendingComponents>(Vantor::Key32()); }

Vantor::Object* MakePending(void*) { return new (Vantor::Heap{}) PendingComponents(); }

/// "Enable " or "Disable " and the class name of the entry's component.
Vantor::WString Describe(const wchar_t* verb, const Module::ComponentRef& ref) {
  Vantor::WString description(verb);
  description.Append(ref.interface->GetClassName().GetView());
  return description;
}

}  // namespace

Module::ComponentRef Module::Private::Refer(Nodal::Component& component) {
  ComponentRef ref;
  ref.component = &component;
  ref.interface = &iComponent::Of(component);
  return ref;
}

Vantor::ArrayViewOfType<const unsigned char> Module::GetEnableArgument() noexcept {
  // Low byte first, by shifts, so the bytes do not depend on the machine's byte order: a value of
  // 0x11223344 would give 44 33 22 11.
  static constexpr unsigned char kArgument[4] = {kEnableComponentEdit & 0xFF, (kEnableComponentEdit >> 8) & 0xFF,
                                                 (kEnableComponentEdit >> 16) & 0xFF, kEnableComponentEdit >> 24};
  return {kArgument, 4};
}

// Enabling a pair that is already in the table returns the existing component and opens no record,
// so repeated calls are harmless to its state. The record is built before the table changes and
// lives to the end of the function. It also has to come before the insertion because Describe
// reads ref, which Insert then moves from.
Nodal::Component& Module::EnableComponent2(Vantor::Key32 component, Vantor::Key32 instance) {
  const std::uint64_t key = Private::Compose(component, instance);
  if (const ComponentRef* found = mDynamic.SearchValue(key, static_cast<const ComponentRef*>(nullptr)))
    return *found->component;
  Nodal::Component& made = OnCreateComponent(component, instance);
  ComponentRef ref = Private::Refer(made);
  const Nodal::Component::Record record(mStandard, Describe(L"Enable ", ref).GetView(), GetEnableArgument());
  mDynamic.Insert(key, std::move(ref));
  ReorderDynamicComponents();
  made.Reset();
  // The chunk being read holds no block for it: it takes none until the reading ends.
  if (mDecoding && made.IsPersistent()) {
    auto& pending = static_cast<PendingComponents&>(*Aquire(PendingAddress(), &MakePending, nullptr));
    pending.GetValue().Retrieve(key) = Pending(component, instance, true);
    made.SetPersistent(false);
  }
  return made;
}

// A pair that is not in the table is ignored. During a reading a persistent component stays
// attached and listed, since the chunk may still hold a block for it; only the note is left. One
// that was enabled in the same reading is no longer persistent and is removed at once.
void Module::DisableComponent2(Vantor::Key32 component, Vantor::Key32 instance) {
  const std::uint64_t key = Private::Compose(component, instance);
  const unsigned int position = mDynamic.Search(key);
  if (position == DynamicComponents::kNotFound) return;
  // Copied out of the table, so it stays usable for the description and the detach whatever
  // happens to the entry.
  const ComponentRef ref = mDynamic[position].value;
  if (mDecoding && ref.component->IsPersistent()) {
    auto& pending = static_cast<PendingComponents&>(*Aquire(PendingAddress(), &MakePending, nullptr));
    pending.GetValue().Retrieve(key) = Pending(component, instance, false);
    return;
  }
  const Nodal::Component::Record record(mStandard, Describe(L"Disable ", ref).GetView(), GetEnableArgument());
  ref.component->Detach(GetAccess());
  // Searched again, because the position found above holds only as long as the detach leaves the
  // table as it was.
  mDynamic.Remove(mDynamic.Search(key));
}

// Dynamic components are found by composite key and win over static ones, which are compared one
// by one on both keys. The result is null when neither table has the pair.
Nodal::Component* Module::QueryComponent(Vantor::Key32 component, Vantor::Key32 instance) const noexcept {
  const std::uint64_t key = Private::Compose(component, instance);
  if (const ComponentRef* found = mDynamic.SearchValue(key, static_cast<const ComponentRef*>(nullptr)))
    return found->component.Get();
  for (const ComponentRef& ref : mStatic)
    if (ref.component->GetClassKey() == component && ref.component->GetKey() == instance) return ref.component.Get();
  return nullptr;
}

void Module::ClearDynamicComponents() {
  const Nodal::Component::Record record(mStandard, L"Clear Components", GetEnableArgument());
  // Takes the front entry until none is left, so no iterator has to survive a removal. Detach
  // comes first because the component is reached through the entry.
  while (!mDynamic.Empty()) {
    mDynamic[0].value.component->Detach(GetAccess());
    mDynamic.Remove(0);
  }
}

Nodal::Component& Module::OnCreateComponent(Vantor::Key32 component, Vantor::Key32 instance) {
  // Three 64-bit words, 24 bytes in all: the address of the access object, then the two keys.
  // Widening the address keeps the layout the same whatever the pointer size.
  const std::uint64_t words[3] = {static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&GetAccess())),
                                  component.GetValue(), instance.GetValue()};
  unsigned char argument[sizeof words];
  std::memcpy(argument, words, sizeof words);
  const Vantor::Array<unsigned char> answer = Callback(kCreateComponentRequest, {argument, sizeof argument});
  if (void* made = ReadAddress(answer.GetView())) return *static_cast<Nodal::Component*>(made);
  // A null answer still yields a component: an Unknown made with the same two keys, so callers can
  // rely on the returned reference.
  return *new (Vantor::Heap{}) Unknown(GetAccess(), component, instance);
}

void Module::ReorderDynamicComponents() {
  // The last static component is the anchor, so mStatic must not be empty. Each dynamic one then
  // goes after its predecessor, which puts them behind the static ones in table order.
  Nodal::Component* previous = mStatic.GetLast().component.Get();
  for (auto& entry : mDynamic) {
    entry.value.component->InsertAfter(GetAccess(), *previous);
    previous = entry.value.component.Get();
  }
}

void Module::ResolvePendingComponents() {
  Vantor::Object* found = nullptr;
  OnQueryObject(PendingAddress(), found);
  if (found && found->IsA<PendingComponents>()) {
    // Keeps the list alive through the loop and past OnRemoveObject.
    const Vantor::Reference<Vantor::Object> held(found);
    for (const auto& entry : static_cast<PendingComponents&>(*found).GetValue()) {
      const unsigned int position = mDynamic.Search(entry.key);
      // Happens for a component enabled and disabled again within one reading: its note outlives
      // its table entry.
      if (position == DynamicComponents::kNotFound) continue;
      Nodal::Component& component = *mDynamic[position].value.component;
      if (entry.value.Get<2>()) {
        component.SetPersistent(true);
        continue;
      }
      component.Detach(GetAccess());
      while (mDynamic.Search(entry.key) != DynamicComponents::kNotFound) mDynamic.Remove(mDynamic.Search(entry.key));
    }
    OnRemoveObject(PendingAddress());
  }
  // Cleared even when no list was stored; from here on changes take effect at once.
  mDecoding = false;
}

}  // namespace Plexa::Engine
