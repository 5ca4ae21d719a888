/*
 * Drives a preset menu inside a real window and judges it by its effects: the files the page was
 * asked to open, the names listed, the text shown and the dialogs started. A test makes folders of
 * presets on disk, points the menu at one, optionally loads a preset, and then steps, presses or
 * types. Effects that arrive through the event loop are awaited with RunUntil or Key, while the
 * others are checked at once. The page's record of opened files is shared state, so Load clears it
 * and tests clear it between steps to count only what the menu opened.
 */
#include "instrument/ui/tests/EditorWindowTesting.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/tests/HangWatch.h"
#include "instrument/app/Folders.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/PresetMenuImpl.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// A preset menu in the header of an editor page filling a window of the X11
// layer, over a module whose presets end in "tp"; keys are typed by xdotool
// and zenity is a script that logs its arguments (ScriptedProgram). The
// page writes down every file the menu opens.

namespace Plexa::Testing {
namespace {

using Vantor::Reference;
using Vantor::System::Testing::ScriptedProgram;

// The last argument is the ending of the preset files, which the file names in these tests have to
// match exactly.
const Engine::Class kTpClass(81, L"Tp Engine", Vantor::Key32("TpEngine"), 3, 0x3000000, L"tp");

// Widens character by character without decoding, as Narrow does the other way, so only ASCII text
// survives the round trip. The folder and file names used here keep to that.
std::wstring WideOf(const std::string& text) { return std::wstring(text.begin(), text.end()); }
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Puts the menu into the page's header and offers helpers that either act like a user or turn the
// menu's state into plain strings that are easy to compare.
class PresetMenuOnXServerTest : public EditorWindowTest {
 protected:
  PresetMenuOnXServerTest() : EditorWindowTest("/tmp/kerf-presetmenu-XXXXXX", kTpClass) {}

  void SetUp() override {
    EditorWindowTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked here before the page and its owner are used.
    if (IsSkipped() || HasFatalFailure()) return;
    page->SetParent(*owner);
    page->SetRect({0, 0, 300, 200});
    // The concrete type is needed because the tests reach the parts of the menu, such as its
    // drop-down and buttons.
    menu = &static_cast<PresetMenuImpl&>(*PresetMenu::Create(*page));
    menu->SetParent(page->EnableHeader().GetLeftGroup());
  }
  // Also runs when SetUp stopped early, in which case there is no menu to close. Otherwise the
  // drop-down is closed while the menu still exists, and the handles are dropped before the base
  // fixture takes the window down.
  void TearDown() override {
    if (menu.Get()) menu->GetDropDown().GetBehaviour().Close();
    menu = nullptr;
    number = nullptr;
    EditorWindowTest::TearDown();
  }
  void OnFillModule() override {
    // Kept so that a test can change the module: setting this number is what turns a preset into
    // an edited one.
    number = &Nodal::Testing::Make<Nodal::Testing::Number>(module->Edit(), Vantor::Key32(1u));
  }

  /// The X keyboard focus on the window, so that typed keys reach the desktop's focus.
  void FocusWindow() {
    // Xlib buffers requests, so the synchronisation follows at once and the focus change is not
    // left waiting when a test types its first key.
    XSetInputFocus(mPeer, GetXWindow(*mPlatform), RevertToPointerRoot, CurrentTime);
    SyncServer();
  }
  /// A folder of presets, each a copy of one the module saved, the module
  /// itself back to nothing loaded; names without "." are folders.
  std::string MakeFolder(const std::string& name, const std::vector<std::string>& files) {
    // The returned path ends in a slash, so callers simply append a file name to it.
    const std::string made = folder + "/" + name + "/";
    std::filesystem::create_directories(made);
    const std::string seed = folder + "/seed.tp";
    // The seed is saved, and the page reset, only while the seed file does not exist. A later call
    // therefore leaves a loaded preset alone, and a test that needs nothing loaded must reset the
    // page itself.
    if (!std::filesystem::exists(seed)) {
      EXPECT_TRUE(module->Save(Wide(WideOf(seed)).GetView(), false));
      page->Reset();
    }
    for (const std::string& file : files) {
      // A dot in the name is the only test: "loop.wav" becomes a copy of the preset under another
      // ending, while "sub" and "tp" become folders. Copying onto an existing file throws, so the
      // same file cannot be made twice in one folder.
      if (file.find('.') == std::string::npos)
        std::filesystem::create_directories(made + file);
      else
        std::filesystem::copy_file(seed, made + file);
    }
    return made;
  }
  void SetPath(const std::string& path) { menu->SetPath(Wide(WideOf(path)).GetView()); }
  // Opens through the page and not through the menu, then forgets the record, so what Opened
  // reports afterwards was opened later. A failed check leaves only this helper, not the calling
  // test.
  void Load(const std::string& path) {
    ASSERT_TRUE(page->Open(Wide(WideOf(path)).GetView()));
    page->opened.clear();
  }
  /// The display names of the drop-down's list, as its items show them.
  std::vector<std::string> Listed() const {
    std::vector<std::string> names;
    for (const auto& entry : menu->GetShownList()) names.push_back(Narrow(Str(entry.key.GetView())));
    // The names come from the menu's own data, so the list control is checked to have the same
    // number of items.
    EXPECT_EQ(menu->GetList().GetNumItem(), names.size());
    return names;
  }
  std::vector<std::string> Opened() const {
    std::vector<std::string> paths;
    for (const std::wstring& path : page->opened) paths.push_back(Narrow(path));
    return paths;
  }
  std::string Shown() const {
    return Narrow(Str(Vantor::GLX::GetText(menu->GetDropDown(), Vantor::Key32()).GetView()));
  }
  bool DropDownOpen() const {
    // The drop-down counts as open while its menu property holds an object.
    return Vantor::Data::Detail::Setter<Vantor::GLX::Object>::Get(menu->GetDropDown(), Vantor::GLX::Property::kMenu);
  }
  /// The preset menu's children, oldest first, by name.
  std::vector<std::string> Row() const {
    std::vector<std::string> row;
    // Starts at the last child and goes backwards, which gives the oldest first. Children are
    // recognised by address, and an unexpected one appears as "?" so that a comparison fails
    // visibly.
    for (const Vantor::GLX::Core::Object* child = menu->GetLast(); child; child = child->GetPrevious()) {
      if (child == &menu->GetPrevious()) row.push_back("prev");
      else if (child == &menu->GetNext()) row.push_back("next");
      else if (child == &menu->GetDropDown()) row.push_back("drop-down");
      else if (child == &menu->GetEmbedIndicator()) row.push_back("embed");
      else if (child == &menu->GetSave()) row.push_back("save");
      else row.push_back("?");
    }
    return row;
  }
  /// Presses object with the primary (or secondary) button; the object that took it.
  Vantor::GLX::Object& Press(Vantor::GLX::Object& object, bool right) {
    // The event goes straight to the object without passing through the X server, so neither the
    // pointer nor the object's place on screen matters. Which button is meant travels in the
    // shared fields, which are attached before the event is sent.
    Vantor::Data::Dynamic fields;
    Vantor::Data::Detail::Setter<bool>::Set(fields, Vantor::GLX::Property::kRmb, right);
    Vantor::GLX::Event press(Vantor::GLX::MsgID::kMouseDown);
    press.Share(fields);
    return object.Emit(press);
  }
  /// The title of each file dialog since the last Script.
  std::vector<std::string> DialogTitles() const {
    std::vector<std::string> titles;
    for (const ScriptedProgram::Arguments& run : zenity->Runs())
      for (const std::string& argument : run)
        if (argument.rfind("--title=", 0) == 0) titles.push_back(argument.substr(8));
    return titles;
  }

  Reference<Nodal::Testing::Number, false> number;
  Reference<PresetMenuImpl, false> menu;

 private:
  Vantor::System::Linux::HangWatch mHangWatch{std::chrono::seconds(100)};
};

TEST_F(PresetMenuOnXServerTest, ListsTheFoldersPresetsInCodePointOrderAndAPlaceholderForNone) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> listed;
  };
  // By code point "A" is 65, "a" 97 and "b" 98, which gives the first order. In the second case
  // "x.TP" fails on its case and "tp" is a folder without a dot, so "c" alone remains. An empty
  // folder still gives one row, the placeholder.
  const Case cases[] = {
      {"upper case first", {"b.tp", "A.tp", "a.tp"}, {"A", "a", "b"}},
      {"the extension's case counts, folders and samples are no presets",
       {"x.TP", "c.tp", "loop.wav", "sub", "tp"},
       {"c"}},
      {"an empty folder", {}, {"No Presets"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SetPath(MakeFolder(test.name, test.files));
    menu->Open();
    ASSERT_TRUE(DropDownOpen());
    EXPECT_EQ(Listed(), test.listed);
    // Closed again so that the next case opens the drop-down anew on its own folder.
    menu->GetDropDown().GetBehaviour().Close();
  }
}

TEST_F(PresetMenuOnXServerTest, ThePlaceholderLoadsNothing) {
  SetPath(MakeFolder("empty", {}));
  menu->Open();
  ASSERT_TRUE(DropDownOpen());
  // Selecting the placeholder succeeds like any other row; the point is that no file is opened by
  // it.
  EXPECT_TRUE(menu->GetList().Select(0)) << "the placeholder refuses nothing";
  EXPECT_TRUE(Opened().empty());
}

TEST_F(PresetMenuOnXServerTest, PreviousAndNextStepThroughThePresetsBesideTheLoadedOneWrapping) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::string loaded;  // empty: nothing
    bool next;
    std::string opened;
  };
  // With A, B and C in the folder, next from C wraps to A and previous from A wraps to C. With
  // nothing loaded there is no place to step from, and both directions open the first preset in
  // sorted order, not the first one created.
  const Case cases[] = {
      {"next from the last gives the first", {"A.tp", "B.tp", "C.tp"}, "C.tp", true, "A.tp"},
      {"previous from the last", {"A.tp", "B.tp", "C.tp"}, "C.tp", false, "B.tp"},
      {"previous from the first gives the last", {"A.tp", "B.tp", "C.tp"}, "A.tp", false, "C.tp"},
      // Ab.wav sorts between A.tp and B.tp; next used to open it.
      {"a sample beside the presets is stepped over", {"A.tp", "Ab.wav", "B.tp"}, "A.tp", true, "B.tp"},
      {"nothing loaded: next opens the first", {"B.tp", "A.tp", "x.wav"}, "", true, "A.tp"},
      {"nothing loaded: previous opens the first too", {"B.tp", "A.tp"}, "", false, "A.tp"},
  };
  int index = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case has its own folder, "step0", "step1" and so on; files left by an earlier case
    // would otherwise join the list.
    const std::string presets = MakeFolder("step" + std::to_string(index++), test.files);
    // The case before left a preset loaded, and the cases that start from nothing depend on this
    // reset.
    page->Reset();
    SetPath(presets);
    if (!test.loaded.empty()) Load(presets + test.loaded);
    page->opened.clear();
    test.next ? menu->LoadNext() : menu->LoadPrevious();
    // Comparing the whole record also proves that one step opens exactly one file.
    EXPECT_EQ(Opened(), (std::vector<std::string>{presets + test.opened}));
  }
}

TEST_F(PresetMenuOnXServerTest, ADeletedFileStepsToTheCurrentFoldersFirstPreset) {
  const std::string presets = MakeFolder("current", {"K.tp", "J.tp"});
  // "z.tp" is a decoy: it would be opened if the step still used the folder of the deleted file.
  // The expected "J.tp" comes first by name in the menu's current folder although it was created
  // second.
  const std::string other = MakeFolder("other", {"gone.tp", "z.tp"});
  SetPath(presets);
  Load(other + "gone.tp");
  std::filesystem::remove(other + "gone.tp");
  menu->LoadPrevious();
  EXPECT_EQ(Opened(), (std::vector<std::string>{presets + "J.tp"}));
}

TEST_F(PresetMenuOnXServerTest, TheButtonsStepAndSaveAndARightPressGoesOn) {
  const std::string presets = MakeFolder("buttons", {"A.tp", "B.tp", "C.tp"});
  // The menu's folder is not set in this test, so the steps are taken among the files beside the
  // loaded preset: B to C, and then back to B.
  Load(presets + "B.tp");
  EXPECT_EQ(&Press(menu->GetNext(), false), menu.Get());
  EXPECT_EQ(Opened(), (std::vector<std::string>{presets + "C.tp"}));
  page->opened.clear();
  EXPECT_EQ(&Press(menu->GetPrevious(), false), menu.Get());
  EXPECT_EQ(Opened(), (std::vector<std::string>{presets + "B.tp"}));
  page->opened.clear();
  // The menu takes presses with the primary button itself, but a secondary press has to end up at
  // another object.
  EXPECT_NE(&Press(menu->GetNext(), true), menu.Get());
  EXPECT_TRUE(Opened().empty()) << "a right press steps nowhere";
  // The scripted dialog exits with 1, as zenity does when cancelled, so pressing save leaves just
  // its title to check.
  zenity->Script({"exit 1"});
  EXPECT_EQ(&Press(menu->GetSave(), false), menu.Get());
  EXPECT_EQ(DialogTitles(), (std::vector<std::string>{"Save Preset"}));
}

TEST_F(PresetMenuOnXServerTest, TheDropDownNamesThePresetAndMarksItWhileEdited) {
  // The text is awaited because the menu follows changes of the module through the event loop. The
  // save button's selected state must change along with the star.
  ASSERT_TRUE(RunUntil([&] { return Shown() == "New"; })) << Shown();
  EXPECT_FALSE(menu->GetSave().CheckState(Vantor::GLX::kSelected));
  number->Set(3);
  ASSERT_TRUE(RunUntil([&] { return Shown() == "New *"; })) << Shown();
  EXPECT_TRUE(menu->GetSave().CheckState(Vantor::GLX::kSelected));
  // The file is named "New" on purpose: the shown name stays the same, so only the star can make
  // the difference.
  const std::string saved = folder + "/mine/New.tp";
  std::filesystem::create_directories(folder + "/mine");
  ASSERT_TRUE(module->Save(Wide(WideOf(saved)).GetView(), false));
  ASSERT_TRUE(RunUntil([&] { return Shown() == "New"; })) << Shown();
  EXPECT_FALSE(menu->GetSave().CheckState(Vantor::GLX::kSelected));
}

TEST_F(PresetMenuOnXServerTest, AMonolithShowsTheIndicatorBeforeSaveAndSavesWithSamples) {
  EXPECT_TRUE(RunUntil([&] { return Shown() == "New"; }));
  EXPECT_EQ(Row(), (std::vector<std::string>{"prev", "next", "drop-down", "save"})) << "a plain module without resources";
  std::filesystem::create_directories(folder + "/mine");
  // Saved with the second argument true, unlike the seed, and the row then grows from four
  // children to five.
  ASSERT_TRUE(module->Save(Wide(WideOf(folder + "/mine/Packed.tp")).GetView(), true));
  ASSERT_TRUE(RunUntil([&] { return Row().size() == 5; })) << Shown();
  // The indicator is added later than the save button and yet must stand before it, so the
  // position is checked and not only the count.
  EXPECT_EQ(Row(), (std::vector<std::string>{"prev", "next", "drop-down", "embed", "save"}));
  EXPECT_EQ(&Press(menu->GetEmbedIndicator(), false), menu.Get()) << "any child's press ends here";
  zenity->Script({"exit 1"});
  Press(menu->GetSave(), false);
  EXPECT_EQ(DialogTitles(),
            (std::vector<std::string>{"Save Preset with Samples Embedded: the samples go inside the file"}));
  // After the reset the indicator has to leave the row again, which brings it back to four.
  page->Reset();
  EXPECT_TRUE(RunUntil([&] { return Row().size() == 4; })) << "a reset is no monolith";
}

TEST_F(PresetMenuOnXServerTest, FactoryPresetsMoveTheFolderOthersLeaveIt) {
  const std::string start = MakeFolder("start", {"s.tp"});
  const std::string user = MakeFolder("user", {"u.tp"});
  std::filesystem::create_directories(folder + "/shared/Orvane/Kerf/Factory Library/Bass");
  const std::string factory = folder + "/shared/Orvane/Kerf/Factory Library/Bass/";
  // The seed exists by now because the MakeFolder calls above have saved it.
  std::filesystem::copy_file(folder + "/seed.tp", factory + "f.tp");
  SetPath(start);
  Load(user + "u.tp");
  // Waiting for the name first shows that the menu has taken in the load. Without the wait, the
  // check that the folder stayed the same could pass before anything had happened.
  ASSERT_TRUE(RunUntil([&] { return Shown() == "u"; }));
  EXPECT_EQ(Narrow(Str(menu->GetFolder().GetView())), start);
  // The bar shows just the last part of the folder's path, here "start" and below "Bass".
  EXPECT_EQ(Narrow(Str(Vantor::GLX::GetText(menu->GetFolderBar(), Vantor::Key32()).GetView())), "start");
  Load(factory + "f.tp");
  ASSERT_TRUE(RunUntil([&] { return Shown() == "f"; }));
  EXPECT_EQ(Narrow(Str(menu->GetFolder().GetView())), factory);
  EXPECT_EQ(Narrow(Str(Vantor::GLX::GetText(menu->GetFolderBar(), Vantor::Key32()).GetView())), "Bass");
}

TEST_F(PresetMenuOnXServerTest, OpeningSelectsTheLoadedPresetAndKeysLoadWhileItStaysOpen) {
  const std::string presets = MakeFolder("keys", {"A.tp", "B.tp", "C.tp"});
  SetPath(presets);
  Load(presets + "A.tp");
  // Typed keys go to the window that has the X focus, so this comes before the first key.
  FocusWindow();
  menu->Open();
  ASSERT_TRUE(DropDownOpen());
  EXPECT_TRUE(menu->GetList().OnIsSelected(0));
  EXPECT_TRUE(Opened().empty()) << "opening loads nothing";
  // Each Down moves the selection and loads at once: from A to B, then to C. Each wait is for the
  // exact number of opened files, so a key that loaded twice could be noticed.
  ASSERT_TRUE(Key("Down", [&] { return Opened().size() == 1; })) << Opened().size();
  ASSERT_TRUE(Key("Down", [&] { return Opened().size() == 2; })) << Opened().size();
  EXPECT_EQ(Opened(), (std::vector<std::string>{presets + "B.tp", presets + "C.tp"}));
  EXPECT_TRUE(DropDownOpen());
  // Return opens the selected item and closes the drop-down.
  ASSERT_TRUE(Key("Return", [&] { return Opened().size() == 3; })) << Opened().size();
  // Return opens C a second time, which is why three files are recorded though only two differ.
  EXPECT_EQ(Opened().back(), presets + "C.tp");
  EXPECT_TRUE(RunUntil([&] { return !DropDownOpen(); }));
}

TEST_F(PresetMenuOnXServerTest, AClickedPresetLoadsAndClosesTheDropDown) {
  const std::string presets = MakeFolder("click", {"A.tp", "B.tp"});
  SetPath(presets);
  menu->Open();
  ASSERT_TRUE(DropDownOpen());
  // The row's object can only be searched for once the list has made its items, so the test waits
  // for more than one.
  ASSERT_TRUE(RunUntil([&] { return menu->GetList().GetCachedCount() > 1; }));
  Vantor::GLX::Object* item = nullptr;
  for (Vantor::GLX::Core::Object* child = menu->GetList().GetFirst(); child; child = child->GetNext())
    if (menu->GetList().OnGetIndex(static_cast<Vantor::GLX::Object&>(*child)) == 1)
      item = static_cast<Vantor::GLX::Object*>(child);
  ASSERT_NE(item, nullptr);
  // Pressed as the window delivers a click; without the framework's styles the items have no width.
  Press(*item, false);
  ASSERT_TRUE(RunUntil([&] { return Opened().size() == 1; }));
  EXPECT_EQ(Opened(), (std::vector<std::string>{presets + "B.tp"}));
  EXPECT_TRUE(RunUntil([&] { return !DropDownOpen(); }));
}

TEST_F(PresetMenuOnXServerTest, BrowseCancelledReopensTheDropDownWithTheFolderMenuOpen) {
  const std::string presets = MakeFolder("browse", {"A.tp"});
  SetPath(presets);
  menu->Open();
  ASSERT_TRUE(DropDownOpen());
  // The first entry is dereferenced below, so it must exist.
  ASSERT_TRUE(menu->GetFolderMenu().GetContent().GetFirst());
  // The newest entry is "Browse".
  auto& browse = static_cast<Vantor::GLX::Object&>(*menu->GetFolderMenu().GetContent().GetFirst());
  EXPECT_EQ(Narrow(Str(Vantor::GLX::GetText(browse, Vantor::Key32()).GetView())), "Browse");
  zenity->Script({""});
  Press(browse, false);
  // Read without waiting: the test relies on the press returning only after the dialog has run.
  EXPECT_EQ(DialogTitles(), (std::vector<std::string>{"Select Preset Folder"}));
  EXPECT_TRUE(DropDownOpen());
  // The drop-down is open as soon as the press returns, while the folder menu opens later and is
  // awaited.
  EXPECT_TRUE(RunUntil([&] { return menu->GetFolderMenu().IsOpen(); }));
  EXPECT_EQ(Narrow(Str(menu->GetFolder().GetView())), presets);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(Opened().empty());
}

TEST_F(PresetMenuOnXServerTest, BrowseToAChosenFolderListsItsPresets) {
  const std::string presets = MakeFolder("from", {"A.tp"});
  const std::string chosen = MakeFolder("chosen", {"X.tp", "Y.tp"});
  SetPath(presets);
  menu->Open();
  ASSERT_TRUE(DropDownOpen());
  auto& browse = static_cast<Vantor::GLX::Object&>(*menu->GetFolderMenu().GetContent().GetFirst());
  zenity->Script({chosen});
  Press(browse, false);
  ASSERT_EQ(zenity->Runs().size(), 1u);
  // Only the beginning of the argument is compared, so a slash after the folder name makes no
  // difference.
  EXPECT_NE(zenity->Log().find("--filename=" + folder + "/from"), std::string::npos) << "starts at the current folder";
  EXPECT_EQ(Narrow(Str(menu->GetFolder().GetView())), chosen);
  // The drop-down is not reopened by the test, so the list must have been refilled while it was
  // open.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"X", "Y"}));
  EXPECT_TRUE(DropDownOpen());
}

TEST_F(PresetMenuOnXServerTest, AUserFolderEntryMovesTheListThereAndKeepsTheDropDownOpen) {
  const std::string presets = MakeFolder("first", {"A.tp"});
  // Without stored folders the user's are the documents folder and the desktop.
  const std::string documents = MakeFolder("documents", {"D.tp"});
  SetPath(presets);
  menu->Open();
  ASSERT_TRUE(DropDownOpen());
  // The entry is found by its text, the last part of the folder's path, so the test does not
  // depend on how the entries are ordered.
  Vantor::GLX::Object* entry = nullptr;
  for (Vantor::GLX::Core::Object* child = menu->GetFolderMenu().GetContent().GetFirst(); child;
       child = child->GetNext()) {
    auto& object = static_cast<Vantor::GLX::Object&>(*child);
    if (Narrow(Str(Vantor::GLX::GetText(object, Vantor::Key32()).GetView())) == "documents") entry = &object;
  }
  ASSERT_NE(entry, nullptr);
  Press(*entry, false);
  EXPECT_TRUE(DropDownOpen());
  EXPECT_EQ(Narrow(Str(menu->GetFolder().GetView())), documents);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"D"}));
  EXPECT_TRUE(zenity->Runs().empty()) << "a folder entry asks nothing";
}

TEST_F(PresetMenuOnXServerTest, EncodeWritesTheFolderAndDecodeAppliesAnExistingOne) {
  const std::string a = MakeFolder("A", {});
  SetPath(a);
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  menu->Encode(encoder);
  std::string expected;
  // Each character becomes two bytes, low byte first: "A" is written as 0x41 and 0x00. All the
  // characters are ASCII, so the second byte is zero.
  for (char c : a) expected += std::string{c, '\0'};
  // The count of characters comes first in two bytes, low byte first. A path of 300 characters
  // would start with 0x2C and 0x01, since 300 = 1 * 256 + 44.
  const std::string count{static_cast<char>(a.size() & 0xFF), static_cast<char>(a.size() >> 8)};
  EXPECT_EQ(std::string(bytes.GetData(), bytes.GetData() + bytes.GetSize()), count + expected);

  struct Case {
    const char* name;
    std::string bytes;
    std::string folder;
  };
  const std::string b = MakeFolder("B", {});
  // Here the high byte of the count is written as zero, which holds for paths of fewer than 256
  // characters.
  std::string bBytes{static_cast<char>(b.size()), '\0'};
  for (char c : b) bBytes += std::string{c, '\0'};
  // The cases build on each other: the first moves the menu from folder A to B, and the others
  // must leave it at B. The lengths are given explicitly because the bytes contain zeros. The
  // second case is a count of 3 and then three characters, 2 + 6 = 8 bytes; the third lacks its
  // last character; the fourth has one of the two count bytes.
  const Case cases[] = {
      {"an existing folder", bBytes, b},
      {"one that has gone", std::string("\x03\x00/\x00Z\x00/\x00", 8), b},
      {"fewer units than the count", bBytes.substr(0, bBytes.size() - 2), b},
      {"no count", std::string("\x01", 1), b},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Vantor::Data::Decoder decoder(Vantor::ArrayViewOfType<const unsigned char>(
        reinterpret_cast<const unsigned char*>(test.bytes.data()), static_cast<unsigned int>(test.bytes.size())));
    menu->Decode(decoder);
    EXPECT_EQ(Narrow(Str(menu->GetFolder().GetView())), test.folder);
  }
}

}  // namespace
}  // namespace Plexa::Testing
