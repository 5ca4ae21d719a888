/*
 * Answers who may read, write or administer a repository from the XML text of its schema, and
 * rewrites one level's user list in that text. Each public call parses the text afresh and keeps
 * nothing between calls. The three queries share ReadLists, which yields one id vector per level,
 * while SetAccessList edits the parsed document and packs it again. Level numbers index both
 * kLevelNames and Lists, so the enum and the name table must keep the same order.
 */
#include "services/quarry/server/Access.h"

#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/XML.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace Quarry::Server {

namespace {

using Format = Vantor::File::PropertySheet::Format;

Vantor::CStringView View(const std::string& text) {
  return Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size()));
}

void Read(const std::string& schema, Vantor::Data::Dynamic& document) {
  Vantor::File::kXML.OnReset(document);
  Vantor::File::kXML.OnUnpack(
      {reinterpret_cast<const unsigned char*>(schema.data()), static_cast<unsigned int>(schema.size())}, document,
      Vantor::File::ErrorHandler());
}

/// The "Properties" element of the document's first element, its key map
/// aside; null when there is none.
Vantor::Data::Dynamic* PropertiesOf(Vantor::Data::Dynamic& document) {
  Vantor::Data::Dynamic* root = nullptr;
  Format::ForEach(document, Vantor::RunTimeTypeIndex<Vantor::Data::Dynamic>::value,
                  [&root](Vantor::Key32 key, Vantor::Object& child) {
                    // The callback cannot stop the walk, so the !root test is what keeps the first
                    // element rather than the last.
                    if (!root && key != Vantor::File::PropertySheet::kKeyMapKey)
                      root = static_cast<Vantor::Data::Dynamic*>(&child);
                  });
  if (!root) return nullptr;
  Vantor::Data::Dynamic* properties = Vantor::File::XML::GetChildByTag(*root, Vantor::CStringView("Properties", 10));
  // A missing child comes back as the shared null instance, not nullptr; it is turned into nullptr
  // here so that callers can test the pointer plainly.
  return properties == Vantor::Detail::NullOf<Vantor::Data::Dynamic>() ? nullptr : properties;
}

Vantor::CStringView ListOf(Vantor::Data::Dynamic& properties, unsigned int level) {
  return Format::GetString(properties, Vantor::Key32(Vantor::CStringView(kLevelNames[level])));
}

using Lists = std::array<std::vector<std::uint32_t>, std::size(kLevelNames)>;

/// The users of each level's list (an empty piece names nobody); nothing
/// when schema has no "Properties". One read of the document serves every
/// level.
std::optional<Lists> ReadLists(const std::string& schema) {
  Vantor::Data::Dynamic document;
  Read(schema, document);
  Vantor::Data::Dynamic* properties = PropertiesOf(document);
  if (!properties) return std::nullopt;
  Lists lists;
  // For example, "3;;12" gives {3, 12}.
  for (unsigned int level = 0; level < lists.size(); ++level)
    for (const Vantor::CStringView piece : Vantor::Explode<char>(ListOf(*properties, level), ';'))
      if (!piece.Empty()) lists[level].push_back(static_cast<std::uint32_t>(Vantor::ToInt(piece)));
  return lists;
}

// Searches from level upwards, since a higher list implies the lower levels. With read "5" and
// admin "9", user 9 may read and user 7 may not; were the read list empty, user 7 could read but
// still not write.
bool Grants(const Lists& lists, std::uint32_t user, unsigned int level) {
  for (unsigned int l = level; l < lists.size(); ++l)
    if (std::find(lists[l].begin(), lists[l].end(), user) != lists[l].end()) return true;
  return level == kReadLevel && lists[kReadLevel].empty();
}

}  // namespace

bool Grants(const std::string& schema, std::uint32_t user, unsigned int level) {
  const std::optional<Lists> lists = ReadLists(schema);
  // Without "Properties" even reading is refused: the open read level needs the element to exist.
  return lists && level < lists->size() && Grants(*lists, user, level);
}

int LevelOf(const std::string& schema, std::uint32_t user) {
  const std::optional<Lists> lists = ReadLists(schema);
  if (!lists) return -1;
  // Going down from the top makes the first hit the highest level. The counter is signed because
  // it must reach -1 to end the loop.
  for (int level = kAdminLevel; level >= static_cast<int>(kReadLevel); --level)
    if (Grants(*lists, user, static_cast<unsigned int>(level))) return level;
  return -1;
}

std::vector<std::uint32_t> GetAccessList(const std::string& schema, unsigned int level) {
  const std::optional<Lists> lists = ReadLists(schema);
  // An empty result can also mean no "Properties" or a level out of range.
  return lists && level < lists->size() ? (*lists)[level] : std::vector<std::uint32_t>();
}

std::optional<std::string> SetAccessList(const std::string& schema, unsigned int level,
                                         const std::vector<std::uint32_t>& users) {
  Vantor::Data::Dynamic document;
  Read(schema, document);
  Vantor::Data::Dynamic* properties = PropertiesOf(document);
  Vantor::Data::Dynamic* keyMap = Format::GetKeyMap(document);
  if (!properties || !keyMap || level >= std::size(kLevelNames)) return std::nullopt;
  std::string list;
  // Users {3, 12} become "3;12"; no users give an empty list, which at the read level opens
  // reading to all.
  for (const std::uint32_t user : users) {
    if (!list.empty()) list += ';';
    list += std::to_string(user);
  }
  Vantor::CString text(View(list));
  Format::SetAttribute(*keyMap, *properties, Vantor::CStringView(kLevelNames[level]), text);
  Vantor::Array<unsigned char> bytes;
  Vantor::File::kXML.OnPack(document, bytes);
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

}  // namespace Quarry::Server
