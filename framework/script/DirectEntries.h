#pragma once

#include "framework/core/Array.h"
#include "framework/script/Function.h"

#include <cstdint>

namespace Vantor::VM::Detail {

class Bindings;

/// The direct entries of natives by their fast binder: what the interpreter
/// asks at every "CallExternalFast", so a small open-addressed table of
/// pointer pairs with no entry in a slot of its own. Filled by the link
/// step, then only read (by any thread).
class DirectEntries {
 public:
  DirectEntries() : mSlots(1u) {}

  /// The natives of the registry that may be called directly.
  void Fill(const Bindings& registry);

  DirectEntry Find(FastBinderEntry binder) const noexcept {
    const Slot* slots = mSlots.GetData();
    for (unsigned int at = Hash(binder);; at = (at + 1) & mMask) {
      if (slots[at].binder == binder) return slots[at].direct;
      if (!slots[at].binder) return nullptr;
    }
  }

 private:
  struct Slot {
    FastBinderEntry binder = nullptr;
    DirectEntry direct = nullptr;
  };

  unsigned int Hash(FastBinderEntry binder) const noexcept {
    const auto bits = reinterpret_cast<std::uintptr_t>(binder);
    return static_cast<unsigned int>((bits * 0x9E3779B97F4A7C15ull) >> 40) & mMask;
  }

  Array<Slot> mSlots;
  unsigned int mMask = 0;
};

}  // namespace Vantor::VM::Detail
