/*
 * Supplies the databases and the base fixture that the view tests share. ViewDatabase puts test
 * behaviour over a real database class: access levels, ownership and chunk results are plain
 * fields a test sets, and calls from the view are noted in other fields for it to read. CloudBase
 * fills in the cloud operations with stubs so that the same template also works over a cloud
 * database. ViewTest brings up the application, file and GUI layers over a recording renderer and
 * takes them down in reverse, clearing the focus, menu and modifier keys that would otherwise
 * carry over to the next test.
 */
#pragma once

#include "services/quarry/CloudDatabase.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/LocalDatabase.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/tests/QuarryTesting.h"

#include "framework/core/Library.h"
#include "framework/core/NullInstance.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/system/linux/App.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Quarry::Testing {

/// The rows of the view tests: a tag column, a number, a narrow and a wide text.
inline constexpr char kViewSchema[] = R"(<S><Structure><Tags id="Genre"/><UInt32 id="Size"/>
<CString id="Name"/><WString id="Wide"/></Structure></S>)";

// One row to add; uid is the record's unique id, which is separate from its position in the
// results.
struct ViewRow {
  std::uint32_t uid;
  std::string name;  ///< UTF-8
  std::u16string wide;
  std::vector<std::string> genre;
};

/// A database of Base on no file with kViewSchema's columns, granting the
/// levels whose bits are set and owning the records in owned; it counts the
/// times it is asked for level 2 and keeps the removals and the paths set.
template <class Base>
class ViewDatabase final : public Base {
 public:
  explicit ViewDatabase(const char* schema = kViewSchema, Vantor::Key32 classKey = Vantor::Key32(7u))
      : Base(Vantor::Key32("local"), classKey) {
    // Builds the table from the schema text, so the database has its columns before the first Add.
    RebuildTable(*this, schema, ORV::Database::GetAccess());
  }

  bool CheckAccess(AccessLevel level) const override {
    // Counted before the answer is worked out, so a refused request counts as well.
    if (level == AccessLevel::kManage) ++manageChecks;
    // Bit n of levels grants level n: 1 grants level 0 alone, 3 grants levels 0 and 1, 5 grants 0
    // and 2, and 7 grants 0 to 2.
    return levels >> static_cast<unsigned int>(level) & 1;
  }
  bool IsItemOwner(std::uint32_t uid) const override {
    for (const std::uint32_t each : owned)
      if (each == uid) return true;
    return false;
  }
  // Notes the id and leaves the row in the table, so removing the same selection twice lists its
  // ids twice.
  void OnRemoveItem(std::uint32_t uid) override { removed.push_back(uid); }
  void RegisterClient() override { ++clients; }
  void UnregisterClient() override { --clients; }
  Vantor::Reference<Request> OnGetChunks(typename Base::UIDs, typename Base::Keys, const Database::Callback& done,
                                         const Database::Callback& failed) const override {
    // The chosen callback runs before this returns, and the request handed back is an empty
    // reference.
    if (chunksArrive)
      done();
    else
      failed();
    return Vantor::Reference<Request>();
  }
// Of the three bases only Local::Database has SetPaths and GetPaths to override.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  void SetPaths(Vantor::ArrayViewOfType<const Vantor::WString> list) {
    // A new list replaces the old one instead of adding to it.
    paths.clear();
    for (const Vantor::WString& path : list) paths.emplace_back(path.begin(), path.end());
  }
  Vantor::Array<Vantor::WString> GetPaths() const {
    Vantor::Array<Vantor::WString> list;
    for (const std::wstring& path : paths) list.Append(Vantor::WString(Vantor::WStringView(path.data(), path.size())));
    return list;
  }
#ifdef __clang__
#pragma clang diagnostic pop
#endif

  void AddExtension(Extension& extension) { this->GetExtensionList().Append(Vantor::Reference<Extension>(&extension)); }
  // Goes through the metadata functions: the values are gathered in a dynamic record, converted
  // into a new table record, and the unique id is written last, straight into its own column.
  void Add(const ViewRow& row) {
    Vantor::Data::Dynamic record;
    SetMetaData(record, DataType::kCString, Vantor::Key32("Name"),
                Vantor::CStringView(row.name.data(), static_cast<unsigned int>(row.name.size())), false);
    SetMetaData(record, DataType::kWString, Vantor::Key32("Wide"),
                Vantor::ArrayViewOfType<const unsigned short>(reinterpret_cast<const unsigned short*>(row.wide.data()),
                                                              static_cast<unsigned int>(row.wide.size())),
                false);
    // These views point into the strings of row.genre, which stay alive for the whole call.
    std::vector<Vantor::CStringView> tags;
    for (const std::string& tag : row.genre) tags.emplace_back(tag.data(), static_cast<unsigned int>(tag.size()));
    SetMetaData(record, DataType::kTags, Vantor::Key32("Genre"),
                Vantor::ArrayViewOfType<const Vantor::CStringView>(tags.data(), static_cast<unsigned int>(tags.size())),
                false);
    ORV::Database::Table::RecordType written = this->GetTable().AddRecord();
    MetaDataToRecord(record, written);
    written.Write(*Database::GetColumnByID(this->GetTable(), kUniqueIDColumn), &row.uid);
  }

  // Level 0 alone by default; tests raise it to try what the higher levels unlock.
  unsigned int levels = 1;
  /// Chunk requests succeed at once, their files being in the cache
  /// already, rather than fail at once.
  bool chunksArrive = false;
  std::vector<std::uint32_t> owned;
  // Mutable because CheckAccess is const and still has to count.
  mutable int manageChecks = 0;
  /// Views attached to a window, less those detached.
  int clients = 0;
  std::vector<std::uint32_t> removed;
  std::vector<std::wstring> paths;
};

/// A cloud database as far as a view looks at one.
class CloudBase : public Cloud::Database {
 public:
  using Cloud::Database::Database;
  void Compact() override {}
  void CompileCaches() override {}
  Request& UploadFile(const DriveText&, const DriveText&, Vantor::File::InStream&, const DriveDone&,
                      const DriveFailed&) override {
    return NoRequest();
  }
  Request& DownloadFile(const DriveText&, const DriveText&, Vantor::File::OutStream&, const DriveDone&,
                        const DriveFailed&) override {
    return NoRequest();
  }
  Request& GetURL(const DriveText&, const DriveText&, const DriveURL&, const DriveFailed&) override {
    return NoRequest();
  }
  Request& GetHash(const DriveText&, const DriveText&, const DriveHash&, const DriveFailed&) override {
    return NoRequest();
  }
  Request& RenameFile(const DriveText&, const DriveText&, const DriveText&, const DriveResult&,
                      const DriveFailed&) override {
    return NoRequest();
  }
  Request& DeleteFile(const DriveText&, const DriveText&, const DriveResult&, const DriveFailed&) override {
    return NoRequest();
  }
  bool DownloadLargeFile(Vantor::CStringView, Vantor::CStringView, Vantor::Key32,
                         Vantor::ArrayViewOfType<const unsigned char>) override {
    return false;
  }
  void OnCopyItems(std::uint32_t, UIDs, Vantor::Key32, bool) override {}

 private:
  // The drive stubs return this null instance and call neither of their callbacks, so a transfer
  // started on this database reports no result.
  static Request& NoRequest() { return *Vantor::Detail::NullInstance<Request>::instance; }
};

/// The plain, local and cloud kinds of the test database.
using PlainDatabase = ViewDatabase<Database>;
using LocalDatabase = ViewDatabase<Local::Database>;
using CloudDatabase = ViewDatabase<CloudBase>;

/// The GUI library over a recording renderer, with the platform layer's
/// modifier keys, for views of a test database.
class ViewTest : public ::testing::Test {
 protected:
  // The order follows the dependencies: the pool is made over the file system, and the desktop and
  // the GUI library both take the pool. The desktop is given the recording renderer before the
  // library is acquired.
  void SetUp() override {
    mApp = &Vantor::System::Linux::App::Aquire();
    mFiles = &Vantor::File::AquireLibrary(Vantor::AquireLibrary());
    mPool = Vantor::File::ResourcePool::Create("Database view tests", *Vantor::File::FileSystem::Create(true));
    Vantor::GLX::Core::Desktop::Aquire(*mPool, mRenderer);
    mLibrary = &Vantor::GLX::AquireLibrary(*mPool, Vantor::System::Renderer::Configuration());
  }
  void TearDown() override {
    // The open menu and the focus are global, so both are let go while the GUI library is still
    // there.
    Vantor::GLX::CloseContextMenu();
    Vantor::GLX::Core::desktop->ResetFocus();
    mLibrary = nullptr;
    mPool = nullptr;
    mFiles = nullptr;
    // Tests set Shift on the application itself; it is reset here while mApp still holds the
    // application.
    Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
    mApp = nullptr;
  }

  /// The entries of the open context menu: texts, "-" for separators.
  static std::vector<std::string> MenuEntries() {
    std::vector<std::string> entries;
    // No open menu gives an empty list, which tests use to check that a click opened none.
    if (!Vantor::GLX::ContextMenu::st_self) return entries;
    Vantor::GLX::Core::Object& content = Vantor::GLX::ContextMenu::st_self->GetContent();
    // The last child is the top entry, so walking backwards lists the menu from top to bottom.
    for (Vantor::GLX::Core::Object* at = content.GetLast(); at; at = at->GetPrevious()) {
      const Vantor::WString& text = Vantor::GLX::GetText(static_cast<Vantor::GLX::Object&>(*at), Vantor::Key32());
      std::string narrow;
      for (const wchar_t c : text) narrow += static_cast<char>(c);
      // A separator is recognised by its empty text.
      entries.push_back(narrow.empty() ? "-" : narrow);
    }
    return entries;
  }

  Vantor::Reference<Vantor::Object> mApp;
  Vantor::Reference<Vantor::Object, false> mFiles;
  Vantor::Reference<Vantor::File::ResourcePool> mPool;
  Vantor::GLX::Testing::RecordingRenderer mRenderer;
  Vantor::Reference<Vantor::GLX::Library, false> mLibrary;
};

}  // namespace Quarry::Testing
