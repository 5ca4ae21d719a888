#include "services/quarry/Sort.h"

#include "framework/core/Array.h"
#include "services/quarry/ColumnData.h"
#include "services/quarry/TextFold.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Quarry {

namespace {

using Table = ORV::Database::Table;

/// A cell's text: the bytes of the heap block its cell names.
struct Text {
  const unsigned char* bytes = nullptr;
  unsigned int size = 0;
};

/// A Hoare quicksort of a table's rows by one text column; Element is the
/// text's element type (char or unsigned short).
template <class Element>
class QuickSorter {
 public:
  QuickSorter(Table& table, const ORV::Database::Column& column) : mTable(table), mColumn(column) {}

  /// Rows first to last; signed, as j may pass below first.
  void Sort(std::int64_t first, std::int64_t last) {
    // The pivot is a copy: the swaps move the heap references it was read through.
    const Text middle = TextOf(first + (last - first) / 2);
    const Vantor::Array<unsigned char> pivot(Vantor::ArrayViewOfType<const unsigned char>(middle.bytes, middle.size));
    const Text key{pivot.GetData(), pivot.GetSize()};
    std::int64_t i = first;
    std::int64_t j = last;
    while (i <= j) {
      while (Less(TextOf(i), key)) ++i;
      while (Less(key, TextOf(j))) --j;
      if (i > j) break;
      mTable.SwapRows(static_cast<unsigned int>(i), static_cast<unsigned int>(j), mScratch);
      ++i;
      --j;
    }
    if (first < j) Sort(first, j);
    if (i < last) Sort(i, last);
  }

 private:
  Text TextOf(std::int64_t row) {
    const Table::RecordType record(mTable, static_cast<unsigned int>(row));
    std::uint32_t reference = 0;
    std::memcpy(&reference, record.GetField(mColumn), sizeof reference);
    const Vantor::Array<unsigned char>& heap = mTable.GetHeap();
    if (reference == 0 || std::uint64_t{reference} + 2 > heap.GetSize()) return {};
    std::uint16_t length = 0;
    std::memcpy(&length, heap.GetData() + reference, sizeof length);
    if (std::uint64_t{reference} + 2 + length > heap.GetSize()) return {};
    return {heap.GetData() + reference + 2, length};
  }

  static unsigned int Fold(unsigned int element) noexcept {
    if constexpr (sizeof(Element) == 1)
      return Detail::FoldNarrow(static_cast<unsigned char>(element));
    else
      return Detail::FoldUnit(element);
  }

  static Element At(const Text& text, unsigned int index) noexcept {
    Element element;
    std::memcpy(&element, text.bytes + index * sizeof(Element), sizeof element);
    return element;
  }

  static bool Less(const Text& a, const Text& b) noexcept {
    const unsigned int lengthA = a.size / sizeof(Element);
    const unsigned int lengthB = b.size / sizeof(Element);
    const unsigned int common = lengthA < lengthB ? lengthA : lengthB;
    for (unsigned int k = 0; k < common; ++k) {
      const auto foldedA = Fold(static_cast<std::make_unsigned_t<Element>>(At(a, k)));
      const auto foldedB = Fold(static_cast<std::make_unsigned_t<Element>>(At(b, k)));
      if (foldedA == foldedB) continue;
      if constexpr (sizeof(Element) == 1)
        return static_cast<signed char>(foldedA) < static_cast<signed char>(foldedB);
      else
        return foldedA < foldedB;
    }
    return lengthA < lengthB;
  }

  Table& mTable;
  const ORV::Database::Column& mColumn;
  Vantor::Array<unsigned char> mScratch;
};

}  // namespace

void Sort(Table& table, const ORV::Database::Column& column) {
  if (table.GetRecordCount() < 2) return;
  if (static_cast<const ColumnData&>(column.GetClientData()).type == DataType::kWString)
    QuickSorter<unsigned short>(table, column).Sort(0, std::int64_t{table.GetRecordCount()} - 1);
  else
    QuickSorter<char>(table, column).Sort(0, std::int64_t{table.GetRecordCount()} - 1);
}

}  // namespace Quarry
