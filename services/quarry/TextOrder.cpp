/*
 * Keeps row numbers sorted by folded text and marks where neighbours tie. Insert and Remove find a
 * row's place by binary search, first over the last entries of the chunks and then inside one
 * chunk, and repair the flags around it. When prefixes tie, the texts of the other rows are read
 * from their cells, so those cells must agree with the order whenever a search runs. No chunk
 * stays empty, which lets the searches take a chunk's first or last entry unchecked.
 */
#include "services/quarry/TextOrder.h"

#include "services/quarry/Cells.h"
#include "services/quarry/TextFold.h"

#include <algorithm>

namespace Quarry {

namespace {

using Bytes = TextOrder::Bytes;
using Entry = TextOrder::Entry;
using Chunk = Vantor::Array<Entry>;

/// A text as the order compares it: its prefix, then, when prefixes tie, its bytes.
struct Key {
  Bytes text;
  std::uint64_t prefix;
};

template <class Element>
Key KeyOf(Bytes text) noexcept {
  return {text, Detail::FoldedPrefix<Element>(text)};
}

// Takes the prefix stored in the entry instead of folding the text again.
template <class Element>
Key KeyOf(const TextOrder::Source& source, const Entry& entry) noexcept {
  return {Detail::CellBlock(source.table, entry.GetRow(), source.column), entry.prefix};
}

/// CompareFolded of entry's text and key, read only when the prefixes tie.
template <class Element>
int Compare(const TextOrder::Source& source, const Entry& entry, const Key& key) noexcept {
  // "apple" and "banana" differ in their prefixes and are decided here; "Apple" and "apple" share
  // one, and CompareFolded then gives 0.
  if (entry.prefix != key.prefix) return entry.prefix < key.prefix ? -1 : 1;
  return Detail::CompareFolded<Element>(Detail::CellBlock(source.table, entry.GetRow(), source.column), key.text);
}

/// Whether entry comes before (key, row): by its text, then by its row.
template <class Element>
bool EntryBefore(const TextOrder::Source& source, const Entry& entry, const Key& key, unsigned int row) noexcept {
  const int order = Compare<Element>(source, entry, key);
  return order < 0 || (order == 0 && entry.GetRow() < row);
}

}  // namespace

void TextOrder::Clear() noexcept {
  mChunks.Clear();
  mSize = 0;
  mEqual = 0;
}

void TextOrder::SetSorted(Vantor::ArrayViewOfType<const Entry> entries) {
  Clear();
  const unsigned int count = entries.GetSize();
  // Chunks start at most half full, which leaves room for insertions before a split: 300 rows give
  // chunks of 128, 128 and 44.
  for (unsigned int first = 0; first < count; first += kChunk / 2) {
    Chunk& chunk = *mChunks.Append(Chunk());
    const unsigned int end = std::min(count, first + kChunk / 2);
    chunk.SetSizeForOverwrite(end - first);
    for (unsigned int row = first; row < end; ++row) {
      // The position is the new row number, since the table has just been sorted; from
      // entries[row].row only the flag is taken.
      chunk[row - first] = {entries[row].prefix, row | (entries[row].row & kEqualsPrevious)};
      mEqual += entries[row].EqualsPrevious();
    }
  }
  mSize = count;
}

Entry* TextOrder::Before(Place place) noexcept {
  if (place.offset > 0) return &mChunks[place.chunk][place.offset - 1];
  return place.chunk > 0 ? &mChunks[place.chunk - 1].GetLast() : nullptr;
}

Entry* TextOrder::At(Place place) noexcept {
  if (place.offset < mChunks[place.chunk].GetSize()) return &mChunks[place.chunk][place.offset];
  return place.chunk + 1 < mChunks.GetSize() ? &mChunks[place.chunk + 1][0] : nullptr;
}

void TextOrder::SetEqual(Entry& entry, bool equal) noexcept {
  mEqual = mEqual - entry.EqualsPrevious() + equal;
  entry.row = entry.GetRow() | (equal ? kEqualsPrevious : 0);
}

template <class Element>
TextOrder::Place TextOrder::Find(const Source& source, Bytes text, std::uint64_t prefix, unsigned int row) const {
  const Key key{text, prefix};
  // The first chunk whose last entry is not before the key holds the place.
  unsigned int low = 0, high = mChunks.GetSize();
  while (low < high) {
    const unsigned int middle = (low + high) / 2;
    if (EntryBefore<Element>(source, mChunks[middle].GetLast(), key, row))
      low = middle + 1;
    else
      high = middle;
  }
  // With no chunks low - 1 would wrap round, so the callers test for an empty order first.
  if (low == mChunks.GetSize()) return {low - 1, mChunks[low - 1].GetSize()};
  const Chunk& chunk = mChunks[low];
  const Entry* at = std::partition_point(
      chunk.begin(), chunk.end(), [&](const Entry& entry) { return EntryBefore<Element>(source, entry, key, row); });
  return {low, static_cast<unsigned int>(at - chunk.begin())};
}

template <class Element>
void TextOrder::InsertAt(const Source& source, unsigned int row, Bytes text) {
  const Key key = KeyOf<Element>(text);
  const Place place = Find<Element>(source, key.text, key.prefix, row);
  const Entry* before = Before(place);
  const bool equalsBefore = before && Compare<Element>(source, *before, key) == 0;
  // Done before the insertion, after which At(place) would give the new entry itself. If row 5
  // goes between rows 3 and 8 of the same text, row 8 keeps its flag and row 5 gets one too.
  if (Entry* after = At(place)) SetEqual(*after, Compare<Element>(source, *after, key) == 0);
  Chunk& chunk = mChunks[place.chunk];
  chunk.Insert(place.offset, Entry{key.prefix, row});
  SetEqual(chunk[place.offset], equalsBefore);
  ++mSize;
  if (chunk.GetSize() <= kChunk) return;
  // At 257 entries the new chunk takes the 129 from index 128 on. Inserting it comes last, as that
  // can move the chunks and chunk refers to one of them.
  Chunk upper(Vantor::ArrayViewOfType<const Entry>(chunk.GetData() + kChunk / 2, chunk.GetSize() - kChunk / 2));
  chunk.Shrink(chunk.GetSize() - kChunk / 2);
  mChunks.Insert(place.chunk + 1, std::move(upper));
}

void TextOrder::Insert(const Source& source, unsigned int row, Bytes text) {
  if (mChunks.Empty()) {
    const std::uint64_t prefix =
        source.wide ? Detail::FoldedPrefix<unsigned short>(text) : Detail::FoldedPrefix<char>(text);
    // The first entry has none before it, so it carries no flag and mEqual stays 0.
    mChunks.Append(Chunk())->Append(Entry{prefix, row});
    mSize = 1;
    return;
  }
  source.wide ? InsertAt<unsigned short>(source, row, text) : InsertAt<char>(source, row, text);
}

template <class Element>
bool TextOrder::RemoveAt(const Source& source, unsigned int row) {
  const Key key = KeyOf<Element>(Detail::CellBlock(source.table, row, source.column));
  const Place place = Find<Element>(source, key.text, key.prefix, row);
  Chunk& chunk = mChunks[place.chunk];
  // Find looks for exactly this text and row, so another row at the place means that the cell no
  // longer names the text the row was filed under.
  if (place.offset == chunk.GetSize() || chunk[place.offset].GetRow() != row) return false;
  const bool removedEqualsBefore = chunk[place.offset].EqualsPrevious();
  const Entry* before = Before(place);
  if (Entry* after = At({place.chunk, place.offset + 1})) {
    // The entry after takes the removed one's place behind the entry before.
    bool equal = false;
    // Of three equal entries, removing the middle one leaves the third equal to the first, so its
    // flag stays; removing the first clears the flag of the second.
    if (after->EqualsPrevious())
      equal = removedEqualsBefore;
    else if (!removedEqualsBefore && before)
      equal = Compare<Element>(source, *before, KeyOf<Element>(source, *after)) == 0;
    SetEqual(*after, equal);
  }
  // Takes the entry's share out of mEqual before the entry goes.
  SetEqual(chunk[place.offset], false);
  chunk.Remove(place.offset);
  if (chunk.Empty()) mChunks.Remove(place.chunk);
  --mSize;
  return true;
}

bool TextOrder::Remove(const Source& source, unsigned int row) {
  if (mChunks.Empty()) return false;
  return source.wide ? RemoveAt<unsigned short>(source, row) : RemoveAt<char>(source, row);
}

// The row itself must already be out, or the row after it would get the same number. A number that
// is lowered is at least 1, so the subtraction does not reach the flag bit, and rows of equal text
// keep their order.
void TextOrder::CloseGap(unsigned int row) noexcept {
  for (Chunk& chunk : mChunks)
    for (Entry& entry : chunk)
      if (entry.GetRow() > row) --entry.row;
}

void TextOrder::CopyTo(Vantor::Array<Entry>& entries) const {
  // The copying relies on mSize being the sum of the chunk sizes.
  entries.SetSizeForOverwrite(mSize);
  Entry* out = entries.GetData();
  for (const Chunk& chunk : mChunks) out = std::copy(chunk.begin(), chunk.end(), out);
}

}  // namespace Quarry
