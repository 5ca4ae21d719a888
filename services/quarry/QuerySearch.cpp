// The quick search: the rows of a result whose CString cells hold the search
// as UTF-8, or else whose WString cells hold it as 16-bit units, ignoring
// case (TextFold.h). Over a whole table, each row's 64-bit signature (bit
// fold(element) mod 64 of every element of its text cells) first rules out
// the rows that lack an element of the search.

#include "framework/core/UTF8.h"
#include "services/quarry/QueryImpl.h"
#include "services/quarry/TextFold.h"

#include <algorithm>

namespace Quarry {

namespace {

using Bytes = Vantor::ArrayViewOfType<const unsigned char>;
using Units = Vantor::ArrayViewOfType<const unsigned short>;

constexpr unsigned int kReservedRows = 1024;

constexpr std::uint64_t Bit(unsigned int folded) noexcept { return std::uint64_t{1} << (folded % 64); }

unsigned short UnitAt(Bytes block, unsigned int index) noexcept {
  unsigned short unit = 0;
  std::memcpy(&unit, block.GetData() + 2 * std::size_t{index}, sizeof unit);
  return unit;
}

/// Whether text holds the folded search (elements already folded) at some position.
bool HoldsNarrow(Bytes text, Bytes search) noexcept {
  if (text.GetSize() < search.GetSize()) return false;
  for (unsigned int start = 0; start + search.GetSize() <= text.GetSize(); ++start) {
    unsigned int k = 0;
    while (k < search.GetSize() && Detail::FoldNarrow(text[start + k]) == search[k]) ++k;
    if (k == search.GetSize()) return true;
  }
  return false;
}

bool HoldsUnits(Bytes block, Units search) noexcept {
  const unsigned int length = block.GetSize() / 2;
  if (length < search.GetSize()) return false;
  for (unsigned int start = 0; start + search.GetSize() <= length; ++start) {
    unsigned int k = 0;
    while (k < search.GetSize() && Detail::FoldUnit(UnitAt(block, start + k)) == search[k]) ++k;
    if (k == search.GetSize()) return true;
  }
  return false;
}

}  // namespace

void QueryImpl::ComputeSignatures() {
  const Table& table = *mTable;
  mSignatures.SetSize(table.GetRecordCount());
  std::fill(mSignatures.begin(), mSignatures.end(), std::uint64_t{0});
  const Results& content = table.GetContent();
  for (const Column* column : mNarrowColumns)
    for (const unsigned int row : content.GetIndices()) {
      if (row >= mSignatures.GetSize()) continue;
      std::uint64_t signature = 0;
      for (const unsigned char byte : Detail::CellBlock(table, row, *column)) signature |= Bit(Detail::FoldNarrow(byte));
      mSignatures[row] |= signature;
    }
  for (const Column* column : mWideColumns)
    for (const unsigned int row : content.GetIndices()) {
      if (row >= mSignatures.GetSize()) continue;
      const Bytes block = Detail::CellBlock(table, row, *column);
      std::uint64_t signature = 0;
      for (unsigned int i = 0; i < block.GetSize() / 2; ++i) signature |= Bit(Detail::FoldUnit(UnitAt(block, i)));
      mSignatures[row] |= signature;
    }
}

bool QueryImpl::Matches(unsigned int row, Bytes narrow, Units units) const {
  for (const Column* column : mNarrowColumns)
    if (HoldsNarrow(Detail::CellBlock(*mTable, row, *column), narrow)) return true;
  for (const Column* column : mWideColumns)
    if (HoldsUnits(Detail::CellBlock(*mTable, row, *column), units)) return true;
  return false;
}

Vantor::Reference<const Query::Results> QueryImpl::Search(const Results& result) {
  if (mSignatures.Empty()) ComputeSignatures();
  // The search as UTF-8 for the CString cells and as 16-bit units for the
  // WString cells, each folded once here.
  Vantor::CString narrow;
  Vantor::EncodeUTF8(mQuickSearch.GetView(), narrow);
  Vantor::Array<unsigned char> foldedNarrow;
  std::uint64_t narrowMask = 0;
  for (const char byte : narrow) {
    const unsigned int folded = Detail::FoldNarrow(static_cast<unsigned char>(byte));
    foldedNarrow.Append(static_cast<unsigned char>(folded));
    narrowMask |= Bit(folded);
  }
  Vantor::Array<unsigned short> foldedUnits;
  std::uint64_t unitMask = 0;
  for (const wchar_t character : mQuickSearch) {
    const unsigned int folded = Detail::FoldUnit(static_cast<unsigned short>(character));
    foldedUnits.Append(static_cast<unsigned short>(folded));
    unitMask |= Bit(folded);
  }
  // A row may match through either kind of cell, and the two forms set
  // different bits for a character above 127: only the bits both require
  // rule a row out.
  const std::uint64_t mask = mWideColumns.Empty() ? narrowMask : mNarrowColumns.Empty() ? unitMask
                                                                                       : narrowMask & unitMask;

  const Table& table = *mTable;
  Vantor::Reference<Results> found(new (Vantor::Heap{}) Results(table));
  Vantor::Array<unsigned int>& rows = found->GetIndices();
  rows.Reserve(std::min(result.GetIndices().GetSize(), kReservedRows));
  if (result.GetIndices().GetSize() == table.GetRecordCount()) {
    for (unsigned int row = 0; row < table.GetRecordCount(); ++row)
      if ((mSignatures[row] & mask) == mask && Matches(row, foldedNarrow, foldedUnits)) rows.Append(row);
  } else {
    for (const unsigned int row : result.GetIndices())
      if (Matches(row, foldedNarrow, foldedUnits)) rows.Append(row);
  }
  return found;
}

}  // namespace Quarry
