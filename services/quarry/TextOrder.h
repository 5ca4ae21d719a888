#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "shell/Column.h"
#include "shell/Table.h"

#include <cstdint>

namespace Quarry {

/// The rows of a table by the text of one text column, in the order of the
/// text sort (Detail::CompareFolded), rows of equal text by row number:
/// kept in step with the column's cells by the table's index
/// (TableIndexImpl), so that sorting the table needs no comparison at all.
/// Each entry is a row number with kEqualsPrevious set when its text equals
/// the text of the entry before it, which is where a sort must still decide
/// between rows, and the text's Detail::FoldedPrefix, which decides most
/// comparisons without reading the text. Kept in chunks of at most kChunk
/// entries, so that an insertion or a removal moves the entries of one
/// chunk, not of the whole order.
class TextOrder {
 public:
  using Bytes = Vantor::ArrayViewOfType<const unsigned char>;
  /// Most entries a chunk holds; a fuller one splits in two.
  static constexpr unsigned int kChunk = 256;
  /// An entry's flag: its text equals the previous entry's. Row numbers stay
  /// below it, as a table's rows fit in one array of at most 2^31 bytes.
  static constexpr unsigned int kEqualsPrevious = 0x80000000u;

  /// Where the texts come from: the cells of column in table as they are
  /// when asked; wide for a WString column.
  struct Source {
    const ORV::Database::Table& table;
    const ORV::Database::Column& column;
    bool wide;
  };

  struct Entry {
    std::uint64_t prefix;
    /// The row, with kEqualsPrevious.
    unsigned int row;

    unsigned int GetRow() const noexcept { return row & ~kEqualsPrevious; }
    bool EqualsPrevious() const noexcept { return (row & kEqualsPrevious) != 0; }
  };

  /// Empty: no row.
  void Clear() noexcept;
  /// The rows 0 to count - 1 in that order (a table just sorted by the
  /// column), row p with the prefix and the flag of entries[p].
  void SetSorted(Vantor::ArrayViewOfType<const Entry> entries);
  /// Puts row in its place for text, which its cell is about to name.
  void Insert(const Source& source, unsigned int row, Bytes text);
  /// Takes row out of the place the text of its cell gives; false when it
  /// is not there (the order no longer matches the cells).
  bool Remove(const Source& source, unsigned int row);
  /// After row was removed from the table: the later rows move down by one.
  void CloseGap(unsigned int row) noexcept;

  unsigned int GetSize() const noexcept { return mSize; }
  /// How many entries have kEqualsPrevious set.
  unsigned int GetEqualCount() const noexcept { return mEqual; }
  /// Every entry, in order, into entries.
  void CopyTo(Vantor::Array<Entry>& entries) const;

 private:
  /// A position in the chunks.
  struct Place {
    unsigned int chunk;
    unsigned int offset;
  };

  /// The first entry not before (text, row), prefix being text's; with
  /// every entry before it, the end of the last chunk.
  template <class Element>
  Place Find(const Source& source, Bytes text, std::uint64_t prefix, unsigned int row) const;
  template <class Element>
  void InsertAt(const Source& source, unsigned int row, Bytes text);
  template <class Element>
  bool RemoveAt(const Source& source, unsigned int row);
  /// The entry before place, or null at the first.
  Entry* Before(Place place) noexcept;
  /// The entry at place (the next chunk's first at a chunk's end), or null past the last.
  Entry* At(Place place) noexcept;
  /// Sets or clears entry's flag, keeping the count.
  void SetEqual(Entry& entry, bool equal) noexcept;

  Vantor::Array<Vantor::Array<Entry>> mChunks;
  unsigned int mSize = 0;
  unsigned int mEqual = 0;
};

}  // namespace Quarry
