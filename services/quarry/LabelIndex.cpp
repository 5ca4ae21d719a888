/*
 * Maintains ascending row lists by label key while a table's rows are added, removed, renumbered
 * and reordered. Add and Remove first sort the cell's keys into the scratch array mKeys, so a
 * repeated key touches its row list once while its count moves by the run's length. Taking a row
 * out of the table needs two calls in order: Remove drops it from its lists, then CloseGap
 * renumbers the rows after it. The binary searches rely on every list staying ascending.
 */
#include "services/quarry/LabelIndex.h"

#include <algorithm>
#include <cstring>

namespace Quarry {

namespace {

using Rows = LabelIndex::Rows;

/// Puts row into the ascending rows; a row past the last (a table being
/// filled) is appended without a search.
void InsertRow(Rows& rows, unsigned int row) {
  if (rows.Empty() || rows.GetLast() < row) {
    rows.Append(row);
    return;
  }
  const unsigned int* at = std::lower_bound(rows.begin(), rows.end(), row);
  // The last row is not below row here, so the search cannot end past the list. A row already
  // listed is not entered twice.
  if (*at != row) rows.Insert(static_cast<unsigned int>(at - rows.begin()), row);
}

void RemoveRow(Rows& rows, unsigned int row) noexcept {
  const unsigned int* at = std::lower_bound(rows.begin(), rows.end(), row);
  if (at != rows.end() && *at == row) rows.Remove(static_cast<unsigned int>(at - rows.begin()));
}

// With row 4 already taken out, 2 5 7 becomes 2 4 6. Were 4 still listed, 5 would turn into a
// second 4.
void CloseGapIn(Rows& rows, unsigned int row) noexcept {
  for (unsigned int* at = std::upper_bound(rows.begin(), rows.end(), row); at != rows.end(); ++at) --*at;
}

/// The length of the run of equal keys that starts at first.
unsigned int RunAt(const Vantor::Array<std::uint32_t>& keys, unsigned int first) noexcept {
  unsigned int end = first + 1;
  while (end < keys.GetSize() && keys[end] == keys[first]) ++end;
  return end - first;
}

}  // namespace

void LabelIndex::SortKeys(Keys keys) {
  // The division drops a trailing part of a key: 10 bytes give 2 keys.
  mKeys.SetSizeForOverwrite(keys.GetSize() / 4);
  if (!mKeys.Empty()) std::memcpy(mKeys.GetData(), keys.GetData(), 4 * std::size_t{mKeys.GetSize()});
  if (mKeys.GetSize() > 1) std::sort(mKeys.begin(), mKeys.end());
}

LabelIndex::Entry& LabelIndex::Retrieve(std::uint32_t key) {
  const std::uint32_t next = mEntries.GetSize();
  const std::uint32_t slot = mSlots.Retrieve(key, next);
  // Getting next back means the key was new, so its entry is appended at just that position.
  if (slot == next) mEntries.Append(Entry());
  return mEntries[slot];
}

const LabelIndex::Entry* LabelIndex::Find(std::uint32_t key) const {
  const std::uint32_t* slot = mSlots.SearchValue(key, nullptr);
  return slot && !mEntries[*slot].rows.Empty() ? &mEntries[*slot] : nullptr;
}

void LabelIndex::Add(unsigned int row, Keys keys) {
  SortKeys(keys);
  if (mKeys.Empty()) return InsertRow(mBare, row);
  // The sorted keys 5 5 9 take two steps, a run of 2 for key 5 and a run of 1 for key 9.
  for (unsigned int i = 0, run = 0; i < mKeys.GetSize(); i += run) {
    run = RunAt(mKeys, i);
    Entry& entry = Retrieve(mKeys[i]);
    InsertRow(entry.rows, row);
    entry.occurrences += run;
  }
}

void LabelIndex::Remove(unsigned int row, Keys keys) {
  SortKeys(keys);
  if (mKeys.Empty()) return RemoveRow(mBare, row);
  for (unsigned int i = 0, run = 0; i < mKeys.GetSize(); i += run) {
    run = RunAt(mKeys, i);
    const std::uint32_t* slot = mSlots.SearchValue(mKeys[i], nullptr);
    if (!slot) continue;
    Entry& entry = mEntries[*slot];
    RemoveRow(entry.rows, row);
    // The minimum keeps the unsigned count from wrapping below zero.
    entry.occurrences -= std::min(run, entry.occurrences);
  }
}

void LabelIndex::CloseGap(unsigned int row) noexcept {
  for (Entry& entry : mEntries) CloseGapIn(entry.rows, row);
  CloseGapIn(mBare, row);
}

void LabelIndex::Reorder(Vantor::ArrayViewOfType<const unsigned int> order) {
  // The lists are refilled walking the new rows in order, which leaves each
  // ascending without a sort: first every old row's entries are gathered
  // (the bare rows as entry mEntries.GetSize()), in one array by row.
  const unsigned int rows = order.GetSize();
  const unsigned int bare = mEntries.GetSize();
  Vantor::Array<unsigned int> starts;
  starts.SetSize(rows + 1);
  const auto forEachRow = [&](auto&& visit) {
    for (unsigned int e = 0; e <= bare; ++e)
      for (const unsigned int row : e < bare ? mEntries[e].rows : mBare)
        if (row < rows) visit(e, row);
  };
  // Counting one place up lets the sums below turn counts into ranges: old rows with 2, 0 and 1
  // entries give 0 2 0 1, then 0 2 2 3, so row 2 owns position 2.
  forEachRow([&starts](unsigned int, unsigned int row) { ++starts[row + 1]; });
  for (unsigned int row = 0; row < rows; ++row) starts[row + 1] += starts[row];
  Vantor::Array<unsigned int> owners;
  owners.SetSizeForOverwrite(starts[rows]);
  // The copy advances as the write positions, since the last loop still needs starts unchanged.
  Vantor::Array<unsigned int> filled(starts);
  forEachRow([&owners, &filled](unsigned int e, unsigned int row) { owners[filled[row]++] = e; });
  for (Entry& entry : mEntries) entry.rows.SetSize(0);
  mBare.SetSize(0);
  for (unsigned int row = 0; row < rows; ++row)
    for (unsigned int k = starts[order[row]]; k < starts[order[row] + 1]; ++k)
      (owners[k] < bare ? mEntries[owners[k]].rows : mBare).Append(row);
}

void LabelIndex::Clear() noexcept {
  mSlots.Clear();
  mEntries.Clear();
  mBare.Clear();
}

}  // namespace Quarry
