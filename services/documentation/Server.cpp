/*
 * Registers the documentation namespace with a session, picks the database to browse and builds
 * the console panel over it. CreateConsole starts the server, takes the program's documentation
 * and wraps it in a view; OnCreateView then gives such a view its list items, info panel, menu and
 * selection handling. The database is the session's served one, or one in memory if a source has
 * been set. Objects at namespace scope register the panel, its style sheet and the server during
 * static initialisation, so linking the unit is enough to have them.
 */
#include "framework/core/StaticItem.h"
#include "framework/core/UTF8.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/ide/Console.h"
#include "framework/ide/ConsolePanel.h"
#include "framework/ide/client/Client.h"
#include "services/documentation/Documentation.h"
#include "services/documentation/InfoPanel.h"
#include "services/documentation/MemoryDocumentation.h"
#include "services/nimbus/Entry.h"
#include "services/quarry/Cloud.h"
#include "services/quarry/DatabaseView.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Query.h"
#include "shell/ProductSheet.h"

#include <cstring>

namespace Creator {

namespace {

using Table = ORV::Database::Table;
using Column = ORV::Database::Column;
using Row = ORV::Database::Table::RecordType;
using ItemFactory = Vantor::FnOfType<Vantor::GLX::Object&(unsigned int index)>;

constexpr Vantor::CStringView kSpaceName{"documentation", 13};
constexpr Vantor::Key32 kSpace{"documentation"};
constexpr Vantor::Key32 kExtension{"Documentation"};
constexpr Vantor::Key32 kClass{"VantorVM"};
constexpr Vantor::Key32 kSymbol{"Symbol"};
constexpr Vantor::Key32 kType{"Type"};
constexpr Vantor::Key32 kTypeText{"type"};
constexpr Vantor::Key32 kPanelStyle{"Panel"};
constexpr Vantor::Key32 kResultsStyle{"Results"};
constexpr Vantor::Key32 kListStyle{"List"};
constexpr Vantor::Key32 kItemStyle{"Item"};
constexpr Vantor::Key32 kTabIconStyle{"Documentation"};
/// The script namespaces the console's panel lists.
constexpr Vantor::Key32 kConsoleNamespaces[] = {Vantor::Key32("Core"), Vantor::Key32("System"), Vantor::Key32("File"),
                                                Vantor::Key32("Data"), Vantor::Key32("GLX")};

// Gives style lookups something to fall back on: a chain of QueryChildByID calls can go on when
// one level is missing, with no test in between.
Vantor::GLX::Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance; }

// T has to be spelled out at the call, since the parameter is a plain Object. It forms the address
// under which the object is stored, so whoever looks the object up has to ask for the same type.
template <class T>
void StoreOn(Vantor::Data::Dynamic& bag, Vantor::Object& object) {
  Vantor::Reference<Vantor::Object> held(&object);
  bag.OnStoreObject(Vantor::Address::Of<T>(Vantor::Key32()), held);
}

/// The results item of list position index: the full name, and the kind under "type".
/// The columns are looked up in the results' table: a synchronisation swaps
/// in a table of new columns before the view lays out again.
Vantor::GLX::Object& CreateItem(const Documentation& extension, Quarry::DatabaseView& view, Vantor::GLX::Style& style,
                                unsigned int index) {
  auto& item = *new (Vantor::Heap{}) Vantor::GLX::Object();
  item.SetStyle(style);
  const ORV::Database::Table::Results* results = view.GetQuery().GetResults();
  // The list may ask for a position the current results no longer have; it then gets an item with
  // a style and no text, as it does when a column is missing.
  if (!results || index >= results->GetIndices().GetSize()) return item;
  Table& table = const_cast<Table&>(results->GetTable());
  const Column* symbol = Quarry::Database::GetColumnByID(table, kSymbol);
  const Column* type = Quarry::Database::GetColumnByID(table, kType);
  if (!symbol || !type) return item;
  // index counts list positions, and GetIndices maps them to table rows: with indices {4, 9},
  // index 1 reads row 9.
  const Row row(table, results->GetIndices()[index]);
  std::uint64_t key = 0;
  // Copies the eight bytes, since a field inside a packed row need not be aligned for a 64-bit
  // read.
  std::memcpy(&key, row.GetField(*symbol), sizeof key);
  Vantor::GLX::SetText(item, extension.GetFullSymbol(key), Vantor::Key32());
  Vantor::WString kind;
  Vantor::DecodeUTF8(Quarry::GetEnum(row, *type), kind);
  Vantor::GLX::SetText(item, std::move(kind), kTypeText);
  return item;
}

}  // namespace

Vantor::Reference<Quarry::Session> StartDocumentationServer(Vantor::ArrayViewOfType<const Vantor::Key32> namespaces) {
  Vantor::Reference<Quarry::Session> session(&Quarry::Session::Aquire(false));
  // The namespace's presence marks a session that is already set up. Later calls skip the
  // registration, so the list of namespaces from the first call stays in force for that session.
  if (!session->GetNamespaces().SearchValue(kSpace, nullptr)) {
    Quarry::Cloud::RegisterNamespace(*session, kSpaceName);
    // The extension takes its namespaces as raw bytes, four per key in the machine's order and
    // without a count: the console's five keys make 20 bytes.
    Vantor::Array<unsigned char> bytes;
    for (const Vantor::Key32 key : namespaces) {
      const std::uint32_t value = key.GetValue();
      bytes.Append(Vantor::ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(&value), 4));
    }
    session->RegisterExtension(kExtension, &Documentation::Create, bytes.GetView());
  }
  return session;
}

Quarry::Database& GetDocumentationDatabase(Quarry::Session& session) { return session.Retrieve(kSpace, kClass); }

namespace {
// Null means that the served database is used.
DocumentationSource gSource = nullptr;
}  // namespace

// Takes effect at the next GetProgramDocumentation call. A session that already holds a database
// in memory keeps it, so a second source does not refill it; null leads back to the served
// database.
void SetDocumentationSource(DocumentationSource source) noexcept { gSource = source; }

Quarry::Database& GetProgramDocumentation(Quarry::Session& session) {
  if (!gSource) return GetDocumentationDatabase(session);
  // Kept by the session, so that every panel of its life shares one documentation.
  const Vantor::Address address = Vantor::Address::Of<MemoryDocumentation>(Vantor::Key32());
  Vantor::Object* found = nullptr;
  // Leaves found null if the session holds no such object yet; the database is then built and
  // stored below.
  session.OnQueryObject(address, found);
  if (found) return static_cast<MemoryDocumentation&>(*found);
  Vantor::Reference<MemoryDocumentation> database = MemoryDocumentation::Create();
  // The source has to fill the table first, because ListNamespaces works from the records present
  // when it is called.
  gSource(*database);
  database->ListNamespaces();
  // The session's reference keeps the database alive after the local ones end, which is what lets
  // the function return a plain reference.
  Vantor::Reference<Vantor::Object> held(database.Get());
  session.OnStoreObject(address, held);
  return *database;
}

// Equips a view of this extension's database. The list factory depends on the table's columns,
// while the info panel, menu and item events are set up in either case.
void Documentation::OnCreateView(Quarry::DatabaseView& view, Vantor::Key32) {
  const Table& table = mDatabase->GetTable();
  // Without both columns no item could be filled, so no factory is stored on the view.
  if (Quarry::Database::GetColumnByID(table, kSymbol) && Quarry::Database::GetColumnByID(table, kType)) {
    Vantor::GLX::Style& style = view.GetBaseStyle()
                                    .QueryChildByID(kResultsStyle, NullStyle())
                                    .QueryChildByID(kListStyle, NullStyle())
                                    .QueryChildByID(kItemStyle, NullStyle());
    Vantor::Reference<Documentation> extension(this);
    Vantor::Reference<Vantor::GLX::Style> kept(&style);
    // The view stores the factory, so the factory points back to it without a count; a counted
    // reference would form a cycle and keep both alive. Extension and style are held by count,
    // since the factory uses them whenever an item is made.
    Quarry::DatabaseView* owner = &view;
    auto& box = *new (Vantor::Heap{}) Vantor::ObjectOf<ItemFactory>(
        ItemFactory([extension, owner, kept](unsigned int index) -> Vantor::GLX::Object& {
          // Asks for the current extension per item, so an item made after a change does not rest
          // on the one captured here.
          return CreateItem(extension->GetCurrent(), *owner, *kept, index);
        }));
    StoreOn<Vantor::ObjectOf<ItemFactory>>(view, box);
  }
  Vantor::GLX::Object& infoBar = view.GetClientArea(Quarry::DatabaseView::kInfoBar);
  Vantor::GLX::SetFlag(infoBar, Vantor::GLX::kResizeY, true);
  // A new panel per layout: the view empties its areas at every layout.
  Vantor::Reference<InfoPanel> info(new (Vantor::Heap{}) InfoPanel(*this, view));
  info->SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationFit, Vantor::GLX::kOrientationFit);
  info->SetParent(infoBar);
  Vantor::Reference<Documentation> self(this);
  // Runs each time the menu is filled, so the check mark shows the filter flag as it is then. The
  // handlers hold the extension by reference, which keeps it alive for as long as they exist.
  Vantor::GLX::SetDelegate<Quarry::PopulateMenuMsg>(view, [self](Vantor::GLX::Object&, Quarry::PopulateMenuMsg& msg) {
    Vantor::GLX::Menu& menu = msg.GetMenu();
    Documentation* extension = self.Get();
    Vantor::GLX::Object& noGroup = Vantor::GLX::AddMenuOption(menu, Vantor::WStringView(L"Filter no group", 15),
                                                              (extension->GetFilterFlags() & kNoGroupFlag) != 0);
    Vantor::GLX::SetEventHandlerVoid(noGroup, Vantor::GLX::MsgID::kMouseDown, [self] { self->ToggleNoGroup(); });
    menu.AddSeparator();
    Vantor::GLX::SetEventHandlerVoid(menu.AddItem(Vantor::WStringView(L"Export Tags", 11), Vantor::GLX::Text::Clip(0)),
                                     Vantor::GLX::MsgID::kMouseDown, [self] { self->ExportTags(); });
    Vantor::GLX::SetEventHandlerVoid(menu.AddItem(Vantor::WStringView(L"Import Tags", 11), Vantor::GLX::Text::Clip(0)),
                                     Vantor::GLX::MsgID::kMouseDown, [self] { self->ImportTags(); });
    return true;
  });
  // A selection change shows at the panel's next update. Every item event is taken, so the view never
  // opens its record editor.
  Vantor::GLX::SetDelegate<Quarry::DatabaseView::ItemEvent>(
      view, [info](Vantor::GLX::Object&, Quarry::DatabaseView::ItemEvent& event) {
        // Relies on the order of the event types: those up to and including kItemDeselected count
        // as changes of the selection.
        if (event.GetType() <= Quarry::DatabaseView::kItemDeselected) info->MarkSelectionChanged();
        return true;
      });
}

Vantor::Reference<Vantor::GLX::Object> Documentation::CreateConsole(Vantor::Data::Dynamic&,
                                                                    const Vantor::GLX::StyleSheet&) {
  // Comes first because GetProgramDocumentation may retrieve from the namespace that is registered
  // here. The 5 is the length of kConsoleNamespaces and has to change with it.
  Vantor::Reference<Quarry::Session> session = StartDocumentationServer({kConsoleNamespaces, 5});
  Vantor::Reference<Quarry::DatabaseView> view = Quarry::DatabaseView::Create(GetProgramDocumentation(*session));
  // The local session reference ends with this function; storing the session on the view keeps it,
  // and a database it holds, for as long as the panel lives.
  StoreOn<Quarry::Session>(*view, *session);
  Vantor::Reference<Vantor::GLX::StyleSheet> sheet = Vantor::GLX::Detail::RetrieveStyleSheet(
      Vantor::GLX::Core::desktop->GetResourcePool(), Vantor::WStringView(L"documentation-styles.txt", 24), 1.0f,
      *Vantor::Detail::NullInstance<Vantor::IDE::Client>::instance);
  // The panel style set below is a child of this sheet, so the sheet is kept with the view.
  StoreOn<Vantor::GLX::StyleSheet>(*view, *sheet);
  view->SetStyle(sheet->QueryChildByID(kPanelStyle, NullStyle()));
  Vantor::Reference<Vantor::GLX::StyleSheet> ide = Vantor::IDE::Detail::AquireStylesheet();
  // Stored under the address of Style, apart from the sheet above, so that the two do not replace
  // each other.
  StoreOn<Vantor::GLX::Style>(*view, ide->QueryChildByID(kTabIconStyle, NullStyle()));
  return Vantor::Reference<Vantor::GLX::Object>(view.Get());
}

const Vantor::IDE::Detail::ConsolePanelCtr kDocumentationPanelCtr(Vantor::WStringView(L"Documentation", 13),
                                                                  &Documentation::CreateConsole, 0);

namespace {
/// Listed in the Builder from the start, though the panel reads it with the IDE's own sheets, unwatched.
const ORV::ProductSheet gPanelSheet(Vantor::WStringView(L"documentation-styles.txt", 24));
/// The online-content client starts this unit's server from now on.
const bool gServerInstalled = (Plexa::Nimbus::SetDocumentationServer(&StartDocumentationServer), true);
}  // namespace

}  // namespace Creator

// Linked into every program that links the unit, so that the panel and the server are registered.
extern "C" {
// The declaration comes first because a const at namespace scope has internal linkage in C++;
// without it, other units could not refer to the symbol.
extern const unsigned char kerf_documentation_panel;
const unsigned char kerf_documentation_panel = 1;
}
