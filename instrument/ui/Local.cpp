/*
 * Connects local record databases to the editor: which rows they show, and the menu, prompt and
 * file actions of their views. RegisterLocal supplies the file types and registers the factory
 * through which the session makes a Local for a database. OnFilter then narrows each result list,
 * while OnCreateView adds a view manager and a context menu whose handlers call back into Local.
 * The filter setting is stored on the database, because a refresh replaces the extensions while
 * menus and views may still hold an older one. File actions go from selected positions to table
 * records and then to paths built by GetItemPath.
 */
#include "instrument/ui/Local.h"

#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Overlay.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/render/OpenBitmap.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/gui/widgets/Selector.h"
#include "framework/gui/widgets/TabGroup.h"
#include "framework/system/Files.h"
#include "framework/system/Library.h"
#include "framework/system/Services.h"
#include "instrument/app/CheckFeature.h"
#include "instrument/engine/Callback.h"
#include "instrument/ui/FileBrowser.h"
#include "instrument/ui/FolderDialog.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/Styles.h"
#include "services/nimbus/Local.h"
#include "services/nimbus/LocalMetaData.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/Cells.h"
#include "services/quarry/ColumnData.h"
#include "services/quarry/Constants.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/MetaDataEditor.h"
#include "services/quarry/Session.h"
#include "services/quarry/View.h"
#include "shell/Library.h"
#include "shell/PrefsDialog.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Plexa::Nimbus {

namespace {

namespace GLX = Vantor::GLX;
using Record = ORV::Database::Table::RecordType;
using Table = ORV::Database::Table;
using Column = ORV::Database::Column;
using FilterSetter = Vantor::Data::Detail::Setter<Local::FilterSetting>;
using TableSetter = Vantor::Data::Detail::Setter<FileTypeTable>;

/// The new list reserves room for at most this many rows.
constexpr unsigned int kReservedRows = 1024;
/// The schema file of a local repository.
constexpr Vantor::WStringView kSchemaFile{L"schema.xml", 10};
/// The empty key: no column filter.
constexpr Vantor::Key32 kNoColumn{};

// Compares identity: the null object is a real instance, so a test against nullptr would not
// recognise it.
bool IsNullObject(const GLX::Core::Object& object) {
  return &object == Vantor::Detail::NullInstance<GLX::Core::Object>::instance;
}

// Starts with object itself and climbs until the null object ends the parent chain. Null means
// that no main view holds the object, for example while a view is not attached to one; callers
// must check for it.
MainView* FindMainView(GLX::Core::Object& object) {
  for (GLX::Core::Object* at = &object; !IsNullObject(*at); at = &at->GetParent())
    if (at->IsA<MainView>()) return static_cast<MainView*>(at);
  return nullptr;
}

/// The 32-bit cell of row in column (an Enum's label key).
/// Whether the cell holds the table's null value: as many zero bytes as a
/// field of the column's storage type holds.
bool IsEmptyCell(const Record& row, const Column& column) {
  const unsigned int type = column.GetType();
  // A storage type beyond the size table gets size 0, and all_of over no bytes is true, so such a
  // cell counts as empty.
  const unsigned int size = type < std::size(Record::kNullSize) ? Record::kNullSize[type] : 0;
  const unsigned char* field = row.GetField(column);
  return std::all_of(field, field + size, [](unsigned char byte) { return byte == 0; });
}

/// The bytes of a text field of record; empty without it.
Vantor::CString TextField(Vantor::Data::Dynamic& record, Vantor::Key32 key) {
  const Vantor::Array<unsigned char>* field = Quarry::FindField(record, key);
  if (!field) return Vantor::CString();
  // Built with an explicit size, so the stored bytes need no terminating zero.
  return Vantor::CString(Vantor::CStringView(reinterpret_cast<const char*>(field->GetData()), field->GetSize()));
}

/// The keys of the labels of column whose text the product opens, ascending.
Vantor::Array<std::uint32_t> SupportedTypeKeys(const Column& column) {
  const auto& data = static_cast<const Quarry::ColumnData&>(column.GetClientData());
  const Quarry::Local::FileTypes& types = GetFileTypeTable();
  Vantor::Array<std::uint32_t> keys;
  for (const auto& label : data.IterateTags()) {
    Vantor::WString wide;
    Vantor::DecodeUTF8(label.value.GetView(), wide);
    // Labels are kept by key, not by text, so that OnFilter can compare a row's 32-bit cell
    // directly without decoding a text for each row.
    if (types.Search(wide) != Quarry::Local::FileTypes::kNotFound) keys.Append(label.key.GetValue());
  }
  return keys;
}

// A binary search, so the keys must ascend. SupportedTypeKeys appends them in the order
// IterateTags yields and does not sort them itself.
bool Contains(const Vantor::Array<std::uint32_t>& sorted, std::uint32_t key) {
  return std::binary_search(sorted.begin(), sorted.end(), key);
}

/// The Name texts of the rows, in their order.
Vantor::Array<Vantor::CString> NamesOf(Table& table, const Vantor::Array<unsigned int>& rows, const Column& name) {
  Vantor::Array<Vantor::CString> names;
  for (const unsigned int row : rows) {
    // Unpacks the row's whole record to read one field, which is why OnFilter calls this only when
    // the duplicates filter is on.
    const Vantor::Reference<Vantor::Data::Dynamic> record = Quarry::RecordToMetaData(Record(table, row));
    names.Append(TextField(*record, name.GetKey()));
  }
  return names;
}

// The count includes the name's own row, so a unique name gives 1 and a duplicate at least 2.
// Sizes are compared first, which keeps memcmp within both texts. Each call scans the whole list.
unsigned int CountOf(const Vantor::Array<Vantor::CString>& names, const Vantor::CString& name) {
  unsigned int count = 0;
  for (const Vantor::CString& other : names)
    if (other.GetSize() == name.GetSize() && std::memcmp(other.GetData(), name.GetData(), name.GetSize()) == 0) ++count;
  return count;
}

/// The database rows of the view's selection, in selection order.
Vantor::Array<Record> SelectedRecords(Quarry::DatabaseView& view) {
  Vantor::Array<Record> records;
  // Selection keys are positions in the shown results, not table rows. With indices {4, 9}, key 1
  // means table row 9.
  const Vantor::Array<unsigned int>& rows = view.GetQuery().GetResults()->GetIndices();
  Table& table = view.GetDatabase().GetTable();
  // A position past the end of the current results is skipped, so the array can be shorter than
  // the selection, or empty.
  for (const auto& entry : view.GetSelection())
    if (entry.key < rows.GetSize()) records.Append(Record(table, rows[entry.key]));
  return records;
}

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }
// The lookup needs a non-const style, hence the cast; it falls back to the null style, so the
// result is a valid reference even when the name is not found.
GLX::Style& ChildStyle(const GLX::Style& parent, Vantor::Key32 name) {
  return const_cast<GLX::Style&>(parent).QueryChildByID(name, NullStyle());
}

}  // namespace

// Registration.

const Quarry::Local::FileTypes& GetFileTypeTable() {
  // Static, because the function returns a reference that must outlive the call.
  static const Quarry::Local::FileTypes kNone;
  if (!ORV::Library::Exists()) return kNone;
  const FileTypeTable* table = TableSetter::Get(*ORV::global, Vantor::Key32());
  return table ? table->GetValue() : kNone;
}

void RegisterLocal(const Vantor::Array<Vantor::WString>& types) {
  // Comes before both checks below, so the types are passed on even when neither the shell library
  // nor the session exists.
  KeepLocalTypes(types);
  if (ORV::Library::Exists()) {
    // A new table replaces the one set before instead of adding to it, so types of an earlier call
    // do not linger.
    const Vantor::Reference<FileTypeTable> table(new (Vantor::Heap{}) FileTypeTable());
    TableSetter::Set(*ORV::global, Vantor::Key32(), *table);
    for (const Vantor::WString& type : types) table->GetValue().Insert(type);
  }
  if (!Quarry::Session::IsAwake()) return;
  Quarry::Local::RegisterClass(*Quarry::session, &GetFileTypes, &ReadMetaData, &UpdateMetaData);
  Quarry::session->RegisterExtension(Local::kExtensionKey, &Local::Create, {});
}

bool InstallSchema(Vantor::Key32 classKey, Vantor::ArrayViewOfType<const unsigned char> xml) {
  if (!ORV::Library::Exists()) return false;
  const Vantor::WString folder = Quarry::Detail::GetPath(
      false, false, Vantor::ToWString(Quarry::Local::kNamespace).GetView(), Quarry::kSchemaDir, classKey);
  // Joined without adding a separator, so this relies on GetPath returning a folder that ends in
  // one.
  Vantor::WString path(folder);
  path.Append(kSchemaFile);
  if (Vantor::System::Exists(path.GetView())) return true;
  // The folder has to exist before Save can write into it; a new repository may not have one yet.
  Vantor::File::CreatePath(folder.GetView());
  return Vantor::File::Save(path.GetView(), xml);
}

// The extension.

Local::Local(Quarry::Database& database)
    : mDatabase(&database), mFilter(FilterSetter::Get(database, Vantor::Key32(), FilterSetting(kNoColumn, 0u))) {}

Local::~Local() = default;

Quarry::Extension& Local::Create(Quarry::Database& database, Vantor::ArrayViewOfType<const unsigned char>) {
  // Handed over as a plain reference with nothing here holding on to it, so the caller has to take
  // ownership.
  return *new (Vantor::Heap{}) Local(database);
}

const Column* Local::ColumnOf(Vantor::Key32 id) const {
  return Quarry::Database::GetColumnByID(mDatabase->GetTable(), id);
}

// The last known setting serves as the default, so the result stays usable when the database has
// none stored.
Local::FilterSetting Local::GetFilter() const { return FilterSetter::Get(*mDatabase, Vantor::Key32(), mFilter); }

void Local::OnFilter(Table::Results& results) {
  // Read again at each run, since another instance of the extension may have changed the setting
  // on the database after this one was made.
  mFilter = GetFilter();
  const Vantor::Key32 key = mFilter.Get<0>();
  const bool duplicates = mFilter.Get<1>() != 0;
  Table& table = const_cast<Table&>(results.GetTable());
  const Column* column = key == kNoColumn ? nullptr : Quarry::Database::GetColumnByID(table, key);
  const Column* fileType = Quarry::Database::GetColumnByID(table, kFileType);
  const Column* name = Quarry::Database::GetColumnByID(table, kName);
  // Leaves before touching the rows: filtering without a needed column would drop or keep rows on
  // no basis.
  if (!fileType || (key != kNoColumn && !column) || (duplicates && !name)) return;
  const Vantor::Array<std::uint32_t> supported = SupportedTypeKeys(*fileType);
  Vantor::Array<unsigned int>& rows = results.GetIndices();
  // Taken from all input rows before any is dropped, so names[i] belongs to rows[i]. A row can
  // therefore count as a duplicate of one whose file type is filtered out.
  const Vantor::Array<Vantor::CString> names =
      duplicates ? NamesOf(table, rows, *name) : Vantor::Array<Vantor::CString>();
  Vantor::Array<unsigned int> kept;
  // The cap limits the first allocation, not the result: 5000 input rows reserve 1024 places, and
  // the list grows beyond that if more are kept.
  kept.Reserve(std::min(rows.GetSize(), kReservedRows));
  for (unsigned int i = 0; i < rows.GetSize(); ++i) {
    const Record row(table, rows[i]);
    // The duplicate test comes last because it scans every name, while the tests before it read a
    // single cell. With rows {3, 5, 8} named Kick, Snare, Kick, all of a supported type and no
    // column set, the counts are 2, 1, 2 and rows 3 and 8 stay.
    if (!Contains(supported, Quarry::GetCell32(row, *fileType))) continue;
    if (column && !IsEmptyCell(row, *column)) continue;
    if (duplicates && CountOf(names, names[i]) < 2) continue;
    kept.Append(rows[i]);
  }
  // Replaced only after the loop, which still reads rows by index in step with names.
  rows = std::move(kept);
}

void Local::OnCreateView(Quarry::DatabaseView& view, Vantor::Key32) {
  if (!mDatabase->IsA<Quarry::Local::Database>()) return;
  ViewManager& manager = *new (Vantor::Heap{}) ViewManager(*this, view);
  // Switched on before SetParent, because parenting can itself attach the manager to a window and
  // OnAttachWindow decides there about the prompt.
  manager.EnableOnAttachDetachWindow(true);
  manager.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  manager.SetParent(view.GetClientArea(Quarry::DatabaseView::kHeaderArea));
  const Vantor::Reference<Local> self(this);
  Quarry::DatabaseView* target = &view;
  // The delegate holds a counted reference to this extension, which a refresh may have replaced by
  // the time the menu opens. The view is held as a bare pointer, since the delegate is set on that
  // same view.
  GLX::SetDelegate<Quarry::PopulateMenuMsg>(view, [self, target](GLX::Object&, Quarry::PopulateMenuMsg& msg) {
    return self->PopulateMenu(msg.GetMenu(), *target);
  });
}

bool Local::PopulateMenu(GLX::Menu& menu, Quarry::DatabaseView& view) {
  // Held by the entries: a refresh before the choice makes the database's extensions again.
  const Vantor::Reference<Local> self(this);
  const bool selected = !view.GetSelection().Empty();
  if (selected) {
    GLX::SetEventHandlerVoid(menu.AddItem(L"Show Location", GLX::Text::Clip(0)), GLX::MsgID::kMouseDown,
                             [self, &view] { self->ShowLocation(view); });
    // The modifier is read while the menu is being filled, so Shift must be down as it opens;
    // pressing it later does not add the entry.
    if (Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift)
      GLX::SetEventHandlerVoid(menu.AddItem(L"Delete", GLX::Text::Clip(0)), GLX::MsgID::kMouseDown,
                               [self, &view] { self->DeleteSelection(view); });
    menu.AddSeparator();
  }
  GLX::SetEventHandlerVoid(menu.AddItem(kAddFolder, GLX::Text::Clip(0)), GLX::MsgID::kMouseDown,
                           [self, &view] { self->AddFolder(view); });
  GLX::SetEventHandlerVoid(menu.AddItem(L"Manage Folders", GLX::Text::Clip(0)), GLX::MsgID::kMouseDown,
                           [self, &view] { self->ManagePaths(view); });
  menu.AddSeparator();
  // Brings this instance up to date first, so the marks show the database's setting even if a
  // newer extension made the change.
  mFilter = GetFilter();
  GLX::Menu& filter = menu.AddSubMenu(L"Filter", GLX::Text::Clip(0));
  const Vantor::Key32 current = mFilter.Get<0>();
  const std::uint32_t duplicates = mFilter.Get<1>();
  // Each entry changes one half of the setting and carries the other along. With "No Type" and
  // duplicates on, choosing "No Tags" keeps duplicates on; "Show All" likewise clears only the
  // column. The filter menu is captured by reference because this lambda runs only during this
  // call, whereas the handlers capture by value.
  const auto option = [self, &filter, current, duplicates](Vantor::WStringView text, Vantor::Key32 column) {
    GLX::SetEventHandlerVoid(GLX::AddMenuOption(filter, text, current == column), GLX::MsgID::kMouseDown,
                             [self, column, duplicates] { self->SetFilter(column, duplicates); });
  };
  option(L"Show All", kNoColumn);
  filter.AddSeparator();
  option(L"No Product", kCompany);
  option(L"No Type", kType);
  option(L"No Category", kCategory);
  option(L"No SubCategory", kSubCategory);
  option(L"No Tags", kTags);
  // Needs the feature, a database class other than the folder files and the Plexa build, all
  // three. Otherwise the duplicates flag cannot be switched from this menu, though a stored one
  // still applies.
  if (CheckFeature(kUploadFeature) && mDatabase->GetClassKey() != kFolderFilesClass && kIsPlexa) {
    filter.AddSeparator();
    GLX::SetEventHandlerVoid(GLX::AddMenuOption(filter, L"Duplicates", duplicates != 0), GLX::MsgID::kMouseDown,
                             [self, current, duplicates] { self->SetFilter(current, duplicates ? 0u : 1u); });
    menu.AddSeparator();
    menu.AddSubMenu(L"Upload to...", GLX::Text::Clip(0));
  }
  return true;
}

void Local::SetFilter(Vantor::Key32 column, std::uint32_t duplicates) {
  mFilter = FilterSetting(column, duplicates);
  // Stored on the database before the refresh: the extensions made during it read the setting in
  // their constructor and would otherwise start with the old filter.
  FilterSetter::Set(*mDatabase, Vantor::Key32(), mFilter);
  mDatabase->Refresh();
}

void Local::AddFolder(Quarry::DatabaseView& view, GLX::FilePanel& panel) {
  // Guards the cast below, as only a local database has a folder list to add to.
  if (!view.GetDatabase().IsA<Quarry::Local::Database>()) return;
  const Vantor::WString folder =
      GLX::ShowFolderDialog(kAddFolder, Vantor::System::GetPath(Vantor::System::kFolderDesktop).GetView(), panel);
  // An empty path means that no folder was chosen, and the list stays as it is.
  if (folder.Empty()) return;
  Quarry::Local::AddPath(static_cast<Quarry::Local::Database&>(view.GetDatabase()), folder.GetView());
}

void Local::ManagePaths(Quarry::DatabaseView& view) {
  MainView* main = FindMainView(view);
  if (!main) return;
  ORV::PrefsDialog& prefs = main->GetPrefsDialog();
  // The selector holds its pages as items: only the page it shows is a child.
  const GLX::Selector& pages = prefs.GetTabs().GetPages();
  for (unsigned int index = 0; index < pages.GetItemCount(); ++index) {
    GLX::Object& page = pages.GetItem(index);
    // Stops at the first folder page. Without one the loop ends and the preferences are not
    // opened.
    if (!page.IsA<FolderDialog>()) continue;
    // The page is selected before the dialog is shown, and then switched to the repository list of
    // this database's class.
    prefs.SetIndex(index);
    prefs.Show();
    static_cast<FolderDialog&>(page).ShowPaths(FolderDialog::PathType(kRepositoryPaths), mDatabase->GetClassKey());
    return;
  }
}

void Local::ShowLocation(Quarry::DatabaseView& view) {
  const Vantor::Array<Record> records = SelectedRecords(view);
  MainView* main = FindMainView(view);
  if (records.Empty() || !main) return;
  FileBrowser& browser = main->GetFileBrowser();
  main->ShowSidePane(browser);
  // Only the first record in selection order is opened, however many are selected.
  browser.Open(GetItemPath(records[0]).GetView(), false);
}

void Local::DeleteSelection(Quarry::DatabaseView& view) {
  // The records go with the rescan the deletion starts, not here.
  for (const Record& record : SelectedRecords(view)) Vantor::System::Delete(GetItemPath(record).GetView());
}

Vantor::WString Local::GetItemPath(const Record& record) const {
  const Vantor::Reference<Vantor::Data::Dynamic> fields = Quarry::RecordToMetaData(record);
  // Record texts are UTF-8, so a name beyond Latin-1 finds its file again.
  Vantor::CString path = TextField(*fields, kPath);
  // Nothing is put between Path and Name, so Path must end in a separator: "C:/Kits/", "Kick" and
  // "wav" give "C:/Kits/Kick.wav". The parts are joined as UTF-8 bytes and decoded once at the
  // end.
  path.Append(TextField(*fields, kName).GetView());
  path.Append('.');
  path.Append(GetFileType(*mDatabase, record, ColumnOf(kFileType)).GetView());
  Vantor::WString wide;
  Vantor::DecodeUTF8(path.GetView(), wide);
  return wide;
}

// The view manager.

Local::ViewManager::ViewManager(Local& local, Quarry::DatabaseView& view)
    : Nimbus::ViewManager(local, view), mLocal(&local) {}

Vantor::WString Local::ViewManager::GetItemPath(const Record& record, bool) const {
  return mLocal->GetItemPath(record);
}

void Local::ViewManager::OnAttachWindow() {
  Nimbus::ViewManager::OnAttachWindow();
  Quarry::DatabaseView* view = GetView();
  if (!view) return;
  // Done before any of the early returns, so a prompt from an earlier attach disappears once the
  // database has folders, and a repeated attach does not leave an old one in place.
  GLX::DiscardOverlay(*view, kPromptOverlay);
  if (!FindMainView(*view)) return;
  Quarry::Database& database = mLocal->GetDatabase();
  if (!database.IsA<Quarry::Local::Database>()) return;
  if (!static_cast<Quarry::Local::Database&>(database).GetPaths().Empty()) return;
  bool mine = false;
  // A refresh makes the extensions again, but the manager of an older one may still sit in the
  // view. Only the manager whose Local is among the database's current extensions shows the
  // prompt.
  for (const Vantor::Reference<Quarry::Extension>& extension : database.GetExtensions())
    mine = mine || extension.Get() == mLocal.Get();
  if (!mine) return;
  const GLX::Style& overlayStyle = ChildStyle(StyleOrNull(StyleID::kBrowser), Vantor::Key32("Overlay"));
  GLX::Object& overlay = GLX::AquireOverlay(*view, kPromptOverlay, false, true);
  overlay.SetStyle(overlayStyle);
  GLX::Button& button = *new (Vantor::Heap{}) GLX::Button();
  button.SetStyle(ChildStyle(overlayStyle, Vantor::Key32("Folder")));
  GLX::SetText(button, Vantor::WString(kDropFolders), Vantor::Key32());
  GLX::SetTextClip(button, GLX::Text::Clip(0), Vantor::Key32());
  button.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationCenter, GLX::kOrientationCenter);
  const Vantor::Reference<Local> local(mLocal);
  // Holds the Local by reference count so that it survives a refresh before the click; the view is
  // a bare pointer, as the button sits in that view's own overlay.
  GLX::SetEventHandlerVoid(button, GLX::MsgID::kMouseDown, [local, view] { local->AddFolder(*view); });
  // Parented last, when its style, text and handler are complete.
  button.SetParent(overlay);
}

// Helpers of the client.

Vantor::Reference<GLX::Detail::Image> CreateImage(Vantor::WStringView path, unsigned int option) {
  const Vantor::Array<unsigned char> bytes = Vantor::File::Open(path);
  Vantor::System::Canvas* bitmap = GLX::Detail::OpenBitmap(bytes.GetView(), option, true);
  // A failed decode can come back as nullptr or as the null canvas. Both become an empty Image, so
  // callers get an object in either case.
  if (!bitmap || bitmap == Vantor::Detail::NullInstance<Vantor::System::Canvas>::instance)
    return Vantor::Reference<GLX::Detail::Image>(new (Vantor::Heap{}) GLX::Detail::Image());
  return Vantor::Reference<GLX::Detail::Image>(new (Vantor::Heap{}) GLX::Detail::Image(*bitmap));
}

Quarry::Database* GetCurrentDatabase(GLX::Window& window) {
  GLX::Object& content = window.GetContent();
  // Checks the type before the cast, because a window may hold content other than a main view.
  if (!content.IsA<MainView>()) return nullptr;
  return &static_cast<MainView&>(content).GetDatabaseView().GetDatabaseView().GetDatabase();
}

void ShowMetaDataEditor(GLX::Window& window, const Quarry::Database& database,
                        Vantor::ArrayViewOfType<const Vantor::Key32> fields, const Vantor::Data::Dynamic& record,
                        const Vantor::FnOfType<void(const Vantor::Data::Dynamic& record)>& onChange) {
  // Styles are looked up level by level. A name missing on the way yields the null style, so the
  // editor still opens, only without its styling.
  const GLX::Style& content = ChildStyle(StyleOrNull(StyleID::kNimbus), Vantor::Key32("Content"));
  Quarry::ShowMetaDataEditor(window.GetForeground(), ChildStyle(content, Vantor::Key32("Editor")), database, fields,
                             record, onChange);
}

}  // namespace Plexa::Nimbus
