/*
 * Filters the documentation table down to the records a view should list, keeps an index from
 * symbol to names, and moves the user's tags to and from a text file. OnFilter fills the index, so
 * GetFullSymbol answers "{noinfo}" until a pass has seen the symbol's record. A pass works on a
 * private copy and swaps it in under mIndexLock, which the lookups take too. Import collects its
 * edits while it walks the table and applies them by unique id afterwards.
 */
#include "services/documentation/Documentation.h"

#include "framework/core/Hex.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "services/documentation/Cells.h"
#include "services/quarry/DataType.h"
#include "services/quarry/MetaData.h"
#include "shell/Library.h"

#include <cstring>
#include <utility>

namespace Creator {

namespace {

using Table = ORV::Database::Table;
using Column = ORV::Database::Column;
using Row = ORV::Database::Table::RecordType;
using Bytes = Vantor::ArrayViewOfType<const unsigned char>;
using Sheet = Vantor::File::PropertySheet::Format;
using ByteSetting = Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>;

constexpr Vantor::Key32 kSymbol{"Symbol"};
constexpr Vantor::Key32 kIndexFlags{"IndexFlags"};
constexpr Vantor::Key32 kName{"Name"};
constexpr Vantor::Key32 kNamespace{"Namespace"};
constexpr Vantor::Key32 kSubNamespace{"SubNamespace"};
constexpr Vantor::Key32 kSubSubNamespace{"SubSubNamespace"};
constexpr Vantor::Key32 kType{"Type"};
constexpr Vantor::Key32 kGroup{"Group"};
constexpr Vantor::Key32 kCore{"Core"};
constexpr Vantor::Key32 kEmptyName{""};
constexpr Vantor::Key32 kIdKey{"id"};
constexpr Vantor::Key32 kTagsKey{"tags"};
constexpr Vantor::CStringView kColon{"::", 2};
constexpr Vantor::WStringView kNoInfo{L"{noinfo}", 8};

using Detail::Load;
using Detail::TextOf;

// A level that fails this test adds neither text nor a "::", so a symbol in "Core" is shown by its
// bare name.
bool IsPathLevel(Vantor::Key32 key) { return key != Vantor::kZeroKey && key != kEmptyName && key != kCore; }

Vantor::WString Wide(Vantor::CStringView text) {
  Vantor::WString wide;
  Vantor::DecodeUTF8(text, wide);
  return wide;
}

// The table's columns looked up once per operation. A pointer is null when the table has no such
// column, so it is tested before use, either through Complete or on its own.
struct Columns {
  explicit Columns(const Table& table)
      : symbol(Quarry::Database::GetColumnByID(table, kSymbol)),
        flags(Quarry::Database::GetColumnByID(table, kIndexFlags)),
        name(Quarry::Database::GetColumnByID(table, kName)),
        type(Quarry::Database::GetColumnByID(table, kType)),
        group(Quarry::Database::GetColumnByID(table, kGroup)),
        uid(Quarry::Database::GetColumnByID(table, Quarry::kUniqueIDColumn)),
        levels{Quarry::Database::GetColumnByID(table, kNamespace),
               Quarry::Database::GetColumnByID(table, kSubNamespace),
               Quarry::Database::GetColumnByID(table, kSubSubNamespace)} {}

  // The name, unique id and two deeper path levels are left out on purpose: OnFilter copes without
  // them, with an empty name, a uid of 0 or a shorter path.
  bool Complete() const { return symbol && flags && type && levels[0] && group; }

  const Column* symbol;
  const Column* flags;
  const Column* name;
  const Column* type;
  const Column* group;
  const Column* uid;
  const Column* levels[3];
};

/// The full name of row: its present path levels and its name, joined by "::".
Vantor::WString FullNameOf(const Row& row, const Columns& columns, Vantor::CStringView name) {
  // Each present level brings its own trailing "::", so no separator has to be trimmed. Levels "A"
  // and "B" with the name "c" give "A::B::c"; with the second level absent the result is "A::c".
  Vantor::CString full;
  for (const Column* level : columns.levels) {
    if (!level) continue;
    const Vantor::Key32 key(Load<std::uint32_t>(row, *level));
    if (!IsPathLevel(key)) continue;
    full.Append(Quarry::GetTagLabel(*level, key).GetView());
    full.Append(kColon);
  }
  full.Append(name);
  return Wide(full.GetView());
}

}  // namespace

// For "a,,b," the commas at 1, 2 and 4 yield "a", "" and "b", and start ends at 5, the size, so no
// last piece is added. An empty text yields no tags at all.
Vantor::Array<Vantor::CStringView> SplitTags(Vantor::CStringView text) {
  Vantor::Array<Vantor::CStringView> tags;
  unsigned int start = 0;
  for (unsigned int at = 0; at < text.GetSize(); ++at) {
    if (text[at] != ',') continue;
    tags.Append(Vantor::CStringView(text.GetData() + start, at - start));
    start = at + 1;
  }
  if (start < text.GetSize()) tags.Append(Vantor::CStringView(text.GetData() + start, text.GetSize() - start));
  return tags;
}

// The bytes are copied in memory order, just as ExportTagsTo writes them, so an exported id reads
// back as the same number. Digits beyond the first 16 are ignored, and symbol is left untouched on
// failure.
bool ParseSymbolID(Vantor::CStringView id, std::uint64_t& symbol) {
  const Vantor::Array<unsigned char> bytes = Vantor::Data::HexToBytes(id);
  if (bytes.GetSize() < sizeof symbol) return false;
  std::memcpy(&symbol, bytes.GetData(), sizeof symbol);
  return true;
}

Documentation::Documentation(Quarry::Database& database, Bytes bytes) : mDatabase(&database) {
  // Ten bytes give two keys, at 0 and 4; at 8 the test 12 <= 10 fails and the tail is dropped. The
  // copy through memcpy asks no alignment of the bytes.
  for (unsigned int at = 0; at + 4 <= bytes.GetSize(); at += 4) {
    std::uint32_t key = 0;
    std::memcpy(&key, bytes.GetData() + at, sizeof key);
    mNamespaces.Append(Vantor::Key32(key));
  }
  mMissing.fullName = Vantor::WString(kNoInfo);
  mMissing.shortName = Vantor::WString(kNoInfo);
  // Without the store's library there are no settings to read, and the flags stay 0: every group
  // is shown.
  if (!ORV::Library::Exists()) return;
  const auto* stored = ByteSetting::Find(ORV::global->GetSettings(), ByteSetting::AddressOf(kFilterSetting));
  if (stored && !stored->GetValue().Empty()) mFilterFlags = stored->GetValue()[0];
}

Quarry::Extension& Documentation::Create(Quarry::Database& database, Bytes bytes) {
  return *new (Vantor::Heap{}) Documentation(database, bytes);
}

// Narrows results to the listed records of known namespaces and records the names of all rows it
// was given, dropped ones included, so that an unlisted symbol can still be named. A table lacking
// a required column passes through unfiltered.
void Documentation::OnFilter(ORV::Database::Table::Results& results) {
  const Table& table = results.GetTable();
  const Columns columns(table);
  // Built aside, so that a reader holds the lock only for the swap.
  SymbolIndex index;
  {
    // Starting from a copy keeps the names of symbols that these results do not contain. The lock
    // ends with this block, so lookups go on against the old index during the loop.
    const std::lock_guard<std::mutex> lock(mIndexLock);
    index = mIndex;
  }
  if (columns.Complete()) {
    Vantor::Array<unsigned int> kept;
    kept.Reserve(results.GetIndices().GetSize());
    const bool noGroup = (mFilterFlags & kNoGroupFlag) != 0;
    for (const unsigned int position : results.GetIndices()) {
      // The row type wants a mutable table, but the loop only reads through it.
      const Row row(const_cast<Table&>(table), position);
      const Vantor::Key32 space(Load<std::uint32_t>(row, *columns.levels[0]));
      const bool listed = (Load<std::uint8_t>(row, *columns.flags) & 1) != 0;
      bool known = false;
      for (const Vantor::Key32 key : mNamespaces) known = known || key == space;
      // With the no-group flag set, a zero Group cell settles the matter without a tag lookup. A
      // non-zero cell still counts as no group if its tag list turns out empty.
      if (listed && known &&
          (!noGroup || Load<std::uint32_t>(row, *columns.group) == 0 || Quarry::GetTags(row, *columns.group).Empty()))
        kept.Append(position);
      const Vantor::CStringView name = columns.name ? TextOf(row, *columns.name) : Vantor::CStringView();
      // Outside the test above, so it runs for rows that are not kept as well. If two rows share a
      // symbol, the later one's names win.
      SymbolInfo& info = index.Retrieve(Load<std::uint64_t>(row, *columns.symbol));
      info.uid = columns.uid ? Load<std::uint32_t>(row, *columns.uid) : 0;
      info.fullName = FullNameOf(row, columns, name);
      info.shortName = Wide(name);
    }
    // Replaced only after the loop, which iterates over this same list.
    results.GetIndices() = std::move(kept);
  }
  // The key of "Core" alone, with a zero high half, stands for the unnamed namespace itself. Its
  // entry makes GetFullSymbol return an empty text there instead of "{noinfo}".
  index.Retrieve(static_cast<std::uint64_t>(kCore.GetValue())).fullName.Clear();
  // Declared after index, so it is released before the old entries, by then in index, are
  // destroyed; readers do not wait for that.
  const std::lock_guard<std::mutex> lock(mIndexLock);
  mIndex.Swap(index);
}

// Returns a copy because a pointer into the index could dangle once the lock is gone and a filter
// pass swaps the index.
Documentation::SymbolInfo Documentation::GetSymbolInfo(std::uint64_t symbol) const {
  const std::lock_guard<std::mutex> lock(mIndexLock);
  const SymbolInfo* info = mIndex.SearchValue(symbol, &mMissing);
  return *info;
}

// The null fallback tells an absent symbol from a stored one, which GetSymbolInfo cannot do. info
// keeps its old value when nothing is found.
bool Documentation::FindSymbol(std::uint64_t symbol, SymbolInfo& info) const {
  const std::lock_guard<std::mutex> lock(mIndexLock);
  const SymbolInfo* found = mIndex.SearchValue(symbol, nullptr);
  if (found) info = *found;
  return found != nullptr;
}

// The result is borrowed from the database's list, so call again after a refresh instead of
// keeping it.
const Documentation& Documentation::GetCurrent() const noexcept {
  for (const Vantor::Reference<Quarry::Extension>& extension : mDatabase->GetExtensions())
    if (extension->IsA<Documentation>()) return static_cast<const Documentation&>(*extension);
  return *this;
}

Vantor::WString Documentation::GetFullSymbol(std::uint64_t symbol) const {
  const std::lock_guard<std::mutex> lock(mIndexLock);
  return mIndex.SearchValue(symbol, &mMissing)->fullName;
}

void Documentation::ToggleNoGroup() {
  // Flips bit 1 alone: flags 0 become 2, then 0 again, and other stored bits survive.
  mFilterFlags ^= kNoGroupFlag;
  if (ORV::Library::Exists())
    ByteSetting::Set(ORV::global->GetSettings(), kFilterSetting, Vantor::Array<unsigned char>(Bytes(&mFilterFlags, 1)));
  // Must come after the setting is stored: the refresh makes a new extension, whose constructor
  // reads the flags from there.
  mDatabase->Refresh();
}

void Documentation::ExportTags() {
  const Vantor::WString types[] = {Vantor::WString(Vantor::WStringView(L"txt", 3))};
  const Vantor::WString path =
      Vantor::GLX::ShowFileDialog(true, Vantor::WStringView(L"Export Tags", 11), {types, 1}, Vantor::WStringView());
  if (!path.Empty()) ExportTagsTo(path.GetView());
}

void Documentation::ImportTags() {
  const Vantor::WString types[] = {Vantor::WString(Vantor::WStringView(L"txt", 3))};
  const Vantor::WString path =
      Vantor::GLX::ShowFileDialog(false, Vantor::WStringView(L"Import", 6), {types, 1}, Vantor::WStringView());
  if (!path.Empty()) ImportTagsFrom(path.GetView());
}

// Walks the table's current content, so records the filter dropped are not written. A record
// without tags still gets an entry, with an empty "tags". If the symbol or group column is
// missing, the file holds an empty key map.
void Documentation::ExportTagsTo(Vantor::WStringView path) {
  Table& table = mDatabase->GetTable();
  const Columns columns(table);
  Vantor::Data::Dynamic root;
  Vantor::Data::Dynamic& keyMap = Sheet::InitaliseKeyMap(root);
  if (columns.symbol && columns.group) {
    for (const unsigned int position : table.GetContent().GetIndices()) {
      const Row row(table, position);
      const auto symbol = Load<std::uint64_t>(row, *columns.symbol);
      Vantor::CString tags;
      const Vantor::Array<Vantor::CStringView> labels = Quarry::GetTags(row, *columns.group);
      for (unsigned int i = 0; i < labels.GetSize(); ++i) {
        if (i > 0) tags.Append(',');
        tags.Append(labels[i]);
      }
      // The child's key is left empty, since import finds a record by its "id" attribute and
      // ignores the key.
      Vantor::Data::Dynamic& entry =
          Sheet::AddChildOrdered2(keyMap, root, Vantor::CStringView(), *new (Vantor::Heap{}) Vantor::Data::Dynamic());
      Vantor::CString id(
          Vantor::Data::BytesToHex(Bytes(reinterpret_cast<const unsigned char*>(&symbol), sizeof symbol), false));
      Sheet::SetAttribute(keyMap, entry, Vantor::CStringView("id", 2), id);
      Sheet::SetAttribute(keyMap, entry, Vantor::CStringView("tags", 4), tags);
    }
  }
  Vantor::Array<unsigned char> bytes;
  Vantor::File::PropertySheet::kStandardFormat.OnPack(root, bytes);
  Vantor::File::Save(path, bytes.GetView());
}

void Documentation::ImportTagsFrom(Vantor::WStringView path) {
  const Vantor::Array<unsigned char> bytes = Vantor::File::Open(path);
  // The limit is 16,777,216 bytes, and a file of exactly that size is still read. ReadTagFile
  // tests it again for callers that pass bytes directly.
  if (bytes.GetSize() > kMaxTagFile) return;
  ImportTagBytes(bytes.GetView());
}

Vantor::Array<TagEntry> ReadTagFile(Bytes bytes) {
  Vantor::Array<TagEntry> entries;
  if (bytes.GetSize() > kMaxTagFile) return entries;
  Vantor::Data::Dynamic root;
  Vantor::File::PropertySheet::kStringFormat.OnReset(root);
  Vantor::File::PropertySheet::kStringFormat.OnUnpack(bytes, root, Vantor::File::ErrorHandler());
  Sheet::ForEach(root, Vantor::RunTimeTypeIndex<Vantor::Data::Dynamic>::value,
                 [&](Vantor::Key32, Vantor::Object& object) {
                   // The cast holds because ForEach is asked for children of this type only.
                   auto& node = static_cast<Vantor::Data::Dynamic&>(object);
                   TagEntry entry;
                   if (!ParseSymbolID(Sheet::GetString(node, kIdKey), entry.symbol)) return;
                   // SplitTags returns views into the parsed text, so each tag is copied to
                   // outlive root, which is destroyed on return.
                   for (const Vantor::CStringView tag : SplitTags(Sheet::GetString(node, kTagsKey)))
                     entry.tags.Append(Vantor::CString(tag));
                   entries.Append(std::move(entry));
                 });
  return entries;
}

// Symbols without a row in the current content are skipped, so tags of records hidden by the
// filter stay as they are.
void Documentation::ImportTagBytes(Bytes bytes) {
  const Vantor::Array<TagEntry> entries = ReadTagFile(bytes);
  Table& table = mDatabase->GetTable();
  const Columns columns(table);
  if (!columns.symbol || !columns.group) return;
  // The edits go after the search: an update may change the table's content.
  struct Edit {
    std::uint32_t uid;
    Vantor::Array<unsigned char> metadata;
  };
  Vantor::Array<Edit> edits;
  for (const TagEntry& entry : entries) {
    for (const unsigned int position : table.GetContent().GetIndices()) {
      const Row row(table, position);
      if (Load<std::uint64_t>(row, *columns.symbol) != entry.symbol) continue;
      Vantor::Array<Vantor::CStringView> tags;
      for (const Vantor::CString& tag : entry.tags) tags.Append(tag.GetView());
      // The update takes the metadata as one block, so the row's whole record is rebuilt and only
      // its Group is set before it is packed again.
      const Vantor::Reference<Vantor::Data::Dynamic> record = Quarry::RecordToMetaData(row);
      Quarry::SetMetaData(*record, Quarry::DataType::kTags, kGroup, tags, false);
      Vantor::Array<unsigned char> encoded;
      Vantor::File::ibinary.OnPack(*record, encoded);
      edits.Append(Edit{columns.uid ? Load<std::uint32_t>(row, *columns.uid) : 0, std::move(encoded)});
      // Only the first row with the symbol is edited. If the file names a symbol twice, both edits
      // are queued and the later one is applied last.
      break;
    }
  }
  // Rows are addressed by uid here, as the positions found above may no longer fit after the first
  // update.
  for (Edit& edit : edits) {
    Quarry::Database::Fields fields;
    fields.Insert(Quarry::kMetaData, std::move(edit.metadata));
    mDatabase->UpdateItem(edit.uid, fields);
  }
}

}  // namespace Creator
