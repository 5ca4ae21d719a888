#include "framework/core/resources/Item.h"

namespace Vantor::Resources {

const Item* Item::Retrieve(Key32 key) noexcept {
  if (key.IsEmpty()) return nullptr;
  // A short list, walked in registration order so the first item of a key wins.
  for (const Item* item = GetFirst(); item; item = item->GetNext())
    if (item->mKey == key) return item;
  return nullptr;
}

}  // namespace Vantor::Resources
