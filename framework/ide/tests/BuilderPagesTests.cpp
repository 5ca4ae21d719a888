/*
 * Runs a panel from Builder::Create on resources held in memory or written to the fixture's
 * folder, and checks what reaches the settings, the disk and the page. A test names a resource,
 * OpenFile hands that name to the panel, and the page it shows is then edited, clicked or sent
 * messages. An edited copy, its time and a link to another file are entries of mSettings, keyed by
 * a prefix and the name, which tests both write and read. The second fixture adds a styled object
 * in a window and ticks the main timer until an edit shows in that object's style block.
 */
#include "framework/core/Flags.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/StyleSheetFixture.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Window.h"
#include "framework/ide/Builder.h"
#include "framework/ide/BuilderPrivate.h"
#include "framework/ide/EditedResourceLocator.h"
#include "framework/ide/InfoItem.h"
#include "framework/ide/PropertyEditorImpl.h"
#include "framework/ide/client/Client.h"
#include "framework/ide/client/Global.h"
#include "framework/gui/tree/tests/QuietWindow.h"
#include "framework/system/Files.h"
#include "framework/system/KeyCode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The Builder's two pages inside a panel: live edits of a sheet, the
// buttons' states and actions, the search field, the error row and the save
// shortcut.

namespace Vantor::IDE {
namespace {

using Data::Detail::Setter;
using BytesSetter = Setter<Array<unsigned char>>;
using TextPage = Builder::Private::TextEditor;
using PropertyPage = Builder::Private::PropertyEditor;

// The modifier byte that Press sends along with a key for the Ctrl shortcuts, here Ctrl+F and
// Ctrl+Z.
constexpr std::uint8_t kControl = 8;

/// Serves the names it holds from memory.
class MemoryLocator final : public File::FileSystem::Locator {
 public:
  // The name must match a key of files exactly. For an unknown name it returns false before it
  // touches path, stream or time.
  bool OnOpen(WString& path, File::InStream& stream, std::uint64_t& time) const override {
    const auto found = files.find(std::wstring(path.GetData(), path.GetSize()));
    if (found == files.end()) return false;
    Array<unsigned char> bytes;
    bytes.Append(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(found->second.data()),
                                                      static_cast<unsigned int>(found->second.size())));
    // The stream reads from a copy of the text, so a test that later replaces the string in files
    // does not change bytes already handed out.
    stream = File::ReadMemory(*new (Heap{}) ObjectOf<Array<unsigned char>>(std::move(bytes)));
    // The time is the same for any text, so replacing an entry of files does not make it look
    // newer. Tests that need a change of time write a real file or go through an edited copy.
    time = 1;
    return true;
  }
  // Resource name to file bytes. Tests fill it before OpenFile, since the panel asks for the name
  // there.
  std::map<std::wstring, std::string> files;
};

/// Answers the choosers with the test's paths and writes the calls down.
class RecordingPanel final : public GLX::FilePanel {
 public:
  // Notes one line per call, such as "Save|cfg|embedded-only.cfg", so a test can check both that
  // the user was asked and what was proposed. saveAnswer starts empty, so a test that sets none
  // answers with an empty path.
  WString ChooseSave(WStringView title, WStringView type, WStringView, WStringView name) override {
    saves.push_back(Text(title) + L"|" + Text(type) + L"|" + Text(name));
    return WString(WStringView(saveAnswer.c_str()));
  }
  WString ChooseOpen(WStringView title, ArrayViewOfType<const WString>, WStringView, WStringView) override {
    opens.push_back(Text(title));
    return WString(WStringView(openAnswer.c_str()));
  }
  WString ChooseFolder(WStringView, WStringView) override { return WString(); }
  // Agrees to replace, so a save onto an existing file is not held up by a question.
  bool MayReplace(WStringView, WStringView) override { return true; }

  // Copies by length, so the view needs no terminating zero.
  static std::wstring Text(WStringView text) { return std::wstring(text.GetData(), text.GetSize()); }

  std::wstring saveAnswer, openAnswer;
  std::vector<std::wstring> saves, opens;
};

// Prefix and name are joined with no separator: L"IDE/Resource/Data" and L"look.txt" give the key
// of "IDE/Resource/Datalook.txt". The text has to be put together just as the IDE does it, or
// Entry finds nothing and Link and Edit write entries that are not read.
Key32 EntryKey(const wchar_t* prefix, const std::wstring& name) {
  WString text(WStringView{prefix});
  text.Append(WStringView(name.data(), static_cast<unsigned int>(name.size())));
  return Key32(text.GetView());
}

std::string AsText(ArrayViewOfType<const unsigned char> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

// Opened as binary so that line ends compare byte for byte. A file that cannot be opened gives an
// empty string, not an error, so a missing file shows up as a failed comparison in the test.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Holds at most one panel at a time, which OpenFile makes when needed and then reuses for further
// files. Setting mPanel to null in the middle of a test closes it, and the next OpenFile builds
// another on the same mState.
class BuilderPagesTest : public GLX::Testing::StyleSheetIdeTest {
 protected:
  // The base runs first because the pool is used right after it. The panel is not made here but in
  // OpenFile, so a test can still put files, links and edited copies in place before anything is
  // opened.
  void SetUp() override {
    StyleSheetIdeTest::SetUp();
    mGlobal = &Global::Enable(mSettings, *mPool, WStringView());
    mLocator = new (Heap{}) MemoryLocator();
    // Held until SetUp returns, so both locators go in under one lock. As edited copies are asked
    // for first, one stored under a name hides the text mLocator has for it.
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    mLocator->Attach(lock, true);
    // Asked first, as the shell attaches it.
    Detail::CreateEditedResourceLocator(mSettings)->Attach(lock, true);
    // The Builder is given the address of a member of this fixture, so TearDown has to take it
    // back before the fixture is destroyed.
    Builder::Private::SetFilePanel(&mFiles);
    mOwn = Client::Create(*mGlobal, WStringView(L"Stylesheets"));
  }
  // Takes things down from the user's side inwards: the chooser, the panel, the client, then the
  // objects registered with it. The locator is detached in a scope of its own so that the file
  // system's lock is released before the base tears down.
  void TearDown() override {
    Builder::Private::SetFilePanel(nullptr);
    mPanel = nullptr;
    mOwn = nullptr;
    mObjects.clear();
    {
      const File::FileSystem::Lock lock(mPool->GetFileSystem());
      mLocator->Detach(lock);
    }
    mLocator = nullptr;
    StyleSheetIdeTest::TearDown();
  }

  /// Registers name and opens it in the panel, in the text page or, with property, the property page.
  void OpenFile(const std::wstring& name, bool property = false) {
    // AddFile is given an object to go with the name. mObjects holds a reference to it until
    // TearDown, where it is let go after the client.
    const Reference<Vantor::Object> object(new (Heap{}) Vantor::Object());
    mObjects.push_back(object);
    mOwn->AddFile(WStringView(name.data(), static_cast<unsigned int>(name.size())), *object);
    // A second call keeps the panel and switches its file. That is what lets tests check whether a
    // page survives a change of file.
    if (!mPanel.Get()) {
      mPanel = Builder::Create(mState, *Vantor::Detail::NullInstance<GLX::StyleSheet>::instance).Get();
      // On failure this returns from OpenFile and not from the calling test, and it is the reason
      // OpenFile returns void.
      ASSERT_TRUE(mPanel->IsA<Builder>());
    }
    const WString value(WStringView(name.data(), static_cast<unsigned int>(name.size())));
    mPanel->OnSetProperty2(Address::Of<WString>(Builder::kPathKey), &value);
    // The path is set as a property first and the update follows, since the check below needs the
    // page for the new file to be in place.
    mPanel->OnUpdate();
    // F2 switches between the two views, so it is pressed only when the view shown is not the one
    // asked for. With property true and a property page already up, both sides are true and no key
    // is sent; a press there would switch away from it.
    if (property != (Page<PropertyPage>() != nullptr)) Press(*mPanel, System::kKeyF2, 0);
    ASSERT_NE(property ? static_cast<void*>(Page<PropertyPage>()) : static_cast<void*>(Page<TextPage>()), nullptr);
  }
  // Looks at the panel's direct children, last to first, and gives null when there is no T among
  // them. OpenFile depends on this to tell which view is up, and tests call it again after a
  // switch.
  template <class T>
  T* Page() {
    for (GLX::Core::Object* child = mPanel->GetLast(); child; child = child->GetPrevious())
      if (child->IsA<T>()) return static_cast<T*>(child);
    return nullptr;
  }
  // Hands the key straight to the target, with the target as its own source, so it does not depend
  // on where the keyboard focus is. Returns whatever OnMessage answers, which the tests read as
  // "handled".
  static bool Press(GLX::Object& target, System::KeyCode key, std::uint8_t modifiers) {
    GLX::Event msg(GLX::MsgID::kKeyDown);
    Setter<System::KeyCode>::Set(msg, GLX::Property::kKeycode, key);
    Setter<Flags<std::uint8_t>>::Set(msg, GLX::Property::kModifiers, Flags<std::uint8_t>(modifiers));
    return target.OnMessage(target, msg);
  }
  // The page gets the mouse message with the button as its source; the button's own handler is not
  // called. No position and no disabled state is looked at on the way, so a button that looks
  // disabled can be clicked too.
  static bool Click(GLX::Object& page, GLX::Object& button) {
    GLX::Event msg(GLX::MsgID::kMouseDown);
    return page.OnMessage(button, msg);
  }
  /// The caption of the panel's file button: children go in front of those
  /// before them, so the bar is the panel's last child and the file button the bar's.
  std::wstring FileButtonText() {
    GLX::Core::Object* bar = mPanel->GetLast();
    GLX::Core::Object* button = bar ? bar->GetLast() : nullptr;
    // A bar or button that is not there gives a readable text, so the test fails with a message
    // instead of following a null pointer.
    if (!button || !button->IsA<GLX::Object>()) return L"(no file button)";
    return Text(GLX::GetText(static_cast<GLX::Object&>(*button), Key32()).GetView());
  }
  /// The text page's error row, or null.
  static Detail::InfoItem* ErrorRow(TextPage& page) {
    // The type alone is not enough, as the search field's row is an InfoItem too. The id tells
    // them apart, and a row that has lost the id after its error was cleared no longer counts.
    for (GLX::Core::Object* child = page.GetLast(); child; child = child->GetPrevious())
      if (child->IsA<Detail::InfoItem>() && static_cast<GLX::Object*>(child)->GetID() == TextPage::kErrorKey)
        return static_cast<Detail::InfoItem*>(child);
    return nullptr;
  }
  // Null means that no entry is stored, which is how the tests see that Reset has removed one.
  const ObjectOf<Array<unsigned char>>* Entry(const wchar_t* prefix, const std::wstring& name) {
    return BytesSetter::Find(mSettings, BytesSetter::AddressOf(EntryKey(prefix, name)));
  }
  // The time is the first 8 bytes of the entry, copied out because the array's bytes need not be
  // aligned for a 64-bit read. A missing or shorter entry gives 0, so a test that compares times
  // also has to know the entry exists or that the time is above 0.
  std::uint64_t StoredTime(const std::wstring& name) {
    const auto* entry = Entry(L"IDE/Resource/Time", name);
    std::uint64_t time = 0;
    if (entry && entry->GetValue().GetSize() >= 8) std::memcpy(&time, entry->GetValue().GetData(), 8);
    return time;
  }
  // Stores the path as the chooser's link is stored: 16-bit units, low byte first, with no
  // terminator. "a.c" becomes 61 00 2E 00 63 00. Widening with a zero byte is right for ASCII
  // paths, which the tests use.
  void Link(const std::wstring& name, const std::string& path) {
    Array<unsigned char> units;
    for (char c : path) {
      units.Append(static_cast<unsigned char>(c));
      units.Append(0);
    }
    BytesSetter::Set(mSettings, EntryKey(L"IDE/Resource/Path", name), units);
  }
  // Puts an edited copy straight into the settings, without a page and without a time entry.
  // StoredTime stays 0 for a name that was edited in this way alone.
  void Edit(const std::wstring& name, const std::string& text) {
    Array<unsigned char> bytes;
    bytes.Append(
        ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    BytesSetter::Set(mSettings, EntryKey(L"IDE/Resource/Data", name), bytes);
  }
  /// Sets an attribute of the sheet's first block through the back end, as a tree edit does, and tells the history.
  static void SetValue(PropertyPage& page, const char* name, const char* value) {
    IDE::Detail::PropertyEditor& editor = page.GetEditor();
    const auto& backEnd = IDE::Detail::PropertyEditor::kPropertySheet;
    const auto children = backEnd.GetChildren(editor.GetData());
    ASSERT_FALSE(children.Empty());
    // One recorded edit, as the tree's own operations make them.
    const IDE::Detail::PropertyEditorImpl::Transaction edit(static_cast<IDE::Detail::PropertyEditorImpl&>(editor));
    // Runs while edit is in scope, so the change belongs to that one transaction, which ends when
    // the function returns. Name and value go in as text without their terminating zero: "size"
    // and "20" are 4 and 2 bytes.
    backEnd.SetAttribute(*children[0], IDE::Detail::PropertyEditor::Interface::kCString,
                         CStringView(name, static_cast<unsigned int>(std::strlen(name))),
                         ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(value),
                                                              static_cast<unsigned int>(std::strlen(value))));
  }
  static void SetSize(PropertyPage& page, const char* size) { SetValue(page, "size", size); }

  Global* mGlobal = nullptr;
  Reference<MemoryLocator, false> mLocator;
  Reference<Client> mOwn;
  // Keeps the objects given to AddFile alive for as long as the client may be in use.
  std::vector<Reference<Vantor::Object>> mObjects;
  RecordingPanel mFiles;
  // Outlives the panel, which writes its state here when it closes. It is declared before mPanel,
  // so even without TearDown the panel would be destroyed first.
  Data::Dynamic mState;
  Reference<GLX::Object, false> mPanel;
};

TEST_F(BuilderPagesTest, ATreeEditBecomesTheEditedCopyWithATimeAndTwoEditsInOneSecondGetDistinctTimes) {
  mLocator->files[L"look.txt"] = "#propertysheet\nPanel:\n{\n\tsize: 10;\n};\n";
  OpenFile(L"look.txt", true);
  PropertyPage& page = *Page<PropertyPage>();
  page.OnUpdate();
  ASSERT_TRUE(page.GetButton(PropertyPage::kReset).CheckState(GLX::kDisabled)) << "nothing edited yet";

  SetSize(page, "20");
  const auto* data = Entry(L"IDE/Resource/Data", L"look.txt");
  ASSERT_NE(data, nullptr);
  // What is stored must be the very text the page gives out, since both are the packed form of the
  // same tree.
  EXPECT_EQ(AsText(data->GetValue().GetView()), AsText(page.GetContent().GetView()));
  // The file's text has no "20" in it, so finding it shows that the edit was stored and not the
  // text as loaded.
  EXPECT_NE(AsText(data->GetValue().GetView()).find("20"), std::string::npos);
  ASSERT_NE(Entry(L"IDE/Resource/Time", L"look.txt"), nullptr);
  const std::uint64_t first = StoredTime(L"look.txt");
  EXPECT_GT(first, 0u);
  EXPECT_TRUE(HasEditedResource(WStringView(L"look.txt")));
  page.OnUpdate();
  EXPECT_FALSE(page.GetButton(PropertyPage::kReset).CheckState(GLX::kDisabled)) << "an edit enables Reset";

  SetSize(page, "30");
  // The clock may not have moved on since the first edit, so the stored time has to be pushed past
  // the previous one. With equal times, whoever compares times would take the second edit for the
  // first.
  EXPECT_GT(StoredTime(L"look.txt"), first) << "a second edit within the second still changes the time";

  EXPECT_TRUE(Click(page, page.GetButton(PropertyPage::kReset)));
  // Reset has to remove the time along with the data, or a time would be left behind for a copy
  // that no longer exists.
  EXPECT_EQ(Entry(L"IDE/Resource/Data", L"look.txt"), nullptr);
  EXPECT_EQ(Entry(L"IDE/Resource/Time", L"look.txt"), nullptr);
}

TEST_F(BuilderPagesTest, AnEditIsStampedPastItsLocalFilesTimeSoThePoolSeesItChange) {
  const WString path = Write("ahead.txt", "#propertysheet\nPanel:\n{\n\tsize: 10;\n};\n");
  const std::filesystem::path file = mFolder + "/ahead.txt";
  // Puts the file 100 seconds ahead of the clock. An edit stamped with the current time alone
  // would then be older than the file it replaces, and the comparison at the end would fail.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(100));
  std::uint64_t fileTime = 0;
  ASSERT_TRUE(System::GetFileStamp(path.GetView(), fileTime));
  OpenFile(Text(path.GetView()), true);
  SetSize(*Page<PropertyPage>(), "20");
  EXPECT_GT(StoredTime(Text(path.GetView())), fileTime);
}

// The writer left out the root's "id": an edited kerf-styles.txt was stored
// without "id: Kerf;", by which other sheets inherit from it.
TEST_F(BuilderPagesTest, AnEditedSheetKeepsItsId) {
  mLocator->files[L"named.txt"] = "#propertysheet\nid: Kerf;\nPanel:\n{\n\tsize: 10;\n};\n";
  OpenFile(L"named.txt", true);
  SetSize(*Page<PropertyPage>(), "20");
  // The id belongs to the root while the edit touches a block below it, so this checks that
  // packing writes the root's own attributes along with its children.
  const auto* data = Entry(L"IDE/Resource/Data", L"named.txt");
  ASSERT_NE(data, nullptr);
  EXPECT_NE(AsText(data->GetValue().GetView()).find("id: Kerf;"), std::string::npos) << AsText(data->GetValue().GetView());
}

TEST_F(BuilderPagesTest, TheBytesItShowsGivenAgainLeaveTheTreeItsHistoryAndItsFocus) {
  mLocator->files[L"same.txt"] = "Panel: { size: 10; Inner: { size: 5; }; };";
  OpenFile(L"same.txt", true);
  PropertyPage& page = *Page<PropertyPage>();
  SetSize(page, "20");
  IDE::Detail::PropertyEditor& editor = page.GetEditor();
  const auto children = IDE::Detail::PropertyEditor::kPropertySheet.GetChildren(editor.GetData());
  ASSERT_FALSE(children.Empty());
  // Focus is moved to an inner node so that a tree read anew would show: it could not keep both
  // this node's address and the undo step of the edit above.
  editor.SetFocus(*children[0]);
  Data::Dynamic* const tree = &editor.GetData();
  Data::Dynamic* const focus = &editor.GetFocus();
  ASSERT_TRUE(editor.CanUndo());

  // Gives back the packed form, not the one-line text of the file. The page has to compare with
  // what it would write now, since the tree has been edited since it was loaded.
  page.SetContent(WString(), page.GetContent());
  EXPECT_EQ(&editor.GetData(), tree);
  EXPECT_EQ(&editor.GetFocus(), focus);
  EXPECT_TRUE(editor.CanUndo());

  const std::string other = "B: { };";
  Array<unsigned char> bytes;
  bytes.Append(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(other.data()),
                                                    static_cast<unsigned int>(other.size())));
  page.SetContent(WString(), std::move(bytes));
  EXPECT_NE(&editor.GetData(), tree) << "other bytes are read anew";
  // Nothing has been edited since the load, yet "B: { };" comes back laid out over several lines:
  // the content is packed from the tree, not kept as it was read.
  EXPECT_EQ(AsText(page.GetContent().GetView()), "B:\n{\n};\n\n");
}

// Edited copies stored before carry the key map block; they read as ever.
TEST_F(BuilderPagesTest, TextWithAKeyMapBlockReadsAsBeforeAndComesOutWithoutIt) {
  mLocator->files[L"older.txt"] =
      "keymap:\n{\n\tkeymap: keymap;\n\n\ttag: tag;\n\n\tPanel: Panel;\n\n\tsize: size;\n};\n\n"
      "Panel:\n{\n\tsize: \"-12\";\n};\n\n";
  OpenFile(L"older.txt", true);
  // The number stays in quotes because it was text in the file. Without them a reader would get
  // the number -12 where the sheet had a string.
  EXPECT_EQ(AsText(Page<PropertyPage>()->GetContent().GetView()), "Panel:\n{\n\tsize: \"-12\";\n};\n\n");
}

TEST_F(BuilderPagesTest, ResetAndSaveFollowTheEditedCopyTheLinkAndTheLocalFile) {
  Write("local.txt", "#propertysheet\nA:\n{\n};\n");
  const std::string local = mFolder + "/local.txt";
  struct Case {
    const char* name;
    bool edited, linked, exists;
    bool resetEnabled, saveLooksEnabled;
  };
  // The table follows two rules. Reset is enabled when there is an edit or a link to take back.
  // Save looks enabled when there is an edit or when no local file exists. So a link to a file
  // gives Reset but a dim Save, and the same link with its file missing gives both.
  const Case cases[] = {
      {"nothing, no local file", false, false, false, false, true},
      {"a local file only", false, false, true, false, false},
      {"an edit of a local file", true, false, true, true, true},
      {"a link to a file", false, true, true, true, false},
      {"a link to nothing", false, true, false, true, true},
      {"an edit without a file", true, false, false, true, true},
  };
  int index = 0;
  for (const Case& c : cases) {
    // An existing file that is not linked has to be opened by its own path, as that is what makes
    // it the resource's local file. The other cases get names of their own, res0.txt, res3.txt and
    // so on, so entries stored for one do not reach another.
    const std::wstring name =
        c.exists && !c.linked ? std::wstring(local.begin(), local.end()) : L"res" + std::to_wstring(index) + L".txt";
    ++index;
    mLocator->files[name] = "#propertysheet\nA:\n{\n};\n";
    if (c.linked) Link(name, c.exists ? local : mFolder + "/missing.txt");
    if (c.edited) Edit(name, "#propertysheet\nB:\n{\n};\n");
    OpenFile(name, true);
    PropertyPage& page = *Page<PropertyPage>();
    page.OnUpdate();
    EXPECT_EQ(!page.GetButton(PropertyPage::kReset).CheckState(GLX::kDisabled), c.resetEnabled) << c.name;
    EXPECT_EQ(!page.GetButton(PropertyPage::kSave).CheckState(GLX::kDisabled), c.saveLooksEnabled) << c.name;
    // The settings live through the whole loop, and two of the cases share the local file's path
    // as their name. The edited copy is therefore dropped before the next case starts.
    DiscardEditedResource(WStringView(name.data(), static_cast<unsigned int>(name.size())));
  }
}

TEST_F(BuilderPagesTest, ASaveThatLooksDisabledStillSavesAndOpenLinksTheChosenFile) {
  const WString path = Write("sheet.txt", "#propertysheet\nA:\n{\n};\n");
  const std::wstring name = Text(path.GetView());
  OpenFile(name, true);
  PropertyPage& page = *Page<PropertyPage>();
  page.OnUpdate();
  // Checks the look first, as the point of the test is that the click below still saves in spite
  // of it.
  ASSERT_TRUE(page.GetButton(PropertyPage::kSave).CheckState(GLX::kDisabled));
  mFiles.saveAnswer = Text(Path("copy.txt").GetView());
  EXPECT_TRUE(Click(page, page.GetButton(PropertyPage::kSave)));
  ASSERT_EQ(mFiles.saves.size(), 1u);
  EXPECT_NE(ReadFile(mFolder + "/copy.txt").find("A"), std::string::npos);
  // Saving to another place also moves the link, so from here on the name stands for copy.txt and
  // not for the file it was opened from.
  EXPECT_EQ(Text(GetResourceLocalPath(WStringView(name.data(), static_cast<unsigned int>(name.size()))).GetView()),
            Text(Path("copy.txt").GetView()))
      << "the sheet is read where it was saved";

  const std::string chosen = mFolder + "/other.txt";
  Write("other.txt", "#propertysheet\nB:\n{\n};\n");
  mFiles.openAnswer = std::wstring(chosen.begin(), chosen.end());
  EXPECT_TRUE(Click(page, page.GetButton(PropertyPage::kOpen)));
  ASSERT_EQ(mFiles.opens, std::vector<std::wstring>{L"Open"});
  const auto* link = Entry(L"IDE/Resource/Path", name);
  ASSERT_NE(link, nullptr);
  std::vector<unsigned char> expected;
  // The expected bytes are built here by hand instead of through Link, so the format the page
  // writes is checked by itself.
  for (char c : chosen) expected.insert(expected.end(), {static_cast<unsigned char>(c), 0});
  EXPECT_EQ(std::vector<unsigned char>(link->GetValue().begin(), link->GetValue().end()), expected)
      << "the full path, in 16-bit units";
  EXPECT_EQ(Text(GetResourceLocalPath(WStringView(name.data(), static_cast<unsigned int>(name.size()))).GetView()),
            std::wstring(chosen.begin(), chosen.end()));
  EXPECT_EQ(AsText(page.GetContent().GetView()), "B:\n{\n};\n\n") << "the tree shows the linked file";
  // The tree has already changed with the click, but the caption belongs to the panel, so the
  // panel's update is run before it is read.
  mPanel->OnUpdate();
  EXPECT_EQ(FileButtonText(), L"other.txt") << "the file button names the linked file";
}

TEST_F(BuilderPagesTest, TrackingIsStoredWithThePanelAndAFocusInsideTheIDEOpensNothing) {
  mLocator->files[L"ide.txt"] = "#propertysheet\nA:\n{\n};\n";
  OpenFile(L"ide.txt", true);
  PropertyPage& page = *Page<PropertyPage>();
  EXPECT_TRUE(Click(page, page.GetButton(PropertyPage::kTrack)));
  page.OnUpdate();
  EXPECT_TRUE(page.IsTracking());
  // An object with no sheet behind its style opens nothing.
  const Reference<GLX::Object> plain(new (Heap{}) GLX::Object());
  page.OnFocus(*plain);
  Builder::Content content;
  mPanel->OnGetProperty2(Address::Of<Builder::Content>(Builder::kContentKey), &content);
  EXPECT_EQ(Text(content.Get<0>().GetView()), L"ide.txt");
  // Closing the panel is the step under test: the checks below read the state it leaves in mState.
  mPanel = nullptr;

  File::PropertySet settings(File::ibinary);
  const auto* stored = BytesSetter::Find(mState, BytesSetter::AddressOf(Builder::kStateKey));
  ASSERT_NE(stored, nullptr);
  // The state is nested. The entry in mState holds bytes that decode into a property set, and that
  // set holds one entry for the tracking flag, a single byte 1, and one for the tree's state.
  Data::Decoder decoder(stored->GetValue().GetView());
  ASSERT_TRUE(settings.Decode(decoder));
  const auto* tracking = BytesSetter::Find(settings, BytesSetter::AddressOf(PropertyPage::kTrackingKey));
  ASSERT_NE(tracking, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(tracking->GetValue().begin(), tracking->GetValue().end()),
            std::vector<unsigned char>{1});
  EXPECT_NE(BytesSetter::Find(settings, BytesSetter::AddressOf(PropertyPage::kTreeStateKey)), nullptr);

  // The next panel's page starts with Track selected.
  OpenFile(L"ide.txt", true);
  // The panel was closed above, so this is a new page, and its button can have its state from
  // nowhere but mState.
  EXPECT_TRUE(Page<PropertyPage>()->GetButton(PropertyPage::kTrack).CheckState(GLX::kSelected));
}

// Track went off when tracking opened a sheet shown in the text page and
// then came back to one in the property page: the page read back the flag
// its last destructor had stored.
TEST_F(BuilderPagesTest, TrackStaysOnWhenThePageGoesOutOfViewAndComesBack) {
  mLocator->files[L"ide.txt"] = "#propertysheet\nA:\n{\n};\n";
  mLocator->files[L"other.txt"] = "#propertysheet\nB:\n{\n};\n";
  OpenFile(L"other.txt", true);
  OpenFile(L"ide.txt", true);
  PropertyPage& page = *Page<PropertyPage>();
  EXPECT_TRUE(Click(page, page.GetButton(PropertyPage::kTrack)));
  page.OnUpdate();
  ASSERT_TRUE(page.IsTracking());
  OpenFile(L"other.txt", false);
  ASSERT_NE(Page<TextPage>(), nullptr);
  OpenFile(L"ide.txt", true);
  // The same address shows that the panel kept the page while the text page was up and put it
  // back. That also makes it valid to go on using the reference taken before the switch.
  ASSERT_EQ(Page<PropertyPage>(), &page);
  EXPECT_TRUE(page.GetButton(PropertyPage::kTrack).CheckState(GLX::kSelected)) << "shown on";
  page.OnUpdate();
  EXPECT_TRUE(page.IsTracking());

  // The second round takes the same way with tracking off, so a page that simply came back with
  // Track on would fail here.
  EXPECT_TRUE(Click(page, page.GetButton(PropertyPage::kTrack)));
  page.OnUpdate();
  OpenFile(L"other.txt", false);
  OpenFile(L"ide.txt", true);
  EXPECT_FALSE(page.GetButton(PropertyPage::kTrack).CheckState(GLX::kSelected)) << "and off when switched off";
}

TEST_F(BuilderPagesTest, TrackingOpensTheSheetOfTheFocusedObjectAtItsStylesNodeWithoutTakingTheFocus) {
  const WString path = Write("app.txt", "#propertysheet\nPanel:\n{\n\tsize: 10;\n\tInner: { size: 5; };\n};\n");
  const Reference<GLX::StyleSheet> sheet = Read(path);
  ASSERT_TRUE(sheet.Get());
  const std::wstring name = Text(sheet->GetFileName().GetView());
  // Opened once in the property view so that the name has that view. Then ide.txt takes its place,
  // and tracking has to bring both the file and its view back.
  OpenFile(name, true);
  mLocator->files[L"ide.txt"] = "#propertysheet\nA:\n{\n};\n";
  OpenFile(L"ide.txt", true);
  PropertyPage& page = *Page<PropertyPage>();

  GLX::Style& panelStyle = sheet->QueryChildByID(Key32("Panel"), *Vantor::Detail::NullInstance<GLX::Style>::instance);
  GLX::Style& inner = panelStyle.QueryChildByID(Key32("Inner"), *Vantor::Detail::NullInstance<GLX::Style>::instance);
  // The null instance is what QueryChildByID returns for a style it does not find, so this proves
  // that both lookups succeeded before the style is used.
  ASSERT_NE(&inner, Vantor::Detail::NullInstance<GLX::Style>::instance);
  const Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  object->SetStyle(inner);
  mPanel->Focus();
  // Called directly rather than by focusing the object, so the keyboard focus set on the panel
  // just before can only move if the page moves it. The last check rests on that.
  page.OnFocus(*object);

  Builder::Content content;
  mPanel->OnGetProperty2(Address::Of<Builder::Content>(Builder::kContentKey), &content);
  EXPECT_EQ(Text(content.Get<0>().GetView()), name);
  ASSERT_EQ(Page<PropertyPage>(), &page) << "in the view it had";
  bool five = false;
  // Panel has size 10 and Inner has size 5, so a "5" among the focused node's attributes tells the
  // inner node from the outer one.
  for (const auto& attribute : IDE::Detail::PropertyEditor::kPropertySheet.GetAttributes(page.GetEditor().GetFocus()))
    five = five || AsText(attribute.Get<2>().GetView()) == "5";
  EXPECT_TRUE(five) << "the node of Inner has the focus";
  EXPECT_EQ(&GLX::Core::desktop->GetFocus(), static_cast<GLX::Core::Object*>(mPanel.Get()))
      << "the keyboard focus stays where it was";
}

/// The property page on a sheet that styles a panel in a window.
class BuilderLiveEditTest : public BuilderPagesTest {
 protected:
  void SetUp() override {
    BuilderPagesTest::SetUp();
    // The window fitter is a global function pointer. It is replaced by one that does nothing
    // while the test's window exists, and the old one is kept for TearDown, as the pointer would
    // otherwise stay changed for later tests.
    mSavedFitter = GLX::Detail::st_fitwindow;
    GLX::Detail::st_fitwindow = [](GLX::Core::Window&) {};
    mPath = Write("look.txt", kSheet);
    // Fetched through the pool, since the tests wait for the running sheet to pick up edits and
    // file changes by itself while the timer ticks.
    mSheet = GLX::Detail::RetrieveStyleSheet(*mPool, mPath.GetView(), 1.0f, *mClient).Get();
    ASSERT_TRUE(mSheet.Get());
    mWindow = new (Heap{}) GLX::Testing::QuietWindow();
    const Reference<GLX::Object> content(new (Heap{}) GLX::Object());
    mWindow->SetContent(*content);
    mStyled = new (Heap{}) GLX::Object();
    mStyled->SetParent(*content);
    mStyled->SetStyle(mSheet->QueryChildByID(Key32("Panel"), *mSheet));
    // The ticks run the desktop's frame too, whose pointer pass asks the
    // object under the pointer for its window.
    content->SetSize({100.0f, 100.0f});
    mStyled->SetSize({100.0f, 100.0f});
    // Places the pointer at (10, 10), inside both 100 by 100 objects, before the first tick.
    mWindow->OnMouseMove(10, 10);
    System::TickMainTimer();
    // Opened by the name the sheet itself reports. Entries are keyed by name, so an edit stored
    // under a different spelling of the path would not be this sheet's.
    OpenFile(Text(mSheet->GetFileName().GetView()), true);
  }
  // The styled object goes first, then its window, then the sheet whose style it uses. The fitter
  // is put back once the window reference is gone.
  void TearDown() override {
    mStyled = nullptr;
    mWindow = nullptr;
    mSheet = nullptr;
    GLX::Detail::st_fitwindow = mSavedFitter;
    BuilderPagesTest::TearDown();
  }

  // Refreshes the object before each read, so the values come from its current style and not from
  // the last frame. The reference points into the object's layout data; callers read a field from
  // it and do not keep it over a tick.
  const GLX::Detail::CStyle::Block& Block() const {
    GLX::Core::Object::Internal::Refresh(*mStyled);
    return mStyled->GetLayoutData().cstyle->GetBlock();
  }
  /// Ticks until the panel's opacity is opacity, at most 33 times; the ticks it took.
  int TickUntilOpacity(float opacity) {
    // Comparing floats for equality works because the values waited for, 0.5, 0.25 and 0.125, are
    // exact in binary. A result of 0 means the value was already there. Callers ask for less than
    // 33, so 32 ticks are the most that pass; running out gives 33.
    int ticks = 0;
    while (Block().opacity != opacity && ticks < 33) {
      System::TickMainTimer();
      ++ticks;
    }
    return ticks;
  }

  /// Rewrites the sheet with its file time whole seconds ahead, as file times count whole seconds.
  void Rewrite(const std::string& text) {
    const std::filesystem::path path = mFolder + "/look.txt";
    // The old time is read before the write, which sets a new one. Adding 2 seconds to the old
    // time puts a rewrite ahead of the version before it, even when both writes fall into the same
    // second.
    const auto time = std::filesystem::last_write_time(path);
    Write("look.txt", text);
    std::filesystem::last_write_time(path, time + std::chrono::seconds(2));
  }
  /// Ticks until the sheet has an error record (or none), at most 33 times.
  void TickUntilError(bool error) {
    // Stops as soon as the sheet is in the wanted state but does not say whether it got there, so
    // the callers check GetError themselves.
    for (int i = 0; i < 33 && (mSheet->GetError() != nullptr) != error; ++i) System::TickMainTimer();
  }

  // Two numbers with a fraction, so that a test can edit one and see that the other still counts
  // as a number.
  static constexpr const char* kSheet = "#propertysheet\nPanel:\n{\n\topacity: 0.5;\n\n\tscale: 0.75;\n};\n";

  WString mPath;
  Reference<GLX::StyleSheet, false> mSheet;
  Reference<GLX::Core::Window, false> mWindow;
  Reference<GLX::Object, false> mStyled;
  GLX::Detail::WindowFitter mSavedFitter = nullptr;
};

// A tree edit was packed with every number but plain integers quoted, which
// the style sheet reads as text: the edited value and every other number of
// the sheet dropped out of the running GUI.
TEST_F(BuilderLiveEditTest, AnEditedAttributeShowsLiveWithTheSheetsOtherNumbersKept) {
  ASSERT_EQ(Block().opacity, 0.5f);
  ASSERT_EQ(Block().scale, 0.75f);
  PropertyPage& page = *Page<PropertyPage>();
  const std::wstring name = Text(mSheet->GetFileName().GetView());
  SetValue(page, "opacity", "0.25");
  const auto* data = Entry(L"IDE/Resource/Data", name);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(AsText(data->GetValue().GetView()), AsText(page.GetContent().GetView()));
  EXPECT_NE(Entry(L"IDE/Resource/Time", name), nullptr);
  page.OnUpdate();
  EXPECT_FALSE(page.GetButton(PropertyPage::kReset).CheckState(GLX::kDisabled));
  // Below 33 means that the value arrived before the ticks ran out; the next line reads it once
  // more.
  EXPECT_LT(TickUntilOpacity(0.25f), 33);
  EXPECT_EQ(Block().opacity, 0.25f);
  EXPECT_EQ(Block().scale, 0.75f) << "the number not edited is still one";
  EXPECT_EQ(AsText(data->GetValue().GetView()).find("keymap"), std::string::npos)
      << "the stored sheet holds no key map for the reader to take for a style";

  // The second edit lands within the same second of the clock.
  SetValue(page, "opacity", "0.125");
  EXPECT_LT(TickUntilOpacity(0.125f), 33) << "the second edit shows too";

  // Goes to the editor, which holds the history. One step back from 0.125 is 0.25, the first edit,
  // and not the file's 0.5, so the two edits have to be separate steps.
  EXPECT_TRUE(Press(page.GetEditor(), System::kKeyZ, kControl));
  EXPECT_LT(TickUntilOpacity(0.25f), 33) << "Ctrl+Z takes the change back live";

  EXPECT_TRUE(Click(page, page.GetButton(PropertyPage::kReset)));
  EXPECT_LT(TickUntilOpacity(0.5f), 33) << "Reset brings the file's own value back";
  EXPECT_EQ(Block().scale, 0.75f);
}

// After Reset the tree went on showing the discarded edit, and the next
// edit stored it again with its own change.
TEST_F(BuilderLiveEditTest, AfterResetTheTreeShowsTheFileAndTheNextEditBuildsOnIt) {
  PropertyPage& page = *Page<PropertyPage>();
  SetValue(page, "opacity", "0.25");
  ASSERT_LT(TickUntilOpacity(0.25f), 33);
  EXPECT_TRUE(Click(page, page.GetButton(PropertyPage::kReset)));
  // This is the file's content in its packed layout, which lists scale before opacity while the
  // file has them the other way round. The 0.5 is what shows that the discarded 0.25 is gone from
  // the tree.
  EXPECT_EQ(AsText(page.GetContent().GetView()), "Panel:\n{\n\tscale: 0.75;\n\n\topacity: 0.5;\n};\n\n");
  SetValue(page, "scale", "0.5");
  // Counts its own ticks because TickUntilOpacity watches the other value.
  for (int i = 0; i < 33 && Block().scale != 0.5f; ++i) System::TickMainTimer();
  EXPECT_EQ(Block().scale, 0.5f);
  EXPECT_EQ(Block().opacity, 0.5f) << "the discarded edit stays discarded";
}

TEST_F(BuilderLiveEditTest, ASavedEditReadsBackAsTheSheetShownLive) {
  PropertyPage& page = *Page<PropertyPage>();
  SetValue(page, "opacity", "0.25");
  ASSERT_LT(TickUntilOpacity(0.25f), 33);
  mFiles.saveAnswer = Text(Path("saved.txt").GetView());
  EXPECT_TRUE(Click(page, page.GetButton(PropertyPage::kSave)));
  const std::string saved = ReadFile(mFolder + "/saved.txt");
  EXPECT_EQ(saved, AsText(page.GetContent().GetView()));
  EXPECT_EQ(saved.find("keymap"), std::string::npos) << saved;

  // Reads the saved file as a sheet of its own and styles a fresh object with it, so the values
  // checked come from the disk and not from the sheet that already shows the edit.
  const Reference<GLX::StyleSheet> back = Read(Path("saved.txt"));
  ASSERT_TRUE(back.Get());
  const Reference<GLX::Object> styled(new (Heap{}) GLX::Object());
  styled->SetStyle(back->QueryChildByID(Key32("Panel"), *back));
  GLX::Core::Object::Internal::Refresh(*styled);
  EXPECT_EQ(styled->GetLayoutData().cstyle->GetBlock().opacity, 0.25f);
  EXPECT_EQ(styled->GetLayoutData().cstyle->GetBlock().scale, 0.75f);

  // Opened again, the saved text is the one the page shows: nothing changes.
  Write("look.txt", saved);
  // Passes a copy, as the page's own content is both what is given and what is compared with.
  page.SetContent(WString(), Array<unsigned char>(page.GetContent()));
  EXPECT_EQ(AsText(page.GetContent().GetView()), saved);
}

TEST_F(BuilderLiveEditTest, TheSaveShortcutWritesTheSheetsOwnFileAndTheNextPassShowsIt) {
  // Leaves the property view that SetUp opened, so OpenFile presses F2 here.
  OpenFile(Text(mSheet->GetFileName().GetView()));
  TextPage& page = *Page<TextPage>();
  const std::string typed = "Panel: { opacity: 0.25; scale: 0.75; };\n";
  Array<unsigned char> bytes;
  bytes.Append(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(typed.data()),
                                                    static_cast<unsigned int>(typed.size())));
  // Fills the inner editor and not the page, as typing would, so that the save has to fetch the
  // text from the editor.
  page.GetEditor().SetContent(std::move(bytes));
  GLX::Event save(IDE::TextEditor::kSave);
  EXPECT_TRUE(page.OnMessage(page.GetEditor(), save));
  EXPECT_TRUE(mFiles.saves.empty()) << "a file of its own is no place to ask for";
  // Compared with the typed bytes as they are: the text page writes what was typed and does not
  // lay it out anew, as the property page's packing would.
  EXPECT_EQ(ReadFile(mFolder + "/look.txt"), typed);
  // The file system stamps by its clock's tick, which two writes a moment apart can share: the save as one 100 ms
  // later (whole-second file times asked for a second).
  const std::filesystem::path path = mFolder + "/look.txt";
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::milliseconds(100));
  EXPECT_LT(TickUntilOpacity(0.25f), 33);
}

TEST_F(BuilderLiveEditTest, ASyntaxErrorShowsItsRowAndMarkUntilTheSheetIsMended) {
  OpenFile(Text(mSheet->GetFileName().GetView()));
  TextPage& page = *Page<TextPage>();
  ASSERT_EQ(ErrorRow(page), nullptr);
  // Here "-x" stands where the parser wants a value, which gives the sheet an error record on its
  // next read.
  Rewrite("#propertysheet\nPanel:\n{\n\topacity: -x;\n};\n");
  TickUntilError(true);
  const IDE::ErrorRecord* error = mSheet->GetError();
  ASSERT_NE(error, nullptr);
  // The ticks change the sheet's record; the page's row follows when the panel updates.
  mPanel->OnUpdate();
  Detail::InfoItem* row = ErrorRow(page);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(AsText(ArrayViewOfType<const unsigned char>(
                reinterpret_cast<const unsigned char*>(error->GetValue().Get<2>().GetData()),
                error->GetValue().Get<2>().GetSize())),
            "expected value");
  // The row's key shows the third part of the record and its value the fourth, which is empty for
  // this error.
  EXPECT_EQ(Text(GLX::GetText(row->GetKey(), Key32()).GetView()), L"expected value");
  EXPECT_EQ(Text(GLX::GetText(row->GetValue(), Key32()).GetView()), L"");
  EXPECT_TRUE(page.GetEditor().IsMarked());
  EXPECT_EQ(page.GetEditor().GetErrorLine(), error->GetValue().Get<1>());

  // Puts the good text back with a later time still, so the sheet is read again and drops its
  // record.
  Rewrite(kSheet);
  TickUntilError(false);
  ASSERT_EQ(mSheet->GetError(), nullptr);
  mPanel->OnUpdate();
  EXPECT_EQ(ErrorRow(page), nullptr) << "the row leaves";
  EXPECT_FALSE(page.GetEditor().IsMarked());
  EXPECT_NE(AsText(page.GetContent().GetView()).find("0.5"), std::string::npos) << "the mended text shows";
}

/// The search steps: the pattern typed, then each way a search runs; the stored hit after each.
TEST_F(BuilderPagesTest, SearchSelectsEachMatchInTurnWrapsOnceAndDropsAMissingPattern) {
  // "bc" is found at 1 and 4 and "c" first at 2. The positions are counted from 0.
  mLocator->files[L"find.cfg"] = "abcabc";
  OpenFile(L"find.cfg");
  TextPage& page = *Page<TextPage>();
  // The hit is stored as a property of the page, and -1 is the default for when there is none.
  // That makes a dropped hit and a search not yet run look alike.
  const auto hit = [&] { return Setter<long>::Get(page, TextPage::kSearchKey, -1); };
  // Asks the page for its row on each call, because Escape removes the row and Ctrl+F makes a new
  // one; a reference kept over these would be stale.
  const auto field = [&]() -> GLX::Label& {
    GLX::Object* row = page.GetSearchField();
    EXPECT_NE(row, nullptr);
    return static_cast<Detail::InfoItem&>(*row).GetValue();
  };
  const auto type = [&](const wchar_t* text) { GLX::SetText(field(), WString(text), Key32()); };
  // Sends the message the field gives when its text is confirmed. Setting the text alone does not
  // search, so type is followed by this.
  const auto confirm = [&] { return GLX::Event::Emit(field(), Key32("Complete"), Data::Dynamic()); };

  ASSERT_TRUE(Press(page, System::kKeyF, kControl));
  type(L"bc");
  EXPECT_TRUE(confirm());
  EXPECT_EQ(hit(), 1);
  EXPECT_TRUE(Press(page, System::kKeyF3, 0));
  EXPECT_EQ(hit(), 4);
  EXPECT_TRUE(Press(page, System::kKeyF3, 0));
  EXPECT_EQ(hit(), 1) << "wrapped to the start";

  type(L"zz");
  EXPECT_TRUE(confirm());
  EXPECT_EQ(hit(), -1) << "no match drops the hit";

  type(L"");
  std::vector<long> steps;
  for (int i = 0; i < 8; ++i) {
    confirm();
    steps.push_back(hit());
  }
  // From no hit, the first confirm lands on 0 and each further one moves on by one. Position 6,
  // the end of the six characters, still matches an empty pattern, and the eighth step goes back
  // to 0.
  EXPECT_EQ(steps, (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 0})) << "an empty pattern steps by one and wraps";

  ASSERT_TRUE(Press(page, System::kKeyF, kControl));
  EXPECT_EQ(hit(), -1) << "a new field starts over";
  type(L"c");
  confirm();
  EXPECT_EQ(hit(), 2);

  const auto textFocused = [&] {
    return &GLX::Core::desktop->GetFocus() == static_cast<GLX::Core::Object*>(&page.GetEditor());
  };
  ASSERT_FALSE(textFocused()) << "the field has the focus";
  EXPECT_TRUE(Press(page, System::kKeyEscape, 0));
  EXPECT_EQ(page.GetSearchField(), nullptr);
  EXPECT_TRUE(textFocused()) << "Escape gives the text the focus";
  ASSERT_TRUE(Press(page, System::kKeyF, kControl));
  ASSERT_FALSE(textFocused());
  GLX::Event lose(GLX::MsgID::kLoseFocus);
  // Calls the field's handler with the message itself, so the test does not depend on how the
  // desktop moves the focus.
  EXPECT_TRUE(TextPage::OnSearchMsg(field(), lose, page));
  EXPECT_EQ(page.GetSearchField(), nullptr) << "losing the focus closes it";
  EXPECT_TRUE(textFocused());
}

TEST_F(BuilderPagesTest, AnErrorShowsItsRowAndMarkAndClearingTakesBothAway) {
  mLocator->files[L"bad.txt"] = "one\ntwo\n";
  OpenFile(L"bad.txt");
  TextPage& page = *Page<TextPage>();
  // The escapes are the UTF-8 bytes of U+201C and U+201D. Reading them one byte per character
  // would give six characters in place of the two quotes.
  const ErrorRecord error(WString(L"bad.txt"), 1u, CString("Syntax"), CString("expected \xE2\x80\x9C;\xE2\x80\x9D"));
  page.SetError(&error);
  GLX::Object* row = nullptr;
  for (GLX::Core::Object* child = page.GetLast(); child; child = child->GetPrevious())
    if (child->IsA<Detail::InfoItem>() && static_cast<GLX::Object*>(child)->GetID() == TextPage::kErrorKey)
      row = static_cast<GLX::Object*>(child);
  ASSERT_NE(row, nullptr);
  auto& info = static_cast<Detail::InfoItem&>(*row);
  EXPECT_EQ(Text(GLX::GetText(info.GetKey(), Key32()).GetView()), L"Syntax");
  EXPECT_EQ(Text(GLX::GetText(info.GetValue(), Key32()).GetView()), L"expected \u201C;\u201D") << "read as UTF-8";
  EXPECT_TRUE(page.GetEditor().IsMarked());
  EXPECT_EQ(page.GetEditor().GetErrorLine(), 1u);

  // Shown a second time without clearing, so the page has to reuse its row. No search field is
  // open, so counting InfoItems counts error rows.
  page.SetError(&error);
  unsigned int rows = 0;
  for (GLX::Core::Object* child = page.GetLast(); child; child = child->GetPrevious())
    rows += child->IsA<Detail::InfoItem>() ? 1 : 0;
  EXPECT_EQ(rows, 1u) << "the same row shows the next error";

  page.SetError(nullptr);
  // The row is recognised as cleared by its id and not by being gone, which lets a new error get a
  // row of its own while this one leaves.
  EXPECT_NE(row->GetID(), TextPage::kErrorKey);
  EXPECT_FALSE(page.GetEditor().IsMarked());
}

TEST_F(BuilderPagesTest, AnEditedCopyDimsTheTextAndEditFollowsTheLocalFile) {
  const std::wstring name = Text(Write("plain.cfg", "text").GetView());
  OpenFile(name);
  TextPage& page = *Page<TextPage>();
  page.OnUpdate();
  EXPECT_FALSE(page.GetEditButton().CheckState(GLX::kDisabled));
  EXPECT_FLOAT_EQ(GLX::GetOpacity(page.GetEditor(), Key32()), 1.0f);
  EXPECT_EQ(page.GetEditor().MouseEnabled(), 1u) << "the text takes clicks";
  // Written to the settings behind the page's back, so the page has to notice the copy in its own
  // update.
  Edit(name, "edited");
  page.OnUpdate();
  EXPECT_FLOAT_EQ(GLX::GetOpacity(page.GetEditor(), Key32()), IDE::TextEditor::kDisabledOpacity);
  EXPECT_EQ(page.GetEditor().MouseEnabled(), 0x100u) << "and now none: they stop at it";
  EXPECT_FALSE(page.GetSaveButton().CheckState(GLX::kDisabled));

  mLocator->files[L"embedded.cfg"] = "text";
  // Same page object, other file. This name exists in mLocator alone, so there is no path to hand
  // to another program, and the text is dimmed without any edited copy.
  OpenFile(L"embedded.cfg");
  page.OnUpdate();
  EXPECT_TRUE(page.GetEditButton().CheckState(GLX::kDisabled)) << "no local file to open";
  EXPECT_FLOAT_EQ(GLX::GetOpacity(page.GetEditor(), Key32()), IDE::TextEditor::kDisabledOpacity);
}

TEST_F(BuilderPagesTest, TheSaveShortcutAsksForAPlaceForAResourceAndWritesALinkedFile) {
  mLocator->files[L"embedded-only.cfg"] = "embedded";
  OpenFile(L"embedded-only.cfg");
  TextPage& page = *Page<TextPage>();
  GLX::Event save(IDE::TextEditor::kSave);
  EXPECT_TRUE(page.OnMessage(page.GetEditor(), save));
  // The name has no folder, so writing to it as a path would put a file into the current
  // directory.
  EXPECT_FALSE(std::filesystem::exists("embedded-only.cfg")) << "nothing in the working directory";
  ASSERT_EQ(mFiles.saves.size(), 1u) << "the user is asked for a place";
  // The type offered is the name's ending and the proposed name is the resource's own. The chooser
  // then answers with an empty path.
  EXPECT_EQ(mFiles.saves[0], L"Save|cfg|embedded-only.cfg");

  const std::string linked = mFolder + "/linked.cfg";
  Write("linked.cfg", "before");
  mLocator->files[L"linked-res.cfg"] = "embedded";
  // The link is in place before the file is opened, so the page loads the linked text and not the
  // one in mLocator.
  Link(L"linked-res.cfg", linked);
  OpenFile(L"linked-res.cfg");
  EXPECT_EQ(AsText(page.GetContent().GetView()), "before") << "the link is what the page shows";
  // As typed into the text.
  const std::string typed = "after";
  Array<unsigned char> bytes;
  bytes.Append(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(typed.data()),
                                                    static_cast<unsigned int>(typed.size())));
  page.GetEditor().SetContent(std::move(bytes));
  EXPECT_TRUE(page.OnMessage(page.GetEditor(), save));
  // Still the one question from the first half: a linked file has a place to be written to.
  EXPECT_EQ(mFiles.saves.size(), 1u);
  EXPECT_EQ(ReadFile(linked), "after") << "the shown text is written to the linked file";
}

TEST_F(BuilderPagesTest, EditOpensTheLocalPathWithTheDesktopsOpener) {
  const std::wstring name = Text(Write("open-me.cfg", "x").GetView());
  std::filesystem::create_directories(mFolder + "/bin");
  const std::string stub = mFolder + "/bin/xdg-open";
  {
    std::ofstream out(stub);
    // The script writes its first argument to "launched" with no newline after it, so the file can
    // be compared with the path exactly.
    out << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << mFolder << "/launched\"\n";
  }
  std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
  const char* saved = std::getenv("PATH");
  // Copied into a string at once, because the pointer from getenv may not survive the setenv
  // below.
  const std::string old = saved ? saved : "";
  setenv("PATH", (mFolder + "/bin:" + old).c_str(), 1);
  OpenFile(name);
  TextPage& page = *Page<TextPage>();
  EXPECT_TRUE(Click(page, page.GetEditButton()));
  // Put back right after the click, so the changed PATH does not reach later tests.
  setenv("PATH", old.c_str(), 1);
  // The opener runs as a process of its own and the click does not wait for it. The loop looks for
  // its file every 20 ms, for about 2 seconds at most.
  for (int i = 0; i < 100 && !std::filesystem::exists(mFolder + "/launched"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ReadFile(mFolder + "/launched"), mFolder + "/open-me.cfg");
}

}  // namespace
}  // namespace Vantor::IDE
