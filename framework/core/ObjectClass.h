#pragma once

#include "framework/core/Key.h"

namespace Vantor {

/// Run-time class record: one constant record per class (its static
/// kObjectType), linked to the record of its base class.
class ObjectClass {
 public:
  constexpr ObjectClass(const ObjectClass* parent, const unsigned int* typeIndex, const char* name, Key32 key) noexcept
      : mParent(parent), mName(name), mTypeIndex(typeIndex), mKey(key) {}
  ObjectClass(const ObjectClass&) = delete;
  ObjectClass& operator=(const ObjectClass&) = delete;

  constexpr const ObjectClass* GetParent() const noexcept { return mParent; }
  constexpr const char* GetName() const noexcept { return mName; }
  /// Valid once start-up is over.
  unsigned int GetTypeIndex() const noexcept { return *mTypeIndex; }
  constexpr Key32 GetKey() const noexcept { return mKey; }

  /// True when this record is other or derives from it.
  constexpr bool Is(const ObjectClass& other) const noexcept {
    for (const ObjectClass* record = this; record; record = record->mParent)
      if (record == &other) return true;
    return false;
  }

 private:
  const ObjectClass* mParent;
  const char* mName;
  const unsigned int* mTypeIndex;
  Key32 mKey;
};

}  // namespace Vantor
