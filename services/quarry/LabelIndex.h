#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Sequence.h"

#include <cstdint>

namespace Quarry {

/// The rows of one Enum or Tags column by label key, kept in step with its
/// cells by the table's index (TableIndexImpl): per key, the rows whose cell
/// carries it in ascending order and how often it occurs (a tag twice in one
/// row counts twice); and the rows whose cell carries no key. A cell's keys
/// are 32-bit values in memory order: an Enum cell is its one key, whatever
/// its value, a Tags cell the whole keys of its block.
class LabelIndex {
 public:
  using Keys = Vantor::ArrayViewOfType<const unsigned char>;
  using Rows = Vantor::Array<unsigned int>;
  struct Entry {
    Rows rows;
    std::uint32_t occurrences = 0;
  };

  /// Adds row under each of keys, or to the rows without a key.
  void Add(unsigned int row, Keys keys);
  /// Takes row out from under each of keys (those it was added with).
  void Remove(unsigned int row, Keys keys);
  /// After row was removed from the table: the later rows move down by one.
  void CloseGap(unsigned int row) noexcept;
  /// After the table's rows moved, row i taking the cells of row order[i]
  /// (order naming each row once): every row number follows its cells.
  void Reorder(Vantor::ArrayViewOfType<const unsigned int> order);
  void Clear() noexcept;

  /// Calls visit(key, entry) for each key a row carries, ascending.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const auto& slot : mSlots)
      if (!mEntries[slot.value].rows.Empty()) visit(slot.key, mEntries[slot.value]);
  }
  /// The entry of key, or null when no row carries it.
  const Entry* Find(std::uint32_t key) const;
  /// The rows whose cell carries no key (a Tags cell without a whole key).
  const Rows& GetBareRows() const noexcept { return mBare; }

 private:
  /// mKeys becomes keys, sorted, so that a key a cell repeats is one run.
  void SortKeys(Keys keys);
  /// The entry of key, a new one when there is none.
  Entry& Retrieve(std::uint32_t key);

  /// Key to the position of its entry in mEntries; an entry stays when its
  /// last row goes, as the key is likely to come back.
  Vantor::Sequence<std::uint32_t, std::uint32_t, Vantor::StandardCompare, true> mSlots;
  Vantor::Array<Entry> mEntries;
  Rows mBare;
  Vantor::Array<std::uint32_t> mKeys;
};

}  // namespace Quarry
