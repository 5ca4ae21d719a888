/*
 * Drives a Builder panel through its message, property and update calls, then checks which file is
 * open, which page shows it and what the panel leaves in its stored state. A test registers files
 * through clients, builds the panel over mState and sets a path; the path is opened by the next
 * update pass, so a property write alone shows nothing yet. File bytes come from an in-memory
 * locator attached to the pool's file system, except in the test about file times, which writes to
 * disk. Releasing the panel makes it store its settings in mState, and a second panel over the
 * same mState shows what was kept.
 */
#include "framework/ide/Builder.h"

#include "framework/core/Decoder.h"
#include "framework/core/Flags.h"
#include "framework/core/Node.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/StyleSheetFixture.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/ide/BuilderPrivate.h"
#include "framework/ide/ConsolePanel.h"
#include "framework/ide/client/Client.h"
#include "framework/ide/client/Global.h"
#include "framework/system/KeyCode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The Builder panel over clients of the test's own: which file a key, the
// menu or the stored state opens, in which page, and what it reads.

namespace Vantor::IDE {
namespace {

using Data::Detail::Setter;
using Bytes = ObjectOf<Array<unsigned char>>;
using TextPage = Builder::Private::TextEditor;
using PropertyPage = Builder::Private::PropertyEditor;

// Bits of the modifiers byte in a key message. They combine with |, so Shift+Ctrl is 1 | 8 = 9.
constexpr std::uint8_t kShift = 1;
constexpr std::uint8_t kSuper = 2;
constexpr std::uint8_t kAlt = 4;
constexpr std::uint8_t kControl = 8;

/// Serves each name it holds from memory and counts every open it is asked for.
class CountingLocator final : public File::FileSystem::Locator {
 public:
  // Reports a name that is not in files as not opened. The counter is mutable because the locator
  // interface makes this call const.
  bool OnOpen(WString& path, File::InStream& stream, std::uint64_t& time) const override {
    // Counted before the lookup, so a failed open counts too. A test that compares the count
    // before and after a key press therefore also notices attempts on missing names.
    ++asked;
    const auto found = files.find(std::wstring(path.GetData(), path.GetSize()));
    if (found == files.end()) return false;
    Array<unsigned char> bytes;
    bytes.Append(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(found->second.data()),
                                                      static_cast<unsigned int>(found->second.size())));
    // The bytes move into a heap object because stream is read after this call returns, when the
    // local array is gone.
    stream = File::ReadMemory(*new (Heap{}) Bytes(std::move(bytes)));
    // The same time for each file and each open, so content served from here does not look changed
    // from one update to the next.
    time = 1;
    return true;
  }

  // Looked up by the whole path as the client registered it. The values are raw bytes, and a test
  // may replace them after AddFile.
  std::map<std::wstring, std::string> files;
  mutable unsigned int asked = 0;
};

/// A registered file's object, answering its error when it has one.
class FileObject final : public Vantor::Object {
 public:
  // Handles the GetError key and passes other keys, or GetError while no error is set, on to the
  // base class.
  Vantor::Object& operator()(Key32 key, Vantor::Object& argument) override {
    // Counts the question even when there is no error to answer with; the Alt+O test relies on
    // this to see that the menu was filled.
    if (key == Key32("GetError")) ++asked;
    if (key == Key32("GetError") && error.Get()) return *error;
    return Vantor::Object::operator()(key, argument);
  }
  // Null means the file has no error. It is read at the time of the question, so a test can set or
  // clear it after registration and the next update sees the change.
  Reference<ErrorRecord, false> error;
  unsigned int asked = 0;
};

class BuilderTest : public GLX::Testing::StyleSheetIdeTest {
 protected:
  // The base class goes first because mPool and mSettings, used right after, come from it.
  void SetUp() override {
    StyleSheetIdeTest::SetUp();
    mGlobal = &Global::Enable(mSettings, *mPool, WStringView());
    mLocator = new (Heap{}) CountingLocator();
    // Attach takes the lock as proof that the file system is held while its locators change;
    // Detach in TearDown does the same.
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    mLocator->Attach(lock, true);
  }
  // Undoes SetUp in reverse: the panel goes before the clients whose files it shows, then the
  // locator is detached, and the base class tears down the pool last.
  void TearDown() override {
    mPanel = nullptr;
    mClients.clear();
    {
      // The inner scope ends the lock before the locator is released and before the base class
      // tears down.
      const File::FileSystem::Lock lock(mPool->GetFileSystem());
      mLocator->Detach(lock);
    }
    mLocator = nullptr;
    StyleSheetIdeTest::TearDown();
  }

  /// A client of group registering files (each served as "<name> bytes").
  Client& AddClient(const wchar_t* group, const std::vector<std::wstring>& files) {
    // The vector holds references to clients and not the clients themselves, so the Client&
    // returned here stays good when later calls make the vector grow.
    mClients.push_back(Client::Create(*mGlobal, WStringView(group)));
    for (const std::wstring& file : files) AddFile(*mClients.back(), file);
    return *mClients.back();
  }
  // Serves the file and registers it. The default bytes are written here, so a test that wants
  // other content must set mLocator->files after this call. Registering one name through two
  // clients simply writes the same bytes twice.
  FileObject& AddFile(Client& client, const std::wstring& file) {
    mLocator->files[file] = Narrow(file) + " bytes";
    const Reference<FileObject> object(new (Heap{}) FileObject());
    mObjects.push_back(object);
    client.AddFile(WStringView(file.data(), static_cast<unsigned int>(file.size())), *object);
    return *object;
  }
  // Cuts each wide character to one char, which is right for the plain ASCII names used here and
  // not for others.
  static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

  // Includes the first update, which already opens a file: the stored path if there is one,
  // otherwise the first file listed. An ASSERT in here leaves this helper and not the calling
  // test.
  void MakePanel() {
    mPanel = Builder::Create(mState, *Vantor::Detail::NullInstance<GLX::StyleSheet>::instance).Get();
    ASSERT_TRUE(mPanel->IsA<Builder>());
    mPanel->OnUpdate();
  }
  /// Opens path through the path property and the update pass.
  void OpenPath(const std::wstring& path) {
    const WString value(WStringView(path.data(), static_cast<unsigned int>(path.size())));
    // The property takes the path by address, and the file is opened in the update that follows.
    // The test that skips the update checks what is stored in between.
    mPanel->OnSetProperty2(Address::Of<WString>(Builder::kPathKey), &value);
    mPanel->OnUpdate();
  }
  // Asks the panel for the open path, Get<0>, and its bytes, Get<1>. In the property view the
  // bytes are text produced from the sheet, not necessarily the bytes that were read.
  Builder::Content Content() {
    Builder::Content content;
    mPanel->OnGetProperty2(Address::Of<Builder::Content>(Builder::kContentKey), &content);
    return content;
  }
  std::wstring OpenFile() {
    const WString path = Content().Get<0>();
    return std::wstring(path.GetData(), path.GetSize());
  }
  /// The type of the page in the panel.
  Key32 PageType() {
    // Children that are not pages are passed over; the first page met from the last child
    // backwards decides.
    for (GLX::Core::Object* child = mPanel->GetLast(); child; child = child->GetPrevious())
      if (child->IsA<Builder::Interface>()) return static_cast<Builder::Interface*>(child)->GetType();
    return Key32(0u);
  }
  // Hands the message straight to the panel, so no focus or window is involved. The result is what
  // OnMessage returns: true when the panel took the key, even if nothing changed.
  bool Press(System::KeyCode key, std::uint8_t modifiers) {
    GLX::Event msg(GLX::MsgID::kKeyDown);
    Setter<System::KeyCode>::Set(msg, GLX::Property::kKeycode, key);
    Setter<Flags<std::uint8_t>>::Set(msg, GLX::Property::kModifiers, Flags<std::uint8_t>(modifiers));
    return mPanel->OnMessage(*mPanel, msg);
  }

  Global* mGlobal = nullptr;
  Reference<CountingLocator, false> mLocator;
  std::vector<Reference<Client>> mClients;
  // Keeps the file objects beyond mClients.clear(), so a FileObject& from AddFile holds until the
  // fixture goes.
  std::vector<Reference<FileObject>> mObjects;
  // Outlives the panels made over it and carries their settings from one to the next. Assign a new
  // Dynamic to start without a stored path.
  Data::Dynamic mState;
  Reference<GLX::Object, false> mPanel;
};

TEST_F(BuilderTest, CommandArrowsCycleThroughTheRegisteredFilesAndWrapAround) {
  AddClient(L"Stylesheets", {L"a.txt", L"b.txt", L"c.txt"});
  MakePanel();
  OpenPath(L"c.txt");
  ASSERT_EQ(OpenFile(), L"c.txt");
  // The list is a, b, c, so one step right of c.txt wraps to a.txt.
  EXPECT_TRUE(Press(System::kKeyRight, kControl));
  EXPECT_EQ(OpenFile(), L"a.txt") << "forwards from the last to the first";
  const Array<unsigned char> bytes = Content().Get<1>();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()), "a.txt bytes");
  OpenPath(L"c.txt");
  EXPECT_TRUE(Press(System::kKeyLeft, kControl));
  EXPECT_EQ(OpenFile(), L"b.txt");
  // From b.txt the two presses go to a.txt and then wrap to c.txt.
  EXPECT_TRUE(Press(System::kKeyLeft, kControl));
  EXPECT_TRUE(Press(System::kKeyLeft, kControl));
  EXPECT_EQ(OpenFile(), L"c.txt") << "backwards from the first to the last";
}

TEST_F(BuilderTest, CyclingOneFileReadsNothingAndAnUnregisteredOpenFileDoesNotCycle) {
  Client& client = AddClient(L"Stylesheets", {L"only.txt"});
  MakePanel();
  OpenPath(L"only.txt");
  ASSERT_EQ(OpenFile(), L"only.txt");
  // Taken after the file is open, so the later comparison covers the key press alone.
  const unsigned int asked = mLocator->asked;
  EXPECT_TRUE(Press(System::kKeyRight, kControl));
  EXPECT_EQ(OpenFile(), L"only.txt");
  EXPECT_EQ(mLocator->asked, asked) << "the open path is not read again";

  // With a second file registered there is somewhere to move to, so staying on gone.txt shows that
  // the path's absence from the list stops the step. The locator does not serve gone.txt either,
  // yet it becomes the open path.
  AddFile(client, L"other.txt");
  OpenPath(L"gone.txt");
  ASSERT_EQ(OpenFile(), L"gone.txt");
  EXPECT_TRUE(Press(System::kKeyRight, kControl));
  EXPECT_EQ(OpenFile(), L"gone.txt") << "an open file nobody registered has no neighbour";
}

TEST_F(BuilderTest, OtherModifiersLeaveTheKeysToOthers) {
  AddClient(L"Stylesheets", {L"a.txt", L"b.txt"});
  MakePanel();
  OpenPath(L"a.txt");
  struct Case {
    const char* keys;
    System::KeyCode key;
    std::uint8_t modifiers;
  };
  // Each key here is one the panel acts on with other modifiers: Left with Ctrl, O with Alt, F2
  // with none. Modifiers must match exactly; testing only the Ctrl bit would let Shift+Ctrl+Left
  // (9) through.
  const Case cases[] = {
      {"Shift+Ctrl+Left", System::kKeyLeft, kShift | kControl},
      {"Super+Left", System::kKeyLeft, kSuper},
      {"Left", System::kKeyLeft, 0},
      {"Alt+Shift+O", System::kKeyO, kAlt | kShift},
      {"Ctrl+F2", System::kKeyF2, kControl},
  };
  for (const Case& entry : cases) {
    EXPECT_FALSE(Press(entry.key, entry.modifiers)) << entry.keys;
    EXPECT_EQ(OpenFile(), L"a.txt") << entry.keys;
    EXPECT_EQ(PageType(), TextPage::kType) << entry.keys;
  }
}

TEST_F(BuilderTest, F2SwitchesTextAndXMLFilesInAnyCaseBetweenTheirViewsAndOthersStayText) {
  AddClient(L"Stylesheets", {L"sheet.XML", L"notes.txt", L"data.cfg"});
  MakePanel();
  // The upper-case extension of sheet.XML checks that the kind of a file is found without regard
  // to case.
  for (const wchar_t* path : {L"sheet.XML", L"notes.txt"}) {
    OpenPath(path);
    ASSERT_EQ(PageType(), TextPage::kType) << Narrow(path);
    EXPECT_TRUE(Press(System::kKeyF2, 0));
    EXPECT_EQ(PageType(), PropertyPage::kType) << Narrow(path);
    EXPECT_EQ(OpenFile(), path);
    EXPECT_TRUE(Press(System::kKeyF2, 0));
    EXPECT_EQ(PageType(), TextPage::kType) << Narrow(path);
  }
  OpenPath(L"data.cfg");
  // The key counts as taken although the page does not change.
  EXPECT_TRUE(Press(System::kKeyF2, 0));
  EXPECT_EQ(PageType(), TextPage::kType) << "a file of another kind has the text page only";
  EXPECT_EQ(OpenFile(), L"data.cfg");
}

TEST_F(BuilderTest, NothingRegisteredShowsTheNullEditorWithNothingOpen) {
  MakePanel();
  // One update opens the path although nothing serves it, which leaves the content empty.
  OpenPath(L"missing.txt");
  EXPECT_EQ(OpenFile(), L"missing.txt") << "opened with empty content";
  EXPECT_TRUE(Content().Get<1>().Empty());
  // With no file registered at all, the second pass gives up the missing path and falls back to
  // the null editor, whose path is empty.
  mPanel->OnUpdate();
  EXPECT_EQ(OpenFile(), L"");
  EXPECT_EQ(PageType(), Key32()) << "the null editor";
}

// With nothing stored to open, the panel used to show a blank page under an
// empty file button: it opens the file its menu lists first.
TEST_F(BuilderTest, NothingStoredOpensTheFirstFileOfTheMenu) {
  // The order of registration differs from the expected one: Kerf sorts before Zeta,
  // kerf-hints.txt before kerf-styles.txt, and the client without a group is passed over while a
  // menu group exists.
  AddClient(L"", {L"a-unlisted.txt"});
  AddClient(L"Zeta", {L"b.txt"});
  AddClient(L"Kerf", {L"kerf-styles.txt", L"kerf-hints.txt"});
  MakePanel();
  EXPECT_EQ(OpenFile(), L"kerf-hints.txt") << "the first group's first path";
  const Array<unsigned char> bytes = Content().Get<1>();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "kerf-hints.txt bytes");
  EXPECT_EQ(PageType(), TextPage::kType);
  mPanel->OnUpdate();
  EXPECT_EQ(OpenFile(), L"kerf-hints.txt") << "and stays";

  // Only files no menu lists: the first registered one.
  mPanel = nullptr;
  mClients.clear();
  // Must follow the release of the panel, which writes its path into mState; otherwise the next
  // panel would reopen kerf-hints.txt.
  mState = Data::Dynamic();
  // a.txt opens although c.txt is added before it, so within a client the first file follows the
  // order of the paths and not that of the AddFile calls.
  AddClient(L"", {L"c.txt", L"a.txt"});
  MakePanel();
  EXPECT_EQ(OpenFile(), L"a.txt");
}

// A path opened that no client registered used to give way at the next
// update to the first file of the menu.
TEST_F(BuilderTest, AnOpenPathNobodyRegisteredStaysOpenAcrossUpdatesAndPanels) {
  Client& client = AddClient(L"Stylesheets", {L"a.txt"});
  // Served by the locator but registered by no client, so it can be read and still is not in the
  // list.
  mLocator->files[L"mine.txt"] = "mine bytes";
  MakePanel();
  ASSERT_EQ(OpenFile(), L"a.txt");
  OpenPath(L"mine.txt");
  ASSERT_EQ(OpenFile(), L"mine.txt");
  for (int update = 0; update < 3; ++update) {
    mPanel->OnUpdate();
    EXPECT_EQ(OpenFile(), L"mine.txt") << "after update " << update;
  }
  // Changes the set of registered files, a moment at which the panel could wrongly pick a new file
  // to show.
  AddFile(client, L"b.txt");
  mPanel->OnUpdate();
  EXPECT_EQ(OpenFile(), L"mine.txt") << "a new registration leaves it open";
  const Array<unsigned char> bytes = Content().Get<1>();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "mine bytes");

  mPanel = nullptr;
  MakePanel();
  mPanel->OnUpdate();
  EXPECT_EQ(OpenFile(), L"mine.txt") << "the next panel opens it again and keeps it";
}

/// The menu's entries: separators as "[group]", items as their shown text,
/// with "!" for an error marker and "->registered" for the path they hold.
std::vector<std::string> Entries(GLX::Menu& menu) {
  std::vector<std::string> entries;
  GLX::Object& content = menu.GetContent();
  // The menu shows its children from last to first, so this walk yields them as the user reads
  // them, top to bottom.
  for (GLX::Core::Object* child = content.GetLast(); child; child = child->GetPrevious()) {
    auto& entry = static_cast<GLX::Object&>(*child);
    std::string text;
    for (wchar_t c : GLX::GetText(entry, Key32()).GetView()) text += static_cast<char>(c);
    using PathSetter = Setter<WString>;
    // An item holds its registered path under the default key; an entry without one is taken for a
    // group separator.
    if (const auto* path = PathSetter::Find(entry, PathSetter::AddressOf(Key32()))) {
      std::string registered;
      for (wchar_t c : path->GetValue()) registered += static_cast<char>(c);
      // The path is added only where it differs from the shown text: main.vs stays as it is, while
      // a linked file reads "/work/local.txt->linked.txt".
      if (registered != text) text += "->" + registered;
      // A child inside an item is its error marker, giving for example "main.vs!".
      if (entry.GetLast()) text += "!";
    } else {
      text = "[" + text + "]";
    }
    entries.push_back(text);
  }
  return entries;
}

TEST_F(BuilderTest, TheMenuListsEachPathOncePerGroupWithItsErrorAndLocalFile) {
  AddClient(L"Stylesheets", {L"b.txt", L"linked.txt"});
  // The same path from a second client of the same group must not give a second b.txt entry.
  AddClient(L"Stylesheets", {L"b.txt"});
  Client& scripts = AddClient(L"Scripts", {});
  FileObject& broken = AddFile(scripts, L"main.vs");
  broken.error = new (Heap{}) ErrorRecord(WString(L"main.vs"), 3u, CString("Syntax"), CString("unexpected"));
  // A client without a group is left out of the menu, but its file still takes part in cycling, as
  // the end of this test shows.
  AddClient(L"", {L"hidden.txt"});
  // linked.txt stands for a local file.
  WString linkKey(L"IDE/Resource/Path");
  // The name follows the prefix with no separator, so the key is made from
  // "IDE/Resource/Pathlinked.txt".
  linkKey.Append(WStringView(L"linked.txt"));
  Array<unsigned char> units;
  for (char c : std::string("/work/local.txt")) {
    // The setting holds the path as 16-bit units, low byte first: "/w" becomes '/', 0, 'w', 0.
    units.Append(static_cast<unsigned char>(c));
    units.Append(0);
  }
  Setter<Array<unsigned char>>::Set(mSettings, Key32(linkKey.GetView()), units);

  MakePanel();
  OpenPath(L"b.txt");
  const Reference<GLX::Menu> menu = GLX::Menu::Create();
  GLX::Event open(GLX::MsgID::kMenuOpen);
  // The message carries an empty menu, and the panel fills it while handling the message.
  Setter<GLX::Object>::Set(open, GLX::Property::kMenu, *menu);
  ASSERT_TRUE(mPanel->OnMessage(*mPanel, open));
  EXPECT_EQ(Entries(*menu), (std::vector<std::string>{"[Scripts]", "main.vs!", "[Stylesheets]", "b.txt",
                                                      "/work/local.txt->linked.txt"}));

  // Choosing the linked item opens the registered path.
  GLX::Core::Object* item = menu->GetContent().GetFirst();
  ASSERT_NE(item, nullptr);
  Data::Dynamic fields;
  Setter<GLX::Object>::Set(fields, GLX::Property::kItem, static_cast<GLX::Object&>(*item));
  // Sent from the menu, as a user's choice would be; the panel opens the path at once, with no
  // update in between.
  EXPECT_TRUE(GLX::Event::Emit(*menu, GLX::MsgID::kMenuSelect, std::move(fields)));
  EXPECT_EQ(OpenFile(), L"linked.txt");

  // The file without a group still counts for cycling.
  OpenPath(L"linked.txt");
  // Cycling does not follow the menu. This step and the next agree with the order in which the
  // clients were added: b.txt, linked.txt, main.vs, hidden.txt.
  EXPECT_TRUE(Press(System::kKeyLeft, kControl));
  EXPECT_EQ(OpenFile(), L"b.txt");
  OpenPath(L"main.vs");
  EXPECT_TRUE(Press(System::kKeyRight, kControl));
  EXPECT_EQ(OpenFile(), L"hidden.txt");
}

/// The settings the panel stored in state.
File::PropertySet StoredSettings(Data::Dynamic& state) {
  // Call this after the panel is released, since that is when the settings are written. A missing
  // entry fails the test and yields an empty set, because an ASSERT cannot be used in a function
  // that returns a value.
  File::PropertySet settings(File::ibinary);
  const auto* stored =
      Setter<Array<unsigned char>>::Find(state, Setter<Array<unsigned char>>::AddressOf(Builder::kStateKey));
  EXPECT_NE(stored, nullptr);
  if (!stored) return settings;
  Data::Decoder decoder(stored->GetValue().GetView());
  EXPECT_TRUE(settings.Decode(decoder));
  return settings;
}
// Returns the bytes stored under key. A missing entry and an empty one both come back as an empty
// vector.
std::vector<unsigned char> Entry(File::PropertySet& settings, Key32 key) {
  const auto* entry = Setter<Array<unsigned char>>::Find(settings, Setter<Array<unsigned char>>::AddressOf(key));
  if (!entry) return {};
  return std::vector<unsigned char>(entry->GetValue().begin(), entry->GetValue().end());
}

TEST_F(BuilderTest, ThePanelMadeAgainOverItsStateOpensTheSameFileInItsViewAndTheBytesAreAsDocumented) {
  AddClient(L"Stylesheets", {L"s.xml", L"t.txt"});
  MakePanel();
  OpenPath(L"s.xml");
  EXPECT_TRUE(Press(System::kKeyF2, 0));
  ASSERT_EQ(PageType(), PropertyPage::kType);
  mPanel = nullptr;

  File::PropertySet settings = StoredSettings(mState);
  // Two bytes for each character, low byte first, with no length and no terminator: five
  // characters give ten bytes.
  EXPECT_EQ(Entry(settings, Builder::kPathKey), (std::vector<unsigned char>{'s', 0, '.', 0, 'x', 0, 'm', 0, 'l', 0}));
  // One entry: the key of "s.xml", then the property page's type.
  auto le32 = [](std::uint32_t value) {
    return std::vector<unsigned char>{static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                      static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  };
  // The layout is a count followed by key and type pairs, 4 + 4 + 4 = 12 bytes here. t.txt is
  // registered but was not opened, so it has no entry.
  std::vector<unsigned char> map = le32(1);
  // The type is written as a number and not as PropertyPage::kType, so changing that constant
  // fails here; states stored earlier hold the old number.
  for (std::uint32_t value : {Key32("s.xml").GetValue(), 0x2B00274Au}) {
    const auto bytes = le32(value);
    map.insert(map.end(), bytes.begin(), bytes.end());
  }
  EXPECT_EQ(Entry(settings, Builder::kViewMapKey), map);

  MakePanel();
  EXPECT_EQ(OpenFile(), L"s.xml");
  EXPECT_EQ(PageType(), PropertyPage::kType) << "in the view it had";
}

// The destructor wrote the open path, which the path property empties until
// an update pass opens the new one: a path set just before the panel went
// was stored as no path at all.
TEST_F(BuilderTest, APathSetAndNeverOpenedIsStillTheOneTheNextPanelOpens) {
  AddClient(L"Stylesheets", {L"a.txt", L"b.txt"});
  MakePanel();
  OpenPath(L"a.txt");
  const WString next(L"b.txt");
  // No update follows, so a.txt is still the last file opened when the panel goes, and b.txt
  // exists only as a pending path.
  mPanel->OnSetProperty2(Address::Of<WString>(Builder::kPathKey), &next);
  mPanel = nullptr;
  File::PropertySet settings = StoredSettings(mState);
  EXPECT_EQ(Entry(settings, Builder::kPathKey), (std::vector<unsigned char>{'b', 0, '.', 0, 't', 0, 'x', 0, 't', 0}));
  MakePanel();
  EXPECT_EQ(OpenFile(), L"b.txt");
}

TEST_F(BuilderTest, APathAboveTheBasicPlaneIsStoredWithTheLowSixteenBitsOfEachCharacter) {
  MakePanel();
  const WString path(L"\U0001F600.txt");
  mPanel->OnSetProperty2(Address::Of<WString>(Builder::kPathKey), &path);
  // A single update on purpose: with nothing registered, a further one would drop the path for the
  // null editor.
  mPanel->OnUpdate();
  ASSERT_EQ(Content().Get<0>().GetSize(), path.GetSize());
  mPanel = nullptr;
  File::PropertySet settings = StoredSettings(mState);
  // Expects a 32-bit wchar_t, where the emoji is one character: 0x1F600 keeps its low 16 bits,
  // 0xF600, stored as 00 F6.
  EXPECT_EQ(Entry(settings, Builder::kPathKey),
            (std::vector<unsigned char>{0x00, 0xF6, '.', 0, 't', 0, 'x', 0, 't', 0}));
}

TEST_F(BuilderTest, AnErrorOfTheOpenFileMarksItsLineInTheTextPage) {
  Client& client = AddClient(L"Stylesheets", {});
  FileObject& file = AddFile(client, L"e.txt");
  mLocator->files[L"e.txt"] = "one\ntwo\nthree\n";
  MakePanel();
  OpenPath(L"e.txt");
  file.error = new (Heap{}) ErrorRecord(WString(L"e.txt"), 2u, CString("Error"), CString("bad"));
  // The error appeared after the file was opened, and an update is enough to show it without
  // opening the file again.
  mPanel->OnUpdate();
  IDE::TextEditor* editor = nullptr;
  // The editor widget sits somewhere below the page, so the whole branch under the panel is
  // searched. It is a different class from TextPage, the page itself.
  Vantor::NodeBranchIterator<GLX::Core::Object> walk(*mPanel);
  while (GLX::Core::Object* node = walk.Next())
    if (node->IsA<IDE::TextEditor>()) editor = static_cast<IDE::TextEditor*>(node);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->IsMarked());
  EXPECT_EQ(editor->GetErrorLine(), 2u);
  file.error = nullptr;
  mPanel->OnUpdate();
  EXPECT_FALSE(editor->IsMarked());
}

TEST_F(BuilderTest, TheConsoleListsThePanelAsBuilderFirstAmongTheIDEsOwn) {
  const Array<Detail::ConsolePanel> panels =
      Detail::CreateConsolePanels(mState, *Vantor::Detail::NullInstance<GLX::StyleSheet>::instance);
  // Points into panels, which must stay alive and unchanged while builder is used.
  const Detail::ConsolePanel* builder = nullptr;
  for (const Detail::ConsolePanel& panel : panels)
    if (std::wstring(panel.name.GetData(), panel.name.GetSize()) == L"Builder") builder = &panel;
  ASSERT_NE(builder, nullptr);
  EXPECT_EQ(builder->order, -1);
  EXPECT_TRUE(builder->page->IsA<Builder>());
  EXPECT_NE(Setter<Client>::Get(*builder->page, Key32()), nullptr) << "its client, in its bag";
}

TEST_F(BuilderTest, AFileWhoseTimeChangedIsReadAgainAtTheNextUpdate) {
  const WString path = Write("live.txt", "first");
  Client& client = AddClient(L"Stylesheets", {});
  const Reference<FileObject> object(new (Heap{}) FileObject());
  // Registered directly and not through AddFile, which would put the name into the in-memory
  // locator, where the time stays fixed.
  client.AddFile(path.GetView(), *object);
  MakePanel();
  OpenPath(Text(path.GetView()));
  Array<unsigned char> bytes = Content().Get<1>();
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()), "first");

  // Nothing was saved in between, so this pass must leave the content alone.
  mPanel->OnUpdate();
  bytes = Content().Get<1>();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()), "first");
  const std::filesystem::path file = mFolder + "/live.txt";
  // Two saves within one second, later than the first write.
  const auto second = std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time(file)) +
                      std::chrono::seconds(2);
  Write("live.txt", "second");
  // Set after the write, because writing stamps the file with the current time.
  std::filesystem::last_write_time(file, second + std::chrono::milliseconds(100));
  mPanel->OnUpdate();
  bytes = Content().Get<1>();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()), "second");
  EXPECT_EQ(OpenFile(), Text(path.GetView()));

  // Whole seconds hid a save within the second of the last one.
  Write("live.txt", "third");
  std::filesystem::last_write_time(file, second + std::chrono::milliseconds(600));
  mPanel->OnUpdate();
  bytes = Content().Get<1>();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()), "third");
}

TEST_F(BuilderTest, ThePropertyViewGivesTheSheetBackAsPropertySheetText) {
  AddClient(L"Stylesheets", {L"look.txt"});
  mLocator->files[L"look.txt"] = "#propertysheet\nPanel:\n{\n\tsize: 10;\n};\n";
  MakePanel();
  OpenPath(L"look.txt");
  ASSERT_TRUE(Press(System::kKeyF2, 0));
  ASSERT_EQ(PageType(), PropertyPage::kType);
  const Array<unsigned char> bytes = Content().Get<1>();
  const std::string text(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
  // Looks for the names only, so the spacing of the produced text may differ from the source.
  EXPECT_NE(text.find("Panel"), std::string::npos) << text;
  EXPECT_NE(text.find("size"), std::string::npos) << text;
}

TEST_F(BuilderTest, ALongViewMapKeepsEveryEntryAndGainsThePanelsOwnFiles) {
  MakePanel();
  // Opens f0 up to and including f<kViewMapTrim>, one file more than the trim value, so a map cut
  // at that size would lose entries.
  for (int i = 0; i <= static_cast<int>(Builder::kViewMapTrim); ++i) OpenPath(L"f" + std::to_wstring(i) + L".cfg");
  Client* own = Setter<Client>::Get(*mPanel, Key32());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(std::wstring(own->GetGroup().GetData(), own->GetGroup().GetSize()), L"Stylesheets");
  const Reference<FileObject> object(new (Heap{}) FileObject());
  // Registered with the panel's own client and not opened; its entry must be in the map by the
  // time the released panel has stored its state.
  own->AddFile(WStringView(L"own.txt"), *object);
  mPanel = nullptr;

  File::PropertySet settings = StoredSettings(mState);
  const std::vector<unsigned char> stored = Entry(settings, Builder::kViewMapKey);
  // The decoder works on a view, so this copy has to live until the map is decoded.
  Array<unsigned char> bytes;
  bytes.Append(ArrayViewOfType<const unsigned char>(stored.data(), static_cast<unsigned int>(stored.size())));
  Data::Decoder decoder(bytes.GetView());
  Builder::ViewMap map;
  Data::Decode(decoder, map);
  // The first update found nothing registered and showed the null editor for the empty path.
  EXPECT_EQ(*map.SearchValue(Key32(WStringView()), &Builder::kStateKey), Key32());
  // One for the empty path, kViewMapTrim + 1 for the opened files and one for own.txt. A trim
  // value of 4 would give 1 + 5 + 1 = 7.
  EXPECT_EQ(map.GetSize(), 1 + Builder::kViewMapTrim + 1 + 1)
      << "the empty path, the opened ones and the panel's own file";
  EXPECT_EQ(*map.SearchValue(Key32("f0.cfg"), &Builder::kStateKey), TextPage::kType);
  EXPECT_EQ(*map.SearchValue(Key32("own.txt"), &Builder::kStateKey), TextPage::kType);
}

TEST_F(BuilderTest, AltOHasTheFileButtonsPopupAskThePanelForItsMenu) {
  Client& client = AddClient(L"Stylesheets", {});
  FileObject& file = AddFile(client, L"menu.txt");
  MakePanel();
  OpenPath(L"menu.txt");
  // Updates look up errors as well, so the count is taken after the last update and the increase
  // can come only from the key press.
  const unsigned int asked = file.asked;
  EXPECT_TRUE(Press(System::kKeyO, kAlt));
  EXPECT_GT(file.asked, asked) << "the menu was filled, each file's error looked up";
  EXPECT_EQ(OpenFile(), L"menu.txt");
}

}  // namespace
}  // namespace Vantor::IDE
