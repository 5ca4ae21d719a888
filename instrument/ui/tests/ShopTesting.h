/*
 * Fills shop databases with product and content rows through the same metadata conversion for both
 * kinds. A product names its volume in text while a content row carries the key of that text, so
 * rows belong together when AddProduct and AddContent get the same volume string. Tests pass the
 * relevance list as raw bytes, usually made by Entries.
 */
#pragma once

#include "instrument/ui/Shop.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/tests/DatabaseViewTesting.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace Plexa::Nimbus::Testing {

using Table = ORV::Database::Table;

// "Relevance" is an array column: its cell holds a reference to a data block, which AddProduct
// allocates itself.
inline constexpr char kProductSchema[] = R"(<S><Structure><CString id="Name"/><CString id="Volume"/>
<UInt32 id="Type"/><ArrayUInt32 id="Relevance"/><UInt32 id="ProductID"/><CString id="ContentURL"/></Structure></S>)";
inline constexpr char kContentSchema[] = R"(<S><Structure><UInt32 id="Volume"/><CString id="Path"/>
<CString id="Name"/><Enum id="FileType"/></Structure></S>)";

/// One product row; its product id is its uid + 1000.
struct Product {
  std::uint32_t uid;
  std::string name;
  std::string volume;
  std::vector<unsigned char> relevance;  ///< the list's bytes
  std::uint32_t type = kSoundPackLibrary.GetValue();
  std::string url = {};
};

// Copies the values in the machine's byte order, four bytes each, so two values give eight bytes.
inline std::vector<unsigned char> Entries(std::initializer_list<std::uint32_t> values) {
  std::vector<unsigned char> bytes(values.size() * 4);
  std::memcpy(bytes.data(), std::data(values), bytes.size());
  return bytes;
}
// Does not own the text: the string has to outlive the view, and a temporary lasts only to the end
// of the full expression.
inline Vantor::CStringView View(const std::string& text) {
  return Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size()));
}

inline void AddProduct(Quarry::Database& products, const Product& product) {
  Vantor::Data::Dynamic record;
  Quarry::SetMetaData(record, Quarry::DataType::kCString, kName, View(product.name), false);
  Quarry::SetMetaData(record, Quarry::DataType::kCString, kVolume, View(product.volume), false);
  Quarry::SetMetaData(record, Quarry::DataType::kCString, kContentURL, View(product.url), false);
  Quarry::SetMetaData(record, Quarry::DataType::kUInt32, kType, product.type, false);
  // A uid of 3 gives product ID 1003, so a test that mixes up the two IDs finds no match.
  Quarry::SetMetaData(record, Quarry::DataType::kUInt32, kProductID, product.uid + 1000, false);
  Table& table = products.GetTable();
  Table::RecordType row = table.AddRecord();
  Quarry::MetaDataToRecord(record, row);
  row.Write(*Quarry::Database::GetColumnByID(table, Quarry::kUniqueIDColumn), &product.uid);
  // The list is written as raw bytes, so that it may be shorter than an entry.
  const auto length = static_cast<unsigned short>(product.relevance.size());
  // The length is held in 16 bits, so a list may have at most 65535 bytes, or 16383 whole entries.
  // An empty list still gets a reference, with nothing copied.
  const std::uint32_t reference = table.AllocateData(length);
  if (length) std::memcpy(table.GetBlockData(reference), product.relevance.data(), length);
  // The row is fetched again after the allocation instead of using the earlier handle. It is the
  // last record, since none was added in between.
  row = Table::RecordType(table, table.GetRecordCount() - 1);
  row.Write(*Quarry::Database::GetColumnByID(table, kRelevance), &reference);
}

/// A content row of volume: path "Loops/", the name (else "<volume> item"), type WAV.
inline void AddContent(Quarry::Database& content, const std::string& volume, std::uint32_t uid = 0,
                       std::string name = {}) {
  if (name.empty()) name = volume + " item";
  Vantor::Data::Dynamic record;
  Quarry::SetMetaData(record, Quarry::DataType::kUInt32, kVolume, Vantor::Key32(View(volume)).GetValue(), false);
  Quarry::SetMetaData(record, Quarry::DataType::kCString, kPath, View("Loops/"), false);
  Quarry::SetMetaData(record, Quarry::DataType::kCString, kName, View(name), false);
  Quarry::SetMetaData(record, Quarry::DataType::kEnum, kFileType, View("WAV"), false);
  Table::RecordType row = content.GetTable().AddRecord();
  Quarry::MetaDataToRecord(record, row);
  // A uid of 0 means that the row keeps the ID it already has.
  if (uid) row.Write(*Quarry::Database::GetColumnByID(content.GetTable(), Quarry::kUniqueIDColumn), &uid);
}

}  // namespace Plexa::Nimbus::Testing
