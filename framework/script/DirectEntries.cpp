/*
 * Builds the hash table that leads from a fast binder to its native's record, counting first so
 * the table never grows.
 */
#include "framework/script/DirectEntries.h"

#include "framework/script/Bindings.h"

namespace Vantor::VM::Detail {

void DirectEntries::Fill(const Bindings& registry) {
  unsigned int count = 0;
  for (const auto& item : registry.GetExternalFunctionTable()) count += item.value.fast && item.value.direct;
  // At most half full, so that a miss meets an empty slot soon.
  unsigned int size = 1;
  while (size < 2 * count + 1) size *= 2;
  // A power of two, so the mask can wrap: 3 entries give size 8, mask 7.
  mSlots = Array<Slot>(size);
  mMask = size - 1;
  for (const auto& item : registry.GetExternalFunctionTable()) {
    const ExternalFunction& native = item.value;
    if (!native.fast || !native.direct) continue;
    const auto binder = reinterpret_cast<FastBinderEntry>(native.binder);
    unsigned int at = Hash(binder);
    while (mSlots[at].binder && mSlots[at].binder != binder) at = (at + 1) & mMask;
    // Records sharing a binder share a slot; the last one stays.
    mSlots[at] = {binder, &native};
  }
}

}  // namespace Vantor::VM::Detail
