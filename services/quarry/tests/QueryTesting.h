/*
 * Gives the query tests one table layout and the conversions between standard library types and
 * those of the query. Rows go in through AddQueryRow, which appends a record and has WriteQueryRow
 * fill it by way of a keyed Dynamic. Chain and Wide build the arguments for stages and searches,
 * while ResultRows and Encoded copy a query's answer and its bytes into vectors that gtest can
 * compare and print.
 */
#pragma once

#include "services/quarry/MetaData.h"
#include "services/quarry/Query.h"
#include "services/quarry/tests/QuarryTesting.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarry::Testing {

/// A record of the query tables: every filtered type and both text types.
struct QueryRow {
  // Tests initialise rows by position, as in {5, 0, {1, 2}, "a", ...}, so reordering these fields
  // would change the meaning of their data.
  std::uint32_t size = 0;
  std::uint32_t when = 0;
  std::vector<std::uint32_t> list;
  std::string type;  ///< Enum label; empty: no value
  std::vector<std::string> genre;
  std::vector<std::string> style;  ///< the chain column after Genre
  std::string name;                ///< UTF-8
  std::u16string wide;
};

// The ids must match the keys in WriteQueryRow. The chain flag on Style makes it the second filter
// of Genre's stage rather than a stage of its own.
inline constexpr char kQuerySchema[] = R"(<S><Structure><UInt32 id="Size"/><Date32 id="When"/>
<ArrayUInt32 id="List"/><Enum id="Type" flags="folder"/><Tags id="Genre"/><Tags id="Style" flags="chain"/>
<CString id="Name"/><WString id="Wide"/></Structure></S>)";

inline void SetTagsField(Vantor::Data::Dynamic& record, Vantor::Key32 key, const std::vector<std::string>& tags) {
  std::vector<Vantor::CStringView> views;
  // The views borrow the characters of tags and carry explicit lengths.
  for (const std::string& tag : tags) views.emplace_back(tag.data(), static_cast<unsigned int>(tag.size()));
  SetMetaData(record, DataType::kTags, key,
              Vantor::ArrayViewOfType<const Vantor::CStringView>(views.data(), static_cast<unsigned int>(views.size())),
              false);
}

/// Writes row into the record of a table of kQuerySchema, through the record
/// writer the back ends use.
inline void WriteQueryRow(ORV::Database::Table::RecordType& written, const QueryRow& row) {
  // Collects the values by column key first; nothing reaches the table's record until the final
  // MetaDataToRecord.
  Vantor::Data::Dynamic record;
  SetMetaData(record, DataType::kUInt32, Vantor::Key32("Size"), row.size, false);
  SetMetaData(record, DataType::kDate32, Vantor::Key32("When"), row.when, false);
  SetMetaData(record, DataType::kArrayUInt32, Vantor::Key32("List"),
              Vantor::ArrayViewOfType<const std::uint32_t>(row.list.data(), static_cast<unsigned int>(row.list.size())),
              false);
  SetMetaData(record, DataType::kEnum, Vantor::Key32("Type"),
              Vantor::CStringView(row.type.data(), static_cast<unsigned int>(row.type.size())), false);
  SetTagsField(record, Vantor::Key32("Genre"), row.genre);
  SetTagsField(record, Vantor::Key32("Style"), row.style);
  SetMetaData(record, DataType::kCString, Vantor::Key32("Name"),
              Vantor::CStringView(row.name.data(), static_cast<unsigned int>(row.name.size())), false);
  // The cast is needed because char16_t and unsigned short are distinct types, although both are
  // 16 bits wide here.
  SetMetaData(record, DataType::kWString, Vantor::Key32("Wide"),
              Vantor::ArrayViewOfType<const unsigned short>(reinterpret_cast<const unsigned short*>(row.wide.data()),
                                                           static_cast<unsigned int>(row.wide.size())),
              false);
  MetaDataToRecord(record, written);
}

/// Appends row to a table of kQuerySchema.
inline void AddQueryRow(ORV::Database::Table& table, const QueryRow& row) {
  // Needs a name, because WriteQueryRow takes a non-const reference, which cannot bind to a
  // temporary.
  ORV::Database::Table::RecordType written = table.AddRecord();
  WriteQueryRow(written, row);
}

/// The row indices of the query's result, in result order.
inline std::vector<unsigned int> ResultRows(const Query& query) {
  // Asking for the results brings them up to date first; the copy returned stays unchanged when
  // the query is later recomputed.
  const Vantor::Array<unsigned int>& indices = query.GetResults()->GetIndices();
  return std::vector<unsigned int>(indices.begin(), indices.end());
}

/// The query's encoding.
inline std::vector<unsigned char> Encoded(const Query& query) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  query.Encode(encoder);
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Each inner list becomes the selection of one filter in the chain: {{"rock"}, {"soft"}} gives two
// lists of one key, and {} gives a chain with no selection at all.
inline Query::TagChain Chain(const std::vector<std::vector<std::string>>& lists) {
  Query::TagChain chain;
  for (const std::vector<std::string>& list : lists) {
    // The reference points into chain and is used only until the next Append.
    Vantor::Array<Vantor::Key32>& keys = *chain.Append(Vantor::Array<Vantor::Key32>());
    for (const std::string& label : list)
      keys.Append(Vantor::Key32(Vantor::CStringView(label.data(), static_cast<unsigned int>(label.size()))));
  }
  return chain;
}

inline Vantor::WString Wide(const std::u32string& text) {
  Vantor::WString wide;
  // Converts one code point to one wchar_t without forming surrogate pairs, so where wchar_t has
  // 16 bits the text must stay below U+10000.
  for (const char32_t c : text) wide.Append(static_cast<wchar_t>(c));
  return wide;
}

}  // namespace Quarry::Testing
