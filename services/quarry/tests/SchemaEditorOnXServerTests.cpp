/*
 * Opens the schema editor from a database view on a real X server and follows a schema through
 * export, import and Apply. The window edits a working copy: Import replaces it, Export writes it
 * out, and Apply alone hands it to the database. SetUp points the data folders at a temporary
 * folder and puts a scripted zenity in place, so each test sets the dialog answers with Script
 * before it presses a button. Results are compared as XML text, and windows are found both through
 * the view's properties and by title on the server. Most tests use a database that only records
 * schemas; the last runs a local database over a real schema.xml.
 */
#include "services/quarry/tests/DatabaseViewTesting.h"

#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/core/file/XML.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/tests/linux/GuiWindowFixture.h"
#include "framework/ide/PropertyEditor.h"
#include "framework/system/Services.h"
#include "framework/system/tests/ScriptedProgram.h"
#include "framework/testing/RunTool.h"
#include "services/quarry/Constants.h"
#include "services/quarry/LocalDatabase.h"
#include "services/quarry/LocalDatabaseImpl.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The schema editor's window on a virtual X server of the test's own: the
// windows counted with xdotool, the file dialogs answered by a stand-in
// zenity, "Apply" on a database that records the schemas it is handed and
// on a real local database.

namespace Quarry {
namespace {

namespace GLX = Vantor::GLX;
namespace fs = std::filesystem;
using Vantor::Data::Detail::Setter;
using PropertyEditor = Vantor::IDE::Detail::PropertyEditor;

/// The document of schema as the XML format writes it.
std::string XmlOf(Vantor::Data::Dynamic& schema) {
  Vantor::Array<unsigned char> bytes;
  Vantor::File::kXML.OnPack(schema, bytes);
  return std::string(bytes.begin(), bytes.end());
}

std::string ReadText(const fs::path& path) {
  // Stream buffer iterators skip no whitespace, so the text compares byte for byte. A file that
  // can't be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A database of the view tests' columns that grants the levels whose bits
/// are set and keeps, as text, each schema its back end is handed.
class SchemaDatabase final : public Database {
 public:
  SchemaDatabase() : Database(Vantor::Key32("local"), Vantor::Key32(9u)) {
    Initalise(*Testing::ReadSchema(Testing::kViewSchema), 1);
  }
  // The shift binds tighter than the mask. With levels 7 the bits 0, 1 and 2 are set and those
  // levels granted; with 3, level 2 is refused.
  bool CheckAccess(AccessLevel level) const override { return levels >> static_cast<unsigned int>(level) & 1; }
  void OnSetSchema(const Vantor::Data::Dynamic& schema) override {
    // XmlOf takes a non-const reference, so the const schema is copied before it is written as
    // text.
    Vantor::Data::Dynamic copy(schema);
    handed.push_back(XmlOf(copy));
  }
  Vantor::Reference<Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    // Reports failure at once and returns an empty request, since there is no content behind these
    // rows.
    failed();
    return Vantor::Reference<Request>();
  }

  unsigned int levels = 7;
  std::vector<std::string> handed;
};

class SchemaEditorTest : public GLX::Testing::GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    // When the base class skips or fails, nothing below is set up. TearDown still runs then, which
    // is why it tests mView and mRoot before using them.
    if (IsSkipped() || HasFatalFailure()) return;
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kerf-quarry-schema-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
    for (const char* name : {"user", "shared", "documents"}) fs::create_directories(mRoot / name);
    // The folder variables are set before any test makes a session or a view. setenv copies its
    // value, so the temporary path may go at the end of the statement.
    setenv("KERF_FOLDER_USER_DATA", (mRoot / "user/").c_str(), 1);
    setenv("KERF_FOLDER_SHARED_DATA", (mRoot / "shared/").c_str(), 1);
    setenv("KERF_FOLDER_DOCUMENTS", (mRoot / "documents/").c_str(), 1);
    mZenity = std::make_unique<Vantor::System::Testing::ScriptedProgram>(mRoot.string(), "zenity");
    // Starts with no answers; a test that expects a dialog scripts its own.
    mZenity->Script({});
    // The IDE's sheet is an embedded resource of the pool.
    const Vantor::File::FileSystem::Lock lock(mPool->GetFileSystem());
    Vantor::File::CreateResourceLocator()->Attach(lock, true);
  }
  void TearDown() override {
    if (mView.Get()) {
      // The window lets go of the view before the last reference held here does.
      mWindow->SetContent(*Vantor::Detail::NullInstance<GLX::Object>::instance);
      mView = nullptr;
      // The schema window's own objects go at the next tick.
      RunFor(20);
    }
    // Released after the view that shows it and before the session it may have come from.
    mDatabase = nullptr;
    mSession = nullptr;
    mZenity.reset();
    for (const char* name : {"KERF_FOLDER_USER_DATA", "KERF_FOLDER_SHARED_DATA", "KERF_FOLDER_DOCUMENTS"})
      unsetenv(name);
    // Empty when SetUp returned before the folder was made, and then there is nothing to delete.
    if (!mRoot.empty()) fs::remove_all(mRoot);
    GuiWindowTest::TearDown();
  }

  DatabaseViewImpl& ShowView(Database& database) {
    // Takes a reference first, so a database just created with new has an owner before the view is
    // made over it.
    mDatabase = &database;
    mView = DatabaseView::Create(database).Get();
    Show(*mView);
    return Impl();
  }
  DatabaseViewImpl& Impl() { return static_cast<DatabaseViewImpl&>(*mView); }

  /// The schema window kept in the view, or null.
  GLX::Window* SchemaWindow() { return Setter<GLX::Window>::Get(Impl(), Vantor::Key32()); }
  Vantor::System::Window* PlatformWindow() { return Setter<Vantor::System::Window>::Get(Impl(), Vantor::Key32()); }
  GLX::Object& Content() { return SchemaWindow()->GetContent(); }
  PropertyEditor* Editor() {
    // Looks only at the content's direct children and needs an open schema window, since Content
    // dereferences it.
    for (GLX::Core::Object* at = Content().GetFirst(); at; at = at->GetNext())
      if (at->IsA<PropertyEditor>()) return static_cast<PropertyEditor*>(at);
    return nullptr;
  }
  /// The working copy, as the property editor edits it.
  std::string Copy() { return XmlOf(Editor()->GetData()); }
  GLX::Object* ButtonOf(const wchar_t* text, GLX::Core::Object* under = nullptr) {
    // Without a starting object the search covers the whole content of the schema window.
    if (!under) under = &Content();
    for (GLX::Core::Object* at = under->GetFirst(); at; at = at->GetNext()) {
      if (at->IsA<GLX::Button>() &&
          GLX::GetText(static_cast<GLX::Object&>(*at), Vantor::Key32()) == Vantor::WString(text))
        return static_cast<GLX::Object*>(at);
      // Descends into a child before going on to its sibling, so the first match in depth-first
      // order wins.
      if (GLX::Object* found = ButtonOf(text, at)) return found;
    }
    return nullptr;
  }
  void Press(const wchar_t* text) {
    GLX::Object* button = ButtonOf(text);
    // Ends only this helper when the button is missing. The failure is recorded and the calling
    // test goes on.
    ASSERT_NE(button, nullptr) << "no button";
    // A mouse-down alone triggers the button; no release is sent.
    GLX::Event press(GLX::MsgID::kMouseDown);
    button->Emit(press);
  }
  /// The X windows that carry the schema window's title.
  int SchemaWindows() {
    // Brings the server up to date first, since xdotool is a client of its own and sees only what
    // has reached the server.
    SyncServer();
    // xdotool prints one window id per line, so the newlines give the count and no match gives 0.
    // The anchors keep out windows that merely contain the title.
    const std::string found = Vantor::Testing::CommandOutput("xdotool search --name '^Edit Schema$' 2>/dev/null");
    return static_cast<int>(std::count(found.begin(), found.end(), '\n'));
  }
  bool Closed() {
    // Waits for all three signs together, because the view's properties and the server's window
    // need not go at the same moment.
    return RunUntil([&] { return SchemaWindow() == nullptr && PlatformWindow() == nullptr && SchemaWindows() == 0; });
  }

  fs::path mRoot;
  std::unique_ptr<Vantor::System::Testing::ScriptedProgram> mZenity;
  Vantor::Reference<Session> mSession;
  Vantor::Reference<Database, false> mDatabase;
  Vantor::Reference<DatabaseView, false> mView;
};

TEST_F(SchemaEditorTest, ASecondEditSchemaReplacesTheWindowAndItsCloseRemovesBoth) {
  auto* database = new (Vantor::Heap{}) SchemaDatabase();
  DatabaseViewImpl& view = ShowView(*database);
  DatabaseViewImpl::EditSchema(view);
  ASSERT_NE(SchemaWindow(), nullptr);
  ASSERT_NE(PlatformWindow(), nullptr);
  EXPECT_TRUE(RunUntil([&] { return SchemaWindows() == 1; })) << SchemaWindows();
  GLX::Window* first = SchemaWindow();
  DatabaseViewImpl::EditSchema(view);
  EXPECT_NE(SchemaWindow(), first);
  // A fixed wait, not RunUntil: the count was already 1 before the second call, so waiting for 1
  // could succeed before the exchange is done.
  RunFor(100);
  EXPECT_EQ(SchemaWindows(), 1) << "the first window went with its replacement";
  EXPECT_EQ(SchemaWindow()->GetRect().width, 384);
  EXPECT_EQ(SchemaWindow()->GetRect().height, 768);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Copy(), XmlOf(database->GetSchema())) << "the editor shows a copy of the schema";
  // Equal text in a different object: edits in the window can't reach the database's schema
  // directly.
  EXPECT_NE(&Editor()->GetData(), &database->GetSchema());

  // As the window manager's close button does.
  SchemaWindow()->OnRequestClose();
  EXPECT_TRUE(Closed());
  // Closing without Apply hands nothing over.
  EXPECT_TRUE(database->handed.empty());
}

TEST_F(SchemaEditorTest, TheMainMenusEditSchemaOpensTheSchemaWindow) {
  DatabaseViewImpl& view = ShowView(*new (Vantor::Heap{}) SchemaDatabase());
  // Shift counts as held while the menu is filled and is reset before the entry is pressed, so it
  // can't affect what follows.
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierShift);
  Vantor::Reference<GLX::Menu> menu = GLX::Menu::Create();
  DatabaseViewImpl::PopulateMenu(view, *menu, DatabaseViewImpl::kMainMenu);
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
  GLX::Object* entry = nullptr;
  // Goes through the menu's direct children without stopping, so with two entries of this text the
  // later one would be pressed.
  for (GLX::Core::Object* at = menu->GetContent().GetFirst(); at; at = at->GetNext())
    if (GLX::GetText(static_cast<GLX::Object&>(*at), Vantor::Key32()) == Vantor::WString(L"Edit Schema"))
      entry = static_cast<GLX::Object*>(at);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(SchemaWindow(), nullptr);
  GLX::Event press(GLX::MsgID::kMouseDown);
  entry->Emit(press);
  EXPECT_NE(SchemaWindow(), nullptr);
  EXPECT_TRUE(RunUntil([&] { return SchemaWindows() == 1; }));
}

TEST_F(SchemaEditorTest, ExportThenImportGivesTheSameCopyAndOnlyApplyReachesTheDatabase) {
  auto* database = new (Vantor::Heap{}) SchemaDatabase();
  DatabaseViewImpl& view = ShowView(*database);
  DatabaseViewImpl::EditSchema(view);
  ASSERT_NE(Editor(), nullptr);
  const std::string schema = XmlOf(database->GetSchema());
  const std::string file = (mRoot / "exported.xml").string();

  // The scripted answer plays the path a user would pick in the dialog.
  mZenity->Script({file});
  Press(L"Export");
  ASSERT_EQ(mZenity->Runs().size(), 1u);
  EXPECT_TRUE(mZenity->Has(mZenity->Runs()[0], "--title=Export XML")) << mZenity->Log();
  EXPECT_TRUE(mZenity->Has(mZenity->Runs()[0], "--save")) << mZenity->Log();
  EXPECT_EQ(ReadText(file), Copy());
  // xmllint prints nothing with --noout and exits with 0 only for well-formed XML, so the file is
  // also judged by a parser other than the program's own.
  EXPECT_EQ(std::system(("xmllint --noout " + file + " 2>/dev/null").c_str()), 0) << ReadText(file);

  // A copy edited, as the property editor edits it, then the export imported again.
  std::ofstream(mRoot / "other.xml") << R"(<Schema><Structure><UInt8 id="Other"/></Structure></Schema>)";
  // Two answers, used in order: the first Import reads the other schema, the second the exported
  // file.
  mZenity->Script({(mRoot / "other.xml").string(), file});
  Press(L"Import");
  // Shows that the copy really changed, without which the comparison after the second import would
  // prove nothing.
  EXPECT_NE(Copy(), schema);
  Press(L"Import");
  EXPECT_TRUE(mZenity->Has(mZenity->Runs()[1], "--title=Import XML")) << mZenity->Log();
  EXPECT_FALSE(mZenity->Has(mZenity->Runs()[1], "--save")) << mZenity->Log();
  EXPECT_EQ(Copy(), schema) << "the export read back";

  // A malformed file leaves what the XML format reads of it.
  const std::string malformed = R"(<Schema><Structure><UInt8 id="Cut"/><UInt)";
  // The unnamed stream is destroyed at the end of the statement, so the file is written and closed
  // before the dialog names it.
  std::ofstream(mRoot / "malformed.xml") << malformed;
  Vantor::Data::Dynamic expected;
  // The expected result is read from the same text by the same format, so the test asks only that
  // Import keeps what the reader makes of a cut-off file, whatever that is.
  Vantor::File::kXML.OnUnpack(
      {reinterpret_cast<const unsigned char*>(malformed.data()), static_cast<unsigned int>(malformed.size())}, expected,
      Vantor::File::ErrorHandler());
  mZenity->Script({(mRoot / "malformed.xml").string()});
  Press(L"Import");
  EXPECT_EQ(Copy(), XmlOf(expected));

  // A cancelled dialog does nothing.
  const std::string before = Copy();
  mZenity->Script({"exit 1", "exit 1"});
  Press(L"Import");
  Press(L"Export");
  EXPECT_EQ(Copy(), before);
  // Script starts the list of runs anew. Six dialogs have run in this test by now, and only the
  // last two are counted.
  EXPECT_EQ(mZenity->Runs().size(), 2u);
  EXPECT_TRUE(database->handed.empty()) << "nothing reaches the database before Apply";
  EXPECT_EQ(XmlOf(database->GetSchema()), schema);
  ASSERT_NE(SchemaWindow(), nullptr) << "the dialogs leave the window open";

  Press(L"Apply");
  // The copy is by now what was read from the malformed file, so this also shows that the edited
  // copy is handed over, once, and not the opening schema.
  EXPECT_EQ(database->handed, std::vector<std::string>{before}) << "Apply hands the copy over";
  EXPECT_TRUE(Closed());
}

TEST_F(SchemaEditorTest, ApplyWithoutLevelTwoClosesTheWindowAndLeavesTheSchema) {
  auto* database = new (Vantor::Heap{}) SchemaDatabase();
  // Binary 011: levels 0 and 1 are granted, level 2 is not.
  database->levels = 3;
  DatabaseViewImpl& view = ShowView(*database);
  const std::string schema = XmlOf(database->GetSchema());
  DatabaseViewImpl::EditSchema(view);
  std::ofstream(mRoot / "other.xml") << R"(<Schema><Structure><UInt8 id="Other"/></Structure></Schema>)";
  mZenity->Script({(mRoot / "other.xml").string()});
  // Changes the copy first, so an Apply that got through would be visible in both checks below.
  Press(L"Import");
  Press(L"Apply");
  EXPECT_TRUE(database->handed.empty());
  EXPECT_EQ(XmlOf(database->GetSchema()), schema);
  EXPECT_TRUE(Closed());
}

// The folder's path and the Retrieve call both use this key and have to agree, or the database
// would not find the schema.xml written for it.
constexpr std::uint32_t kLocalClass = 0x05060708u;

// The three callbacks a local class has to register. They offer no file types and return false for
// every read and update, so only the schema matters here.
void NoTypes(const Database&, Local::FileTypes&) {}
bool NoRead(const Database&, Vantor::File::FileSystem&, Vantor::WStringView, Vantor::Array<unsigned char>&) {
  return false;
}
bool NoUpdate(const Database&, Vantor::File::FileSystem&, const ORV::Database::Table::RecordType&,
              Vantor::ArrayViewOfType<const unsigned char>) {
  return false;
}

TEST_F(SchemaEditorTest, ApplyOnALocalDatabaseWritesSchemaXmlAndTheRebuildAddsTheNewColumn) {
  // Asks the program's own path function for the folder, so the file lands where the database will
  // look for it.
  const fs::path folder = Testing::Narrow(
      Detail::GetPath(false, false, Vantor::WStringView(L"local", 5), kSchemaDir, Vantor::Key32(kLocalClass)));
  fs::create_directories(folder);
  // The schema has to be in place before Retrieve, which starts the database from it.
  std::ofstream(folder / "schema.xml")
      << R"(<Schema><Properties title="Samples"/><Structure><CString id="Name"/></Structure></Schema>)";
  mSession = &Session::Aquire(false);
  // The class is registered before the database of that class is retrieved.
  Local::RegisterClass(*mSession, &NoTypes, &NoRead, &NoUpdate);
  Database& database = mSession->Retrieve(Vantor::Key32("local"), Vantor::Key32(kLocalClass));
  mDatabase = &database;
  // The columns are looked up only once the first synchronisation is over.
  ASSERT_TRUE(RunUntil([&] { return !database.IsSynchronising(); }));
  ASSERT_NE(Database::GetColumnByID(database.GetTable(), Vantor::Key32("Name")), nullptr);
  // Count must be missing at the start, or finding it after Apply would prove nothing.
  ASSERT_EQ(Database::GetColumnByID(database.GetTable(), Vantor::Key32("Count")), nullptr);
  DatabaseViewImpl& view = ShowView(database);
  DatabaseViewImpl::EditSchema(view);
  const std::string added =
      R"(<Schema><Properties title="Samples"/><Structure><CString id="Name"/><UInt32 id="Count"/></Structure></Schema>)";
  std::ofstream(mRoot / "added.xml") << added;
  mZenity->Script({(mRoot / "added.xml").string()});
  Press(L"Import");
  // Taken before Apply, because the window and its editor are gone afterwards.
  const std::string copy = Copy();
  Press(L"Apply");
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(RunUntil([&] {
    // Both conditions are needed: the database may not have begun to synchronise when this first
    // runs, and only the new column shows that the rebuild took place. The table is not searched
    // while it is being rebuilt.
    return !database.IsSynchronising() && Database::GetColumnByID(database.GetTable(), Vantor::Key32("Count"));
  })) << "the rebuild read the new schema";
  // The file is compared with the copy as the XML format writes it, not with the imported text,
  // whose layout may differ.
  EXPECT_EQ(ReadText(folder / "schema.xml"), copy);
}

}  // namespace
}  // namespace Quarry
