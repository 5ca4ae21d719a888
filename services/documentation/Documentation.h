#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/StyleSheet.h"
#include "services/quarry/Database.h"
#include "services/quarry/Extension.h"
#include "services/quarry/Session.h"

#include <cstdint>
#include <mutex>

// The documentation browser: the script-API records the documentation writer
// stores, listed and tagged in a view of the record store.
//
// A record's symbol is the 64-bit script symbol key: low half the key of its
// namespace ("Core" for the empty one), high half the key of its name, stored
// as 8 little-endian bytes. Its columns:
//
//   column            type    use here
//   ----------------  ------  ------------------------------------------------
//   Symbol            UInt64  key of the symbol index; tag import matches it
//   IndexFlags        UInt8   bit 0: listed
//   Name              CString the symbol's own name
//   Namespace         Enum    first path level (its key is matched against
//   SubNamespace      Enum      the listed namespaces); second and third
//   SubSubNamespace   Enum      levels
//   Type              Enum    "type", "function" or "define"
//   Info              Binary  the record as property-sheet text
//   ParentSymbol      UInt64  a method's class
//   Group             Tags    the user's tags; empty: no group
//
// A tag file (Export Tags writes it, Import Tags reads it) is property-sheet
// text with one child per record, any key: "id" the symbol's 8 bytes as 16
// hex digits, "tags" the tags joined by ",".

namespace Creator {

/// The record-store extension of the documentation database: its content
/// filter keeps the listed records and rebuilds the symbol index, which the
/// views and the info panel read names from. Made by the record store
/// through Create; main thread, but the index is swapped in under a lock so
/// that a reader never sees a half-built one.
class Documentation final : public Quarry::Extension {
  VANTOR_OBJECT_CLASS(Documentation, Quarry::Extension, "Documentation")
 public:
  /// What the index holds of one symbol.
  struct SymbolInfo {
    std::uint32_t uid = 0;
    Vantor::WString fullName;
    Vantor::WString shortName;
  };
  using SymbolIndex = Vantor::Sequence<std::uint64_t, SymbolInfo>;

  class InfoPanel;

  /// Filter flag: list only records without a group.
  static constexpr unsigned char kNoGroupFlag = 2;
  /// The words between a symbol and its name, and between two arguments.
  static constexpr Vantor::WStringView kSpace{L" ", 1};
  static constexpr Vantor::WStringView kCommaSpace{L", ", 2};

  /// The extension of database; bytes are the listed namespace keys, 4
  /// bytes each (a shorter tail is dropped).
  static Quarry::Extension& Create(Quarry::Database& database, Vantor::ArrayViewOfType<const unsigned char> bytes);
  /// The console panel: a view of the documentation database.
  static Vantor::Reference<Vantor::GLX::Object> CreateConsole(Vantor::Data::Dynamic& settings,
                                                              const Vantor::GLX::StyleSheet& sheet);

  void OnClearCache() override {}
  void OnFilter(ORV::Database::Table::Results& results) override;
  void OnCreateView(Quarry::DatabaseView& view, Vantor::Key32 key) override;

  /// The database's documentation extension now, this one when it has none.
  /// The database makes its extensions anew at every refresh (a
  /// synchronisation's among them): what was made with an earlier one, a
  /// view's item factory or info panel, reads the names from this one, not
  /// from an index that no longer follows the records.
  const Documentation& GetCurrent() const noexcept;

  /// The full name of symbol, or "{noinfo}" when the index does not hold it.
  Vantor::WString GetFullSymbol(std::uint64_t symbol) const;
  /// A copy of what the index holds of symbol, or the missing-symbol entry.
  SymbolInfo GetSymbolInfo(std::uint64_t symbol) const;
  /// Whether the index holds symbol; its entry in info when it does.
  bool FindSymbol(std::uint64_t symbol, SymbolInfo& info) const;

  Quarry::Database& GetDatabase() const noexcept { return *mDatabase; }
  const Vantor::Array<Vantor::Key32>& GetNamespaces() const noexcept { return mNamespaces; }
  unsigned char GetFilterFlags() const noexcept { return mFilterFlags; }
  /// Flips the no-group flag, stores the flags and refreshes the database.
  void ToggleNoGroup();

  /// The dialogs' commands: a file chosen, then written or read.
  void ExportTags();
  void ImportTags();
  /// Writes the tag file of every listed record to path.
  void ExportTagsTo(Vantor::WStringView path);
  /// Reads the tag file at path and sets each matching listed record's tags.
  void ImportTagsFrom(Vantor::WStringView path);
  /// The same for the file's bytes.
  void ImportTagBytes(Vantor::ArrayViewOfType<const unsigned char> bytes);

 private:
  Documentation(Quarry::Database& database, Vantor::ArrayViewOfType<const unsigned char> bytes);
  ~Documentation() override = default;

  Quarry::Database* mDatabase;
  Vantor::Array<Vantor::Key32> mNamespaces;
  SymbolInfo mMissing;
  mutable std::mutex mIndexLock;
  SymbolIndex mIndex;
  unsigned char mFilterFlags = 0;
};

/// The documentation database's schema in the record store's format: the
/// columns above and the extension that filters them.
inline constexpr char kDocumentationSchema[] = R"(<Schema>
  <Properties extensions="Documentation"/>
  <Structure>
    <UInt64 id="Symbol"/>
    <UInt8 id="IndexFlags"/>
    <CString id="Name"/>
    <Enum id="Namespace"/>
    <Enum id="SubNamespace"/>
    <Enum id="SubSubNamespace"/>
    <Enum id="Type"/>
    <Binary id="Info"/>
    <UInt64 id="ParentSymbol"/>
    <Tags id="Group"/>
    <CString id="Description"/>
  </Structure>
</Schema>)";

/// The settings entry of the filter flags (one byte).
inline constexpr Vantor::Key32 kFilterSetting{"Documentation/Filter"};

/// Makes sure the session knows the namespace "documentation" and the
/// extension "Documentation" (with namespaces as its listed keys); a later
/// call registers nothing, so the first caller's keys stay. Returns the
/// session, retained.
Vantor::Reference<Quarry::Session> StartDocumentationServer(Vantor::ArrayViewOfType<const Vantor::Key32> namespaces);
/// The documentation database: "documentation", class "VantorVM".
Quarry::Database& GetDocumentationDatabase(Quarry::Session& session);

/// Documents a program's own script bindings into database (the
/// documentation writer's UpdateDocumentation on each environment).
using DocumentationSource = void (*)(Quarry::Database& database);
/// Installs the program's source, or none with null. With one, the
/// console's panel shows the program's own bindings: a database held in
/// memory, documented by source when a session first wants it, in place of
/// the online one.
void SetDocumentationSource(DocumentationSource source) noexcept;
/// The database of the program's own bindings in session, documented on the
/// first call of the session; the online database without a source.
Quarry::Database& GetProgramDocumentation(Quarry::Session& session);

/// The tag texts of text split at ',': a piece between two commas counts even
/// when empty, nothing follows a final comma; views into text.
Vantor::Array<Vantor::CStringView> SplitTags(Vantor::CStringView text);
/// One entry of a tag file: the symbol it names and its tags.
struct TagEntry {
  std::uint64_t symbol = 0;
  Vantor::Array<Vantor::CString> tags;
};
/// A tag file larger than this is not read: no script API has that many symbols.
inline constexpr unsigned int kMaxTagFile = 16u << 20;
/// The entries of a tag file's bytes in key order, those whose id gives fewer
/// than 8 bytes left out; none for a file over kMaxTagFile. What does not
/// parse is ignored and what was read before it is kept.
Vantor::Array<TagEntry> ReadTagFile(Vantor::ArrayViewOfType<const unsigned char> bytes);

/// The symbol of a tag file's id (hex, first 8 bytes in memory order);
/// false when it gives fewer than 8 bytes.
bool ParseSymbolID(Vantor::CStringView id, std::uint64_t& symbol);

}  // namespace Creator
