#pragma once

#include "framework/core/Key.h"

#include <cstddef>

namespace Plexa {

/// One row of a table of cached styles: the row's id, the row it hangs below
/// (ID::kFromSheet for a top-level block) and the key of its name there.
template <class ID>
struct StylePathRow {
  ID id;
  ID parent;
  Vantor::Key32 child;
};

/// Each row in its id's place, below a row looked up before it.
template <class ID, std::size_t N>
constexpr bool InLookupOrder(const StylePathRow<ID> (&rows)[N]) {
  for (std::size_t row = 0; row < N; ++row) {
    const StylePathRow<ID>& path = rows[row];
    if (static_cast<std::size_t>(path.id) != row) return false;
    if (path.parent != ID::kFromSheet && path.parent >= path.id) return false;
  }
  return true;
}

}  // namespace Plexa
