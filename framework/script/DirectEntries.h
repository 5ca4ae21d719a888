#pragma once

#include "framework/core/Array.h"
#include "framework/script/Function.h"

#include <cstdint>

namespace Vantor::VM::Detail {

class Bindings;

/// The records of natives with a direct entry by their fast binder, as
/// "CallExternalFast" names only the binder: what the interpreter asks at
/// every such call, so a small open-addressed table of pointer pairs with
/// no entry in a slot of its own. Filled by the link step, then only read
/// (by any thread).
class DirectEntries {
 public:
  DirectEntries() : mSlots(1u) {}

  /// The fast natives of the registry that may be called directly.
  void Fill(const Bindings& registry);

  const ExternalFunction* Find(FastBinderEntry binder) const noexcept {
    const Slot* slots = mSlots.GetData();
    for (unsigned int at = Hash(binder);; at = (at + 1) & mMask) {
      if (slots[at].binder == binder) return slots[at].native;
      if (!slots[at].binder) return nullptr;
    }
  }

 private:
  struct Slot {
    FastBinderEntry binder = nullptr;
    const ExternalFunction* native = nullptr;
  };

  unsigned int Hash(FastBinderEntry binder) const noexcept {
    const auto bits = reinterpret_cast<std::uintptr_t>(binder);
    return static_cast<unsigned int>((bits * 0x9E3779B97F4A7C15ull) >> 40) & mMask;
  }

  Array<Slot> mSlots;
  unsigned int mMask = 0;
};

}  // namespace Vantor::VM::Detail
