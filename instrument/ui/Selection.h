#pragma once

#include "instrument/ui/AbstractSelection.h"

#include <type_traits>

namespace Plexa {

/// A selection of Item objects that belong to an Owner (the module whose
/// groups, slices or modules are selected): the abstract selection with
/// typed access. A derived selection still answers the three hooks.
template <class Owner, class Item>
class Selection : public AbstractSelection {
  static_assert(std::is_base_of_v<Vantor::Object, Item>, "selected items are framework objects");

 public:
  using OwnerType = Owner;
  using ItemType = Item;

  /// The focus as an Item; null when nothing is selected.
  Item* GetFocusItem() const { return static_cast<Item*>(GetFocus()); }
  /// Selected item i in selection order; i below GetSize.
  Item& GetItem(unsigned int i) const { return static_cast<Item&>(*GetSelection()[i]); }
};

}  // namespace Plexa
