/*
 * Tests the folder page with real clicks, where the pointer, the window and the settings file are
 * involved. OpenPage builds two instances: a Kerf one that supplies the engine, and a shell one
 * whose editor carries the Setup dialog. Clicks come from another process through the X server, so
 * the tests wait with TickUntil for their effects instead of expecting them at once. The dialog
 * and the editor must be closed before the settings file is read.
 */
#include "audio/dsp/tests/SampleTesting.h"
#include "framework/core/UTF8.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/AbstractList.h"
#include "framework/system/Platform.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/PrivateServer.h"
#include "framework/system/tests/ScriptedProgram.h"
#include "instrument/app/Folders.h"
#include "instrument/app/Instance.h"
#include "instrument/ui/FolderDialog.h"
#include "product/engine/Engine.h"
#include "shell/Graphics.h"
#include "shell/PrefsDialog.h"
#include "shell/Vendor.h"
#include "shell/tests/EditorFixture.h"
#include "shell/tests/ShellTesting.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The "File" page in Setup over an editor on an X server of the test's own:
// xdotool clicks it, a stand-in zenity chooses the folders, and Python reads
// what reached the settings file.

namespace Kerf {
namespace {

using Vantor::Reference;
namespace GLX = Vantor::GLX;

// Fixes the engine class and the vendor, so that a host is all that is needed to build one.
class KerfInstance final : public Plexa::Instance {
 public:
  explicit KerfInstance(Vantor::System::Instance& host) : Instance(host, Engine::kClass, ORV::kOrvane) {}
};

class FolderDialogOnXTest : public ORV::Testing::EditorTest {
 protected:
  void SetUp() override {
    // The server starts before the base fixture and is released last in TearDown, so everything
    // that talks to the display lives within its lifetime.
    mServer = std::make_unique<Vantor::System::Linux::PrivateServer>();
    EditorTest::SetUp();
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
    // Paired with Hold in TearDown; the two must stay matched for the tests that follow.
    DSP::Testing::LibraryEnvironment::LetGo();
    setenv("KERF_FOLDER_SHARED_DATA", (mHome + "/shared").c_str(), 1);
    std::filesystem::create_directories(mHome + "/t/a");
    // Answers in place of the system's folder chooser, with what a test scripts.
    mZenity = std::make_unique<Vantor::System::Testing::ScriptedProgram>(mHome, "zenity");
  }
  void TearDown() override {
    mZenity.reset();
    // The page was built over the engine of a hosted instance, so the dialog goes before the
    // hosts.
    mDialog = nullptr;
    mKerfHosts.clear();
    EditorTest::TearDown();
    unsetenv("KERF_FOLDER_SHARED_DATA");
    DSP::Testing::LibraryEnvironment::Hold();
    mServer.reset();
  }

  static Vantor::System::Linux::View& ViewOf(ORV::Window& window) {
    return *static_cast<Vantor::System::Linux::View*>(window.GetPlatformWindow().GetSystemWindow());
  }

  /// An editor with Setup over it holding the page for a Kerf engine, shown by its first frame.
  Plexa::FolderDialog& OpenPage() {
    // The host stays in the vector until TearDown, which keeps the engine behind the page alive.
    mKerfHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(0, 2));
    KerfInstance& kerf = *new (Vantor::Heap{}) KerfInstance(mKerfHosts.back()->Get());
    mKerfHosts.back()->Attach(kerf);
    ORV::Testing::TestInstance& shell = StartHost({600, 500});
    OpenEditor();
    mDialog = new (Vantor::Heap{}) ORV::PrefsDialog(Editor().GetForeground(), shell);
    Plexa::FolderDialog& page = *new (Vantor::Heap{}) Plexa::FolderDialog(*mDialog, kerf.GetEngine());
    Tick(3);
    return page;
  }
  /// A left click at the centre of object, through the X server.
  void Click(GLX::Object& object) {
    // Before the first layout the object has no size, and its centre would be a wrong place to
    // click.
    EXPECT_TRUE(TickUntil([&] { return object.GetSize().width > 0 && object.GetSize().height > 0; }));
    const GLX::Rect rect = GLX::GetAbsRect(object);
    const auto window = Editor().GetRect();
    // The object's rectangle is relative to the window, the pointer position to the screen. With a
    // window at 100 and an object at 20 that is 61 wide, x is 100 + lround(50.5) = 151.
    const int x = window.x + static_cast<int>(std::lround(rect.x + rect.width / 2));
    const int y = window.y + static_cast<int>(std::lround(rect.y + rect.height / 2));
    // xdotool has a connection of its own, so the requests still queued on the editor's must reach
    // the server first.
    XSync(ViewOf(Editor()).GetDisplay(), False);
    ORV::Testing::RunTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }
  /// The bytes after the little-endian key and its 4-byte length in the settings file, as hex.
  std::string StoredAfterKey(std::uint32_t key, unsigned int count) {
    // Takes the first place where the key's bytes occur and skips 8 bytes, 4 of key and 4 of
    // length. Prints "absent" when the key is not found.
    return ORV::Testing::RunPython(
        "import struct, sys\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "at = data.find(struct.pack('<I', int(sys.argv[2])))\n"
        "print('absent' if at < 0 else data[at + 8:at + 8 + int(sys.argv[3])].hex())\n",
        PrefsPath() + " " + std::to_string(key) + " " + std::to_string(count));
  }

  std::unique_ptr<Vantor::System::Testing::ScriptedProgram> mZenity;
  Reference<ORV::PrefsDialog, false> mDialog;

 private:
  std::unique_ptr<Vantor::System::Linux::PrivateServer> mServer;
  std::vector<std::unique_ptr<Vantor::Testing::StandaloneHost>> mKerfHosts;
};

TEST_F(FolderDialogOnXTest, ClicksTurnRecallOffAndAddAChosenFolderSelected) {
  Plexa::FolderDialog& page = OpenPage();
  ASSERT_TRUE(mDialog->IsVisible()) << "Setup opens at a first start of the application";
  EXPECT_TRUE(page.GetRecallToggle().CheckState(GLX::kSelected));
  Click(page.GetRecallToggle());
  EXPECT_TRUE(TickUntil([&] { return !page.GetRecallToggle().CheckState(GLX::kSelected); }));

  mZenity->Script({mHome + "/t/a"});
  Click(page.GetAddButton());
  // The two folders a fresh list starts with, and the chosen one.
  EXPECT_TRUE(TickUntil([&] { return page.GetCurrentPaths().GetSize() == 3; }));
  ASSERT_EQ(mZenity->Runs().size(), 1u);
  EXPECT_TRUE(mZenity->Has(mZenity->Runs()[0], "--title=Select Folder"));
  const Vantor::Array<Vantor::WString> favourites = Plexa::GetUserFolders(ORV::global->GetSettings(), false);
  ASSERT_EQ(favourites.GetSize(), 3u);
  Vantor::CString added;
  Vantor::EncodeUTF8(favourites[2].GetView(), added);
  // The chooser answered without a final slash; the stored folder has one.
  EXPECT_EQ(std::string(added.GetData(), added.GetSize()), mHome + "/t/a/");
  GLX::AbstractList::Selection selection;
  page.GetList().OnGetSelection(selection);
  ASSERT_EQ(selection.GetSize(), 1u);
  // Rows count from 0, so this is the third, the folder just added.
  EXPECT_EQ(selection[0].key, 2u);

  mDialog = nullptr;
  CloseEditor();
  // The file appears some time after the editor is closed, hence the wait before it is read.
  ASSERT_TRUE(TickUntil([&] { return std::filesystem::exists(PrefsPath()); }));
  // One byte, 00, means recall is off; the newline comes from Python's print.
  EXPECT_EQ(StoredAfterKey(Plexa::Instance::kRecallLastSessionKey.GetValue(), 1), "00\n");
}

// The root volume's name is "/" itself, and the favourites showed as
// "//home/...". The toolbar's buttons had no gap and read "ADDREMOVE".
TEST_F(FolderDialogOnXTest, TheFavouritesShowPlainPathsAndAddAndRemoveStandApart) {
  Plexa::FolderDialog& page = OpenPage();
  // Goes from the last object back through the previous ones, which gives the rows in the order of
  // the paths they are compared with.
  const auto rows = [&page] {
    std::vector<std::wstring> texts;
    for (Vantor::GLX::Core::Object* row = page.GetList().GetLast(); row; row = row->GetPrevious()) {
      const Vantor::WString& text = GLX::GetText(static_cast<GLX::Object&>(*row), Vantor::Key32());
      texts.emplace_back(text.GetData(), text.GetSize());
    }
    return texts;
  };
  ASSERT_TRUE(TickUntil([&] { return rows().size() == page.GetCurrentPaths().GetSize(); }));
  std::vector<std::wstring> paths;
  for (const Vantor::WString& path : page.GetCurrentPaths()) paths.emplace_back(path.GetData(), path.GetSize());
  ASSERT_EQ(paths.size(), 2u) << "documents and desktop";
  EXPECT_EQ(rows(), paths);

  const GLX::Rect add = GLX::GetAbsRect(page.GetAddButton());
  const GLX::Rect remove = GLX::GetAbsRect(page.GetRemoveButton());
  // Makes sure the buttons were laid out; two empty rectangles would share a y and prove nothing.
  ASSERT_GT(add.width, 0);
  EXPECT_EQ(add.y, remove.y) << "one row";
  // Measured from the right edge of Add to the left edge of Remove.
  EXPECT_GE(remove.x - (add.x + add.width), 12.0f);
}

}  // namespace
}  // namespace Kerf
