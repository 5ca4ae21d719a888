#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/Image.h"
#include "framework/gui/widgets/FilePanel.h"
#include "framework/gui/widgets/Window.h"
#include "instrument/ui/ViewManager.h"
#include "services/quarry/DatabaseView.h"
#include "services/quarry/Extension.h"
#include "services/quarry/LocalDatabase.h"

#include <cstdint>

// The local library: the user's folders as record databases of the local
// back end, narrowed to the product's file types. Filters by the setting
// (column K, duplicates D), on rows whose file type the product opens:
//
//   K       D         a row stays when                         needs the columns
//   ------  --------  ---------------------------------------  ------------------
//   none    0         always                                   FileType
//   column  0         its cell in K is empty                   FileType, K
//   none    non-zero  its name is on two input rows or more    FileType, Name
//   column  non-zero  both of the above                        FileType, Name, K
//
// Without a column it needs, the results stay as they came. Names compare
// byte for byte, over every input row.

namespace Plexa::Nimbus {

/// The product's file types, ignoring case: the table on the shell library.
using FileTypeTable = Vantor::ObjectOf<Quarry::Local::FileTypes>;

/// Registers the local library for the file types (extensions without the
/// dot) the editor opens: a new file-type table on the shell library, the
/// metadata hooks with the local back end and the extension "local" with
/// the record-store session. Every main view calls it as it is built;
/// without a session only the table is made. Main thread.
void RegisterLocal(const Vantor::Array<Vantor::WString>& types);
/// Writes xml as the "schema.xml" of the local repository of classKey (in
/// the product's shared folder) when it has none, so that the repository
/// exists: a product's factory schemas of its libraries. One already there
/// is kept, whatever it holds. True when the repository has a schema file
/// afterwards. Needs the shell library. Main thread.
bool InstallSchema(Vantor::Key32 classKey, Vantor::ArrayViewOfType<const unsigned char> xml);
/// The table RegisterLocal made last; an empty one without.
const Quarry::Local::FileTypes& GetFileTypeTable();

/// The record-store extension of local databases: the product's file types,
/// the filters, and the view decorations (view manager, context menu, the
/// empty-library prompt). One per open local database. Main thread.
class Local : public Quarry::Extension {
  VANTOR_OBJECT_CLASS(Local, Quarry::Extension, "Plexa::Nimbus::Local")
 public:
  /// The key the extension is registered under: of "local".
  static constexpr Vantor::Key32 kExtensionKey{0x0FDFE6B0u};
  /// The overlay of the empty-library prompt.
  static constexpr Vantor::Key32 kPromptOverlay{0xEEF554D2u};
  /// The feature that offers the duplicates filter and uploads.
  static constexpr Vantor::Key32 kUploadFeature{0x04BD82B1u};
  /// The folder list type of the preferences' folder page.
  static constexpr std::uint32_t kRepositoryPaths = 2;
  static constexpr Vantor::WStringView kDropFolders{L"Drop Folders Here", 17};
  static constexpr Vantor::WStringView kAddFolder{L"Add Folder", 10};

  /// Column key (5381: none) and duplicates flag (non-zero: on).
  using FilterSetting = Vantor::Tuple<Vantor::Key32, std::uint32_t>;
  class ViewManager;

  /// The extension of database: its filter setting as the database kept it.
  explicit Local(Quarry::Database& database);
  ~Local() override;
  /// The factory registered with the session; bytes are not used.
  static Quarry::Extension& Create(Quarry::Database& database, Vantor::ArrayViewOfType<const unsigned char> bytes);

  void OnFilter(ORV::Database::Table::Results& results) override;
  /// For a local database: the view manager in client area 0 and the context menu.
  void OnCreateView(Quarry::DatabaseView& view, Vantor::Key32 key) override;
  /// Fills the view's context menu; always true.
  bool PopulateMenu(Vantor::GLX::Menu& menu, Quarry::DatabaseView& view);

  /// Keeps the setting here and on the database, and refreshes the database.
  void SetFilter(Vantor::Key32 column, std::uint32_t duplicates);
  /// The database's setting: its extensions are made again at every
  /// refresh, and an older one reads what a newer one set.
  FilterSetting GetFilter() const;

  /// Asks for a folder (through panel) and adds it to the database's list.
  void AddFolder(Quarry::DatabaseView& view, Vantor::GLX::FilePanel& panel = Vantor::GLX::GetSystemFilePanel());
  /// The folder page of the main view's preferences, on this database's list.
  void ManagePaths(Quarry::DatabaseView& view);
  /// Shows the first selected record's file in the main view's file browser.
  void ShowLocation(Quarry::DatabaseView& view);
  /// Deletes the files of the selected records.
  void DeleteSelection(Quarry::DatabaseView& view);

  /// Path, Name, a dot and the file type of record: the dot is always there.
  Vantor::WString GetItemPath(const ORV::Database::Table::RecordType& record) const;
  Quarry::Database& GetDatabase() const noexcept { return *mDatabase; }

 private:
  /// The database's column of id, looked up when used: a rescan swaps in a
  /// table with columns of its own, which an older extension must not hold.
  const ORV::Database::Column* ColumnOf(Vantor::Key32 id) const;

  Quarry::Database* mDatabase;
  FilterSetting mFilter;
};

/// The local library's view manager: the real file of a record is its
/// path, for audition too; the empty-library prompt at every attach.
class Local::ViewManager final : public Nimbus::ViewManager {
  VANTOR_OBJECT_CLASS(ViewManager, Nimbus::ViewManager, "Plexa::Nimbus::Local::ViewManager")
 public:
  ViewManager(Local& local, Quarry::DatabaseView& view);

  /// Removes the "Drop Folders Here" prompt and, while a main view holds
  /// the view and the database has no folder, shows it again.
  void OnAttachWindow() override;
  Vantor::WString GetItemPath(const ORV::Database::Table::RecordType& record, bool preview) const override;

 private:
  Vantor::Reference<Local> mLocal;
};

/// The image of the picture file at path, decoded with option; the null
/// image when it does not decode.
Vantor::Reference<Vantor::GLX::Detail::Image> CreateImage(Vantor::WStringView path, unsigned int option);
/// The database the main view in window shows; null for another window.
Quarry::Database* GetCurrentDatabase(Vantor::GLX::Window& window);
/// The record store's metadata editor of record over the window's
/// foreground, styled "Nimbus" > "Content" > "Editor".
void ShowMetaDataEditor(Vantor::GLX::Window& window, const Quarry::Database& database,
                        Vantor::ArrayViewOfType<const Vantor::Key32> fields, const Vantor::Data::Dynamic& record,
                        const Vantor::FnOfType<void(const Vantor::Data::Dynamic& record)>& onChange);

}  // namespace Plexa::Nimbus
