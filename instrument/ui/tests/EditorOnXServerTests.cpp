/*
 * Tests an editor page by the traces its actions leave: the arguments zenity was run with, files
 * on disk, the recent list and the page's own logs. Key tests call ShowPage first, since keys
 * reach the page only once its window has the focus. Answers are scripted before the keys go out,
 * because a dialog takes its answer while it runs. Results that arrive through the event loop are
 * waited for with RunUntil before they are checked.
 */
#include "instrument/ui/tests/EditorWindowTesting.h"

#include "framework/core/ObjectOf.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/PresetMenu.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// An editor page filling a window of the X11 layer, its keys typed by
// xdotool; zenity is a script first on PATH that logs its arguments and
// prints the next line of its answers ("exit 1" is a cancel).

namespace Plexa::Testing {
namespace {

using Vantor::Reference;
using Vantor::System::Testing::ScriptedProgram;

// Cuts each wide character to one char, so the result is right for ASCII text only, which the
// paths compared here are.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

/// Counts its steps through the presets.
class CountingPresetMenu final : public PresetMenu {
 public:
  void Open() override {}
  void SetPath(Vantor::WStringView) override {}
  void LoadPrevious() override { --position; }
  void LoadNext() override { ++position; }
  void Encode(Vantor::Data::Encoder&) const override {}
  void Decode(Vantor::Data::Decoder&) override {}
  // Signed, as it goes below zero when more steps lead back than forward.
  int position = 0;
};

class EditorOnXServerTest : public EditorWindowTest {
 protected:
  EditorOnXServerTest() : EditorWindowTest("/tmp/kerf-editor-XXXXXX", kPresetClass) {}

  /// The page over the whole window, holding the keyboard focus.
  void ShowPage() {
    page->SetParent(*owner);
    page->SetRect({0, 0, 300, 200});
    page->Focus();
    // Keys typed before the window has the X focus go nowhere.
    ASSERT_TRUE(RunUntil([&] { return &Vantor::GLX::Core::desktop->GetFocus() == page.Get(); }));
    // The focus waited for above only picks the page within the desktop; the X server has a focus
    // of its own that decides which window gets the keys.
    XSetInputFocus(mPeer, GetXWindow(*mPlatform), RevertToPointerRoot, CurrentTime);
    SyncServer();
  }
  // Ends in a slash, so a file name can be appended directly; the bare folder is also what Ctrl+O
  // is expected to propose.
  std::string UserPresets() const { return folder + "/documents/Orvane/User Presets/"; }
  std::string Factory() const { return folder + "/shared/Orvane/Kerf/Factory Library/"; }
  /// Saves the module at path, a folder made for it first.
  void SaveAt(const std::string& path) {
    // A folder that already exists is no error here, so a test may save to the same place again.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(module->Save(Wide(std::wstring(path.begin(), path.end())).GetView(), false));
  }
  /// Types keys and waits for the dialog they open, which this may cut short:
  /// for dialogs that are cancelled anyway.
  void Type(const std::string& keys) {
    // Builds a single xdotool call from keys split at spaces: "super+s ctrl+shift+s" becomes key,
    // super+s, ctrl+shift+s. For the last key find returns npos, which min turns into the text's
    // end, and the next start then lies past it and ends the loop.
    std::vector<std::string> arguments{"key"};
    for (std::string::size_type start = 0, end; start < keys.size(); start = end + 1) {
      end = std::min(keys.find(' ', start), keys.size());
      arguments.push_back(keys.substr(start, end - start));
    }
    ASSERT_TRUE(XDoTool(arguments));
    SyncServer();
    // Read after the keys are sent, so the wait counts on the dialog being run from within
    // RunUntil. The wait's result is dropped: when no dialog comes, FileDialog reports "runs: 0"
    // and the caller's comparison fails with that text.
    const unsigned int before = zenity->Runs().size();
    RunUntil([&] { return zenity->Runs().size() > before; });
  }
  // Gives "title | filename" of the one dialog that ran. Any other number of runs comes back as
  // text, so a failed comparison shows the count. Tests that loop over cases call Script before
  // each one and rely on the log starting anew there.
  std::string FileDialog() const {
    const std::vector<ScriptedProgram::Arguments> runs = zenity->Runs();
    if (runs.size() != 1) return "runs: " + std::to_string(runs.size());
    std::string title, name;
    for (const std::string& argument : runs[0]) {
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test; 8 and 11 are the lengths of the two prefixes.
      if (argument.rfind("--title=", 0) == 0) title = argument.substr(8);
      if (argument.rfind("--filename=", 0) == 0) name = argument.substr(11);
    }
    return title + " | " + name;
  }
  std::vector<std::string> Recent() const {
    std::vector<std::string> entries;
    for (const std::wstring& entry : RecentOf(kPresetClass)) entries.push_back(Narrow(entry));
    return entries;
  }
};

TEST_F(EditorOnXServerTest, AttachDetachAttachDetachDecodesOnceAndEncodesTwice) {
  page->SetParent(*owner);
  page->Detach();
  page->SetParent(*owner);
  page->Detach();
  // TestPage answers false to the decode, and a reset follows it in the log. The second attach
  // adds neither, so the last entry belongs to the second detach.
  EXPECT_EQ(page->hooks,
            (std::vector<Hook>{{"decode", 1, true}, {"reset", 0, true}, {"encode", 0, true}, {"encode", 0, true}}));
}

TEST_F(EditorOnXServerTest, CtrlSOverwritesAUserPresetWithoutAsking) {
  const std::string path = UserPresets() + "mine.kf";
  SaveAt(path);
  // Moves the file's time an hour back, so that an overwrite within the same clock tick still
  // shows as newer.
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  // Read back from the file rather than computed, since the file system may store the time more
  // coarsely.
  const auto before = std::filesystem::last_write_time(path);
  ShowPage();
  ASSERT_TRUE(XDoTool({"key", "ctrl+s"}));
  // No dialog marks this save, so the recent list is what the wait watches.
  ASSERT_TRUE(RunUntil([&] { return !Recent().empty(); }));
  EXPECT_TRUE(zenity->Runs().empty()) << zenity->Log();
  EXPECT_GT(std::filesystem::last_write_time(path), before);
  EXPECT_EQ(Recent(), (std::vector<std::string>{path}));
}

TEST_F(EditorOnXServerTest, CtrlSAsksForANameWhereOverwritingIsNotSafe) {
  struct Case {
    const char* name;
    std::string saved;  // where the module was saved first; empty: never
    bool deleted;
    std::string proposed;
  };
  // The order matters: all cases share one module, and the first needs it before any SaveAt has
  // given it a path.
  const Case cases[] = {
      {"never saved: the label in the user presets", "", false, UserPresets() + "Page Engine.kf"},
      {"a factory preset: its name in the user presets", Factory() + "Bright.kf", false, UserPresets() + "Bright.kf"},
      {"a deleted file: its old place", folder + "/elsewhere/gone.kf", true, folder + "/elsewhere/gone.kf"},
  };
  ShowPage();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    if (!test.saved.empty()) SaveAt(test.saved);
    if (test.deleted) std::filesystem::remove(test.saved);
    // Comes after SaveAt, so the check for an empty list below covers only what Ctrl+S does.
    ForgetRecentFiles();
    zenity->Script({"exit 1"});
    Type("ctrl+s");
    EXPECT_EQ(FileDialog(), "Save Preset | " + test.proposed);
    EXPECT_TRUE(Recent().empty()) << "a cancel records nothing";
  }
  // SaveAt made only the factory and elsewhere folders in this test, so this one was not made by
  // the test itself.
  EXPECT_TRUE(std::filesystem::is_directory(UserPresets())) << "the proposed folder is made";
}

TEST_F(EditorOnXServerTest, AChosenNameWithoutExtensionIsWrittenWithItAndRecorded) {
  ShowPage();
  std::filesystem::create_directories(folder + "/out");
  zenity->Script({folder + "/out/Typed"});
  // Waiting for the dialog's run would end the wait inside it, and so the dialog.
  ASSERT_TRUE(XDoTool({"key", "ctrl+s"}));
  const std::string written = folder + "/out/Typed.kf";
  ASSERT_TRUE(RunUntil([&] { return !Recent().empty(); })) << zenity->Log();
  EXPECT_TRUE(std::filesystem::exists(written));
  EXPECT_EQ(Recent(), (std::vector<std::string>{written}));
}

TEST_F(EditorOnXServerTest, CtrlShiftSAndCtrlOAlwaysAskSuperSDoesNothing) {
  const std::string path = UserPresets() + "mine.kf";
  SaveAt(path);
  ShowPage();
  // TestPage hands this out as its file type description, which replaces "Preset" in the dialog
  // titles.
  page->noun = L"Kit";
  struct Case {
    const char* keys;
    std::string dialog;
  };
  // Saving proposes the module's present file, while opening proposes a folder with no file name.
  const Case cases[] = {
      {"ctrl+shift+s", "Save Kit | " + path},
      {"ctrl+o", "Open Kit | " + UserPresets()},
      // Typed before the one dialog that shows.
      {"super+s ctrl+shift+s", "Save Kit | " + path},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.keys);
    zenity->Script({"exit 1"});
    Type(test.keys);
    EXPECT_EQ(FileDialog(), test.dialog);
  }
}

TEST_F(EditorOnXServerTest, EachSaveModeSaysInItsDialogsTitleWhatItWrites) {
  // Embed and Collate used to open dialogs of one title, which could not
  // tell the user which of them was running.
  const std::string path = UserPresets() + "mine.kf";
  SaveAt(path);
  ShowPage();
  struct Case {
    Editor::SaveMode mode;
    const wchar_t* noun;
    std::string title;
  };
  const Case cases[] = {
      {Editor::kPlain, L"Preset", "Save Preset"},
      {Editor::kEmbed, L"Preset", "Save Preset with Samples Embedded: the samples go inside the file"},
      {Editor::kCollate, L"Preset",
       "Save Preset with Samples Collated: the samples are copied to a Samples folder beside it"},
      {Editor::kEmbed, L"Kit", "Save Kit with Samples Embedded: the samples go inside the file"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.title);
    page->noun = test.noun;
    zenity->Script({"exit 1"});
    // Called directly instead of by key, and the log is read without a wait, so the dialog has to
    // have run before this returns.
    page->SaveAs(test.mode);
    EXPECT_EQ(FileDialog(), test.title + " | " + path);
  }
}

TEST_F(EditorOnXServerTest, CtrlNResetsAndAltArrowsStepTheHeadersPresetMenu) {
  ShowPage();
  Reference<CountingPresetMenu> presets(new (Vantor::Heap{}) CountingPresetMenu());
  presets->SetParent(page->EnableHeader().GetLeftGroup());
  // Taken once the header and menu are in place, so that the one added item waited for below comes
  // from Ctrl+N.
  const unsigned int steps = network->GetNumItem();
  ASSERT_TRUE(XDoTool({"key", "ctrl+n"}));
  ASSERT_TRUE(RunUntil([&] { return network->GetNumItem() == steps + 1; }));
  for (const char* keys : {"alt+Up", "alt+Up", "alt+Down"}) ASSERT_TRUE(XDoTool({"key", keys}));
  EXPECT_TRUE(RunUntil([&] { return presets->position == -1; })) << presets->position;
}

TEST_F(EditorOnXServerTest, AWavDroppedFromTheDesktopOpensOnAPageOfKfAndWav) {
  page->types = {L"kf", L"wav"};
  // The page claims each path it is told to open, so the dropped files need not exist.
  page->handlesOpen = true;
  ShowPage();
  // 150, 100 is the middle of the 300 by 200 page. The drop below carries no position, so the
  // pointer is brought over the page first.
  ASSERT_TRUE(XDoTool({"mousemove", "--window", std::to_string(GetXWindow(*mPlatform)), "150", "100"}));
  ASSERT_TRUE(RunUntil([&] { return &Vantor::GLX::Core::desktop->GetMouseOver() == page.Get(); }));
  const Vantor::ObjectOf<Vantor::Array<Vantor::WString>> files(
      Vantor::Array<Vantor::WString>{Vantor::WString(L"/d/take.wav"), Vantor::WString(L"/d/b.wav")});
  mWindow->OnDrop(files);
  // Both files have a supported type, yet only the first of the drop is opened.
  EXPECT_EQ(page->opened, (std::vector<std::wstring>{L"/d/take.wav"}));
}

}  // namespace
}  // namespace Plexa::Testing
