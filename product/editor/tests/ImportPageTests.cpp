/*
 * Checks batch importing from the path and percentage helpers up to finished preset files on disk.
 * ImportPageTest opens a wizard, finds it again through its owner and acts on it with clicks and
 * scripted folder choices. ImportPageOnMainView stores the folders directly in the global
 * settings, presses Next by event and follows the pool's job to its completion. Effects arrive
 * later than the call that causes them, so tests wait with TickUntil before reading widgets,
 * stored bytes or folders. The page helpers go through mWizard, so Show or FindWizard has to run
 * before them.
 */
#include "framework/core/Decoder.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/ScriptedProgram.h"
#include "instrument/app/Folders.h"
#include "instrument/engine/tests/rex/REXStandInFile.h"
#include "instrument/ui/FileBrowser.h"
#include "instrument/ui/MainViewImpl.h"
#include "product/editor/BatchImportCompletion.h"
#include "product/editor/BatchImportDialog.h"
#include "product/editor/ImportPage.h"
#include "product/editor/ImportPageUpdaterHack.h"
#include "product/editor/tests/PageTesting.h"
#include "services/nimbus/ModuleMetaData.h"
#include "shell/DialogTexts.h"
#include "shell/GlobalSettings.h"
#include "shell/Graphics.h"
#include "shell/Library.h"
#include "shell/MessageBox.h"
#include "shell/Progress.h"
#include "shell/ThreadPool.h"
#include "shell/Wizard.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The batch import page in a wizard over an editor window on an X server of
// the test's own: xdotool clicks it, a stand-in zenity chooses the folders,
// and the imports run on the shell's thread pool.

namespace Kerf::Editor::Testing {
namespace {

namespace GLX = Vantor::GLX;
namespace fs = std::filesystem;
using Vantor::Key32;
using Setter = Vantor::Data::Detail::Setter<GLX::Button>;

std::string Text(const GLX::Object& object, Key32 key = Key32()) { return Narrow(GLX::GetText(object, key)); }
bool Selected(const GLX::Object& object) { return object.CheckState(GLX::kSelected); }
bool Disabled(const GLX::Object& object) { return object.CheckState(GLX::kDisabled); }

/// The files below folder, relative and sorted.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> files;
  // recursive_directory_iterator throws on a missing folder. Returning an empty list instead lets
  // a test compare an import that wrote nothing, whether or not the output folder was created.
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
  // Directory iteration has no defined order, so without the sort the comparisons with literal
  // lists could fail at random.
  std::sort(files.begin(), files.end());
  return files;
}

// One, none or two closing slashes on the source must not change the result: /a/b/Loops,
// /a/b/Loops/ and /a/b/Loops// all append Loops/ to the output. The last case has only the root
// above the source folder.
TEST(ImportPageBrowsePath, IsTheOutputWithTheSourcesLastFolder) {
  const struct {
    const wchar_t* source;
    const wchar_t* output;
    const wchar_t* browse;
  } cases[] = {
      {L"/a/b/Loops/", L"/u/Presets/Imported REX/", L"/u/Presets/Imported REX/Loops/"},
      {L"/a/b/Loops", L"/u/Presets/Imported REX/", L"/u/Presets/Imported REX/Loops/"},
      {L"/a/b/Loops//", L"/u/Presets/Imported REX/", L"/u/Presets/Imported REX/Loops/"},
      {L"/Loops/", L"/u/Out/", L"/u/Out/Loops/"},
  };
  for (const auto& c : cases) {
    const Vantor::WString browse = ImportPage::GetBrowsePath(c.source, c.output);
    // Built from data and size, so a result of the wrong length fails even if its characters agree
    // up to a terminator.
    EXPECT_EQ(std::wstring(browse.GetData(), browse.GetSize()), c.browse) << Narrow(Vantor::WString(c.source));
  }
}

// 0.374 is 37.4 percent and rounds down to 37, while 0.996 is 99.6 percent and rounds up to 100.
// Truncating would show 99 there, so a job can read 100% shortly before it ends.
TEST(ImportPageProgress, ShowsTheRoundedPercentage) {
  const struct {
    float progress;
    const char* text;
  } cases[] = {{0.0f, "Importing 0%"}, {0.374f, "Importing 37%"}, {0.996f, "Importing 100%"}, {1.0f, "Importing 100%"}};
  for (const auto& c : cases) EXPECT_EQ(Narrow(UpdaterHack::GetText(c.progress)), c.text) << c.progress;
}

// Fixture for pages opened over the editor's foreground. One test may open several pages in turn:
// they share the instance in mKerf and the global settings, which is how choices carry over from
// one page to the next.
class ImportPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // A skip or fatal failure in the base only leaves the base's SetUp, so it has to be asked for
    // here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    // The skip returns with mZenity still null, which the reset in TearDown accepts.
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    mZenity = std::make_unique<Vantor::System::Testing::ScriptedProgram>(mHome, "zenity");
    mZenity->Script({});
    // A chooser with no remembered folder is expected to start here; the REX source test looks for
    // this path in the chooser's arguments.
    fs::create_directories(mHome + "/desktop");
  }
  void TearDown() override {
    mZenity.reset();
    // The environment belongs to the whole process, so a library path set by one test would
    // otherwise reach the next. Unsetting a variable that was never set does no harm.
    unsetenv("KERF_REX_LIBRARY");
    PageTest::TearDown();
  }

  /// The wizard over the window with a new page of kind for the engine of a new instance.
  ImportPage& Show(BatchImport kind) {
    // Made by the first call and reused by later ones, unless the test has already set it.
    if (!mKerf) mKerf = &NewInstance();
    ShowBatchImportDialog(Editor().GetForeground(), EngineOf(*mKerf), kind);
    // mWizard now means the newest wizard. After a second Show, take the page from its result or
    // from Page(), not from a reference kept from the first.
    FindWizard();
    return Page();
  }
  /// What the wizard shows over.
  virtual GLX::Object& Owner() { return Editor().GetForeground(); }
  /// Right after it opened: acquiring makes the overlay non-modal.
  void FindWizard() { mWizard = &ORV::Wizard::Aquire(Owner(), L"", false, ORV::graphics->overlay); }
  ORV::Wizard& Wizard() { return *mWizard; }
  // Valid only while the wizard shows the folder page. After Next the content is a progress page,
  // and after a failure a message box.
  ImportPage& Page() {
    GLX::Object& content = Wizard().GetContent();
    EXPECT_TRUE(content.IsA<ImportPage>());
    return static_cast<ImportPage&>(content);
  }
  /// Whether the wizard's overlay keeps a click from the window below: it is
  /// modal. A click on a non-modal one closes it.
  bool Modal() {
    // The click goes to the overlay itself, and the result tells whether the overlay kept it.
    // Since a false answer also closes the wizard, a test that expects false should ask last.
    GLX::Object& overlay = static_cast<GLX::Object&>(Wizard().GetParent());
    return GLX::Event::Send(overlay, overlay, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
  }
  /// Whether a wizard shows over the owner: a closed one has let go of the overlay's id.
  bool WizardShows() {
    // Goes by the owner's children and not by mWizard, which may no longer be valid once the
    // wizard has closed.
    for (GLX::Core::Object* child = Owner().GetLast(); child; child = child->GetPrevious())
      if (static_cast<GLX::Object*>(child)->GetID() == ORV::kOverlayID) return true;
    return false;
  }
  // The buttons hang on the page under the wizard's keys, so this works alike for the import page,
  // the progress page and the message box. The result is dereferenced, so the page must carry both
  // buttons.
  static GLX::Button& Right(GLX::Object& page) { return *Setter::Get(page, ORV::Wizard::kNext); }
  static GLX::Button& Left(GLX::Object& page) { return *Setter::Get(page, ORV::Wizard::kPrev); }

  /// A left click at the centre of object, through the X server.
  void Click(GLX::Object& object) {
    // A new object has no size before its first layout, and its centre would then be no place to
    // click. A failed assertion here leaves only Click; the calling test goes on.
    ASSERT_TRUE(TickUntil([&] { return object.GetSize().width > 0 && object.GetSize().height > 0; }));
    Tick(2);
    const GLX::Rect rect = GLX::GetAbsRect(object);
    const auto window = Editor().GetRect();
    // The screen position is the window's origin plus the object's centre, rounded. With a window
    // at 100 and an object at 10.5 of width 41, the centre is 31 and the pointer goes to 131.
    const int x = window.x + static_cast<int>(std::lround(rect.x + rect.width / 2));
    const int y = window.y + static_cast<int>(std::lround(rect.y + rect.height / 2));
    Vantor::System::Linux::View& view =
        *static_cast<Vantor::System::Linux::View*>(Editor().GetPlatformWindow().GetSystemWindow());
    // xdotool talks to the server over its own connection. Waiting until the server has handled
    // this view's requests keeps the click from overtaking them; False leaves events already
    // queued in place.
    XSync(view.GetDisplay(), False);
    ORV::Testing::RunTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }
  /// Clicks a row and lets the stand-in chooser answer with folder.
  void Choose(GLX::Object& row, const std::string& folder) {
    fs::create_directories(folder);
    mZenity->Script({folder});
    // Read after Script, which starts the list of runs anew, and before the click, so that one run
    // more can only be the chooser answering this click.
    const std::size_t before = mZenity->Runs().size();
    Click(row);
    ASSERT_TRUE(TickUntil([&] { return mZenity->Runs().size() > before; }));
    Tick(2);
  }

  /// The kind's stored choices as the global settings hold them.
  static std::string Stored(BatchImport kind) {
    const ORV::Bytes* stored = ORV::FindSetting(ORV::global->GetSettings(), ImportPage::kKeys[kind]);
    // An empty string means the kind was never saved. A saved set without any choice is not empty:
    // it still has its header.
    if (!stored) return std::string();
    const auto& bytes = stored->GetValue();
    // Copied by range, because the encoded bytes contain zeros that would end a C string early.
    return std::string(bytes.GetData(), bytes.GetData() + bytes.GetSize());
  }

  // Needs mKerf, so call it after Show or after setting the instance by hand.
  std::string UserPresets() {
    return Narrow(Plexa::GetUserPresetsFolder(*Plexa::Nimbus::GetMetaData(EngineOf(*mKerf))));
  }

  std::unique_ptr<Vantor::System::Testing::ScriptedProgram> mZenity;
  // Borrowed from the base fixture's NewInstance; null until Show or a test sets it.
  KerfInstance* mKerf = nullptr;
  // Not owned, and stale once the wizard has closed. FindWizard sets it anew.
  ORV::Wizard* mWizard = nullptr;
};

/// What a new page of kind shows with nothing stored.
void ExpectFreshPage(ImportPage& page, const std::string& output) {
  EXPECT_EQ(Text(page.GetHeader()), "Select Source & Destination Folders");
  EXPECT_EQ(Text(page.GetSourceRow().key), "Path");
  EXPECT_EQ(Text(page.GetSourceRow().value), "Select Path");
  EXPECT_TRUE(Disabled(page.GetSourceRow().value)) << "inactive while no folder is set";
  EXPECT_EQ(Text(page.GetOutputRow().key), "Path");
  EXPECT_EQ(Text(page.GetOutputRow().value), output);
  EXPECT_FALSE(Disabled(page.GetOutputRow().value));
  EXPECT_EQ(Text(page.GetEmbedToggle()), "Embed Samples");
  EXPECT_TRUE(Selected(page.GetEmbedToggle())) << "embedding is on when nothing says otherwise";
  // The wizard finds its left and right buttons by these keys, so they must be the very objects
  // the page hands out.
  EXPECT_EQ(Setter::Get(page, ORV::Wizard::kPrev), &page.GetCancelButton());
  EXPECT_EQ(Setter::Get(page, ORV::Wizard::kNext), &page.GetNextButton());
  EXPECT_EQ(Text(page.GetCancelButton()), "Cancel");
  EXPECT_EQ(Text(page.GetNextButton()), "Next");
  // The output already has a default, so the missing source alone keeps Next disabled. Its
  // selected state follows the same condition.
  EXPECT_TRUE(Disabled(page.GetNextButton()));
  EXPECT_FALSE(Selected(page.GetNextButton()));
}

TEST_F(ImportPageTest, ANewREXPageOffersTheImportedREXFolderAndNoSource) {
  ImportPage& page = Show(kImportREX);
  EXPECT_EQ(Text(Wizard().GetHeader()), "Import REX");
  EXPECT_EQ(&Setter::Get(page, ORV::Wizard::kPrev)->GetParent(), &Wizard().GetFooter()) << "in the wizard's row";
  EXPECT_EQ(&Setter::Get(page, ORV::Wizard::kNext)->GetParent(), &Wizard().GetFooter());
  ExpectFreshPage(page, UserPresets() + "Imported REX/");
}

TEST_F(ImportPageTest, ANewRMXPageOffersTheImportedRMXFolderAndNoSource) {
  ImportPage& page = Show(kImportLoopSuite);
  EXPECT_EQ(Text(Wizard().GetHeader()), "Import RMX");
  ExpectFreshPage(page, UserPresets() + "Imported RMX/");
}

TEST_F(ImportPageTest, ASourceChosenForREXShowsOnNewREXPagesOnly) {
  ImportPage& page = Show(kImportREX);
  Choose(page.GetSourceRow(), mHome + "/src/Loops");
  ASSERT_EQ(mZenity->Runs().size(), 1u);
  EXPECT_TRUE(mZenity->Has(mZenity->Runs()[0], "--title=Select RMX Folder"));
  EXPECT_TRUE(mZenity->Has(mZenity->Runs()[0], "--filename=" + mHome + "/desktop/")) << mZenity->Log();
  // The chooser answered without a closing slash; the page adds it.
  EXPECT_EQ(Text(page.GetSourceRow().value), mHome + "/src/Loops/");
  EXPECT_FALSE(Disabled(page.GetSourceRow().value));
  EXPECT_FALSE(Disabled(page.GetNextButton())) << "both folders are set";
  EXPECT_TRUE(Selected(page.GetNextButton()));

  // The choices are stored under a key for each kind, so a new REX page reads the folder back
  // while the RMX page still has none.
  EXPECT_EQ(Text(Show(kImportREX).GetSourceRow().value), mHome + "/src/Loops/");
  EXPECT_EQ(Text(Show(kImportLoopSuite).GetSourceRow().value), "Select Path");
  // The chooser remembers its folder for both kinds.
  Choose(Page().GetSourceRow(), mHome + "/src/Suite");
  // The first run of the new script. It starts in the folder chosen on the REX page, though the
  // page now open is the RMX one.
  EXPECT_TRUE(mZenity->Has(mZenity->Runs()[0], "--filename=" + mHome + "/src/Loops/")) << mZenity->Log();
}

TEST_F(ImportPageTest, OutsideAMainViewTheEditorsOpenerShowsTheWizardOverThePageItself) {
  mKerf = &NewInstance();
  GLX::Object& page = *new (Vantor::Heap{}) GLX::Object();
  page.SetParent(Editor().GetForeground());
  ShowBatchImportOnMainView(page, EngineOf(*mKerf), kImportLoopSuite);
  // Acquired over page and not through FindWizard, which would search the foreground.
  ORV::Wizard& wizard = ORV::Wizard::Aquire(page, L"", false, ORV::graphics->overlay);
  EXPECT_EQ(Text(wizard.GetHeader()), "Import RMX");
  ASSERT_TRUE(wizard.GetContent().IsA<ImportPage>());
  EXPECT_EQ(static_cast<ImportPage&>(wizard.GetContent()).GetKind(), kImportLoopSuite);
}

TEST_F(ImportPageTest, CancelClosesTheWizard) {
  ImportPage& page = Show(kImportREX);
  ASSERT_TRUE(WizardShows());
  Click(page.GetCancelButton());
  EXPECT_TRUE(TickUntil([&] { return !WizardShows(); }));
}

TEST_F(ImportPageTest, NextWithBothFoldersStartsTheImportUnderAModalProgressPage) {
  ImportPage& page = Show(kImportREX);
  Choose(page.GetSourceRow(), mHome + "/src/Empty");
  Choose(page.GetOutputRow(), mHome + "/out");
  Click(page.GetNextButton());
  ASSERT_TRUE(TickUntil([&] { return !Wizard().GetContent().IsA<ImportPage>(); }));
  EXPECT_NE(Vantor::Data::Detail::Setter<ORV::ThreadPool::Job>::Get(Wizard(), ImportPage::kJob), nullptr)
      << "the wizard keeps the job";
  // The outcome doesn't matter here, but the job must not run on into TearDown.
  EXPECT_TRUE(TickUntil([] { return ORV::ThreadPool::Aquire().GetJobCount() == 0; }));
}

TEST_F(ImportPageTest, TheOutputRowChoosesTheOutputFolder) {
  ImportPage& page = Show(kImportREX);
  Choose(page.GetOutputRow(), mHome + "/out");
  ASSERT_EQ(mZenity->Runs().size(), 1u);
  EXPECT_TRUE(mZenity->Has(mZenity->Runs()[0], "--title=Select Output Folder"));
  EXPECT_EQ(Text(page.GetOutputRow().value), mHome + "/out/");
  EXPECT_TRUE(Disabled(page.GetNextButton())) << "no source yet";
}

TEST_F(ImportPageTest, TheEmbedToggleStartsSelectedAndOneClickSurvivesANewPage) {
  ImportPage& page = Show(kImportREX);
  ASSERT_TRUE(Selected(page.GetEmbedToggle()));
  Click(page.GetEmbedToggle());
  EXPECT_TRUE(TickUntil([&] { return !Selected(page.GetEmbedToggle()); }));
  // The toggle is stored for its kind too: off for REX, still on for RMX.
  EXPECT_FALSE(Selected(Show(kImportREX).GetEmbedToggle()));
  EXPECT_TRUE(Selected(Show(kImportLoopSuite).GetEmbedToggle()));
}

TEST_F(ImportPageTest, ACancelledChooserStoresNothingButThePageIsSaved) {
  ImportPage& page = Show(kImportREX);
  mZenity->Script({"exit 1"});
  Click(page.GetSourceRow());
  // Nothing is stored before the click, so the first bytes to appear show that the page saved
  // itself although the chooser failed.
  ASSERT_TRUE(TickUntil([&] { return !Stored(kImportREX).empty(); }));
  // The magic 0x2B9008EC in little-endian order, then two 16-bit zeros for no children and no
  // properties. The length is given because the literal would otherwise end at its first zero
  // byte.
  EXPECT_EQ(Stored(kImportREX), std::string("\xEC\x08\x90\x2B\x00\x00\x00\x00", 8)) << "the empty set";
  EXPECT_EQ(Text(page.GetSourceRow().value), "Select Path");
}

TEST_F(ImportPageTest, TheStoredChoicesReadBackAsABinaryPropertySet) {
  ImportPage& page = Show(kImportREX);
  // The letter outside ASCII shows that the path survives the way from the chooser's bytes to
  // UTF-16 in the settings.
  Choose(page.GetSourceRow(), mHome + "/src/Lö");
  Choose(page.GetOutputRow(), mHome + "/out");
  Click(page.GetEmbedToggle());
  ASSERT_TRUE(TickUntil([&] { return !Selected(page.GetEmbedToggle()); }));
  const std::string file = mHome + "/stored";
  // The temporary stream closes at the end of the statement, so the file is complete before Python
  // opens it.
  std::ofstream(file, std::ios::binary) << Stored(kImportREX);
  // Reads the format independently of the C++ code: magic, child count and property count in 8
  // bytes, then for each property a 4-byte key, a 4-byte size and the value. The one-byte Embed
  // value thus takes 9 bytes. An unknown key or bytes left over make the script fail.
  const std::string read = ORV::Testing::RunPython(
      "import struct, sys\n"
      "d = open(sys.argv[1], 'rb').read()\n"
      "magic, children = struct.unpack('<IH', d[:6])\n"
      "assert magic == 0x2B9008EC and children == 0\n"
      "count, = struct.unpack('<H', d[6:8])\n"
      "at = 8\n"
      "names = {0xD195EB56: 'Source', 0x7C841635: 'Dest', 0x0D1D0E82: 'Embed'}\n"
      "for _ in range(count):\n"
      "    key, size = struct.unpack('<II', d[at:at + 8])\n"
      "    value = d[at + 8:at + 8 + size]\n"
      "    at += 8 + size\n"
      "    print(names[key], value.hex() if key == 0x0D1D0E82 else value.decode('utf-16-le'))\n"
      "assert at == len(d)\n",
      file);
  // 0x0D1D0E82 is less than 0x7C841635, which is less than 0xD195EB56, hence Embed, Dest, Source.
  // Embed is 00 because the single click turned it off.
  EXPECT_EQ(read, "Embed 00\nDest " + mHome + "/out/\nSource " + mHome + "/src/Lö/\n") << "in ascending key order";
}

/// The page over a main view of the instance, in the editor window.
class ImportPageOnMainView : public ImportPageTest {
 protected:
  void SetUp() override {
    ImportPageTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The failure test replaces this value after SetUp and before its import starts.
    setenv("KERF_REX_LIBRARY", REX_STAND_IN, 1);
    mKerf = &NewInstance();
    mView = Plexa::MainView::Create(*mKerf, mKerf->GetEngine()).Get();
    mView->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
    mView->SetParent(Editor().GetContent());
    Tick(2);
  }
  void TearDown() override {
    mJob = nullptr;
    // The view is already gone if a test dropped it or SetUp stopped early. Otherwise it has to
    // leave the window before the base fixture takes the editor down.
    if (mView.Get()) mView->Detach();
    mView = nullptr;
    ImportPageTest::TearDown();
  }

  Plexa::MainViewImpl& View() { return static_cast<Plexa::MainViewImpl&>(*mView); }
  GLX::Object& Owner() override { return *mView; }

  /// A press as the window reports it; the main view's own dialogs may cover the wizard on the server.
  static void Press(GLX::Object& object) { GLX::Event::Emit(object, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic()); }
  /// Both folders stored for kind, then Next on a page opened from the editor's page.
  void Import(BatchImport kind, const std::string& source, const std::string& output) {
    // Builds the same bytes the page would save, with the closing slash its folders carry. Embed
    // is left out, so embedding stays at its default, on.
    Vantor::Data::Dynamic choices;
    for (const auto& [key, folder] :
         {std::pair{ImportPage::kSource, source + "/"}, std::pair{ImportPage::kDest, output + "/"}}) {
      Vantor::Array<unsigned char> bytes;
      Vantor::Data::Detail::Packer<Vantor::WString>::Pack(Wide(folder).GetView(), bytes);
      ORV::StoreSetting(choices, key, std::move(bytes));
    }
    Vantor::Array<unsigned char> encoded;
    Vantor::File::ibinary.OnPack(choices, encoded);
    // Must be stored before the page opens, since a new page reads its folders from here.
    ORV::StoreSetting(ORV::global->GetSettings(), ImportPage::kKeys[kind], std::move(encoded));
    ShowBatchImportOnMainView(View().GetEditor(), EngineOf(*mKerf), kind);
    FindWizard();
    ImportPage& page = Page();
    // Next is enabled only with both folders set, so this also proves that the encoded choices
    // were read back.
    ASSERT_FALSE(Disabled(page.GetNextButton()));
    Press(page.GetNextButton());
    // Taken right after the press, while the wizard still holds the job; a completed import may
    // close the wizard.
    mJob = JobOf(Wizard());
    ASSERT_NE(mJob.Get(), nullptr);
  }
  static ORV::ThreadPool::Job* JobOf(ORV::Wizard& wizard) {
    return Vantor::Data::Detail::Setter<ORV::ThreadPool::Job>::Get(wizard, ImportPage::kJob);
  }
  // Waits for the pool to run empty, whatever its jobs are. What the completion changes on screen
  // may need more frames, so tests wait for that separately.
  bool Imported() {
    return TickUntil([] { return ORV::ThreadPool::Aquire().GetJobCount() == 0; });
  }
  void WriteREXFiles(const std::string& folder, unsigned int count) {
    fs::create_directories(folder);
    // Names the files 0.rx2, 1.rx2 and so on; an import turns them into 0.kf, 1.kf.
    for (unsigned int i = 0; i < count; ++i)
      std::ofstream(folder + "/" + std::to_string(i) + ".rx2") << Plexa::Testing::StandInREXLoop(2);
  }

  Vantor::Reference<Plexa::MainView, false> mView;
  // Keeps the job alive when the wizard that carries it goes.
  Vantor::Reference<ORV::ThreadPool::Job> mJob;
};

TEST_F(ImportPageOnMainView, AREXFolderImportedShowsItsPresetsInTheFileBrowserAndTheWizardCloses) {
  WriteREXFiles(mHome + "/src/Loops", 2);
  Import(kImportREX, mHome + "/src/Loops", mHome + "/out");
  ASSERT_TRUE(Imported());
  EXPECT_TRUE(TickUntil([&] { return !WizardShows(); })) << "the wizard closes";
  // The presets land in a folder named after the source's last one, below the output. With
  // embedded samples no audio files may lie beside them.
  EXPECT_EQ(Listing(mHome + "/out/Loops"), (std::vector<std::string>{"0.kf", "1.kf"})) << "samples embedded";
  EXPECT_EQ(Narrow(View().GetFileBrowser().GetPath()), mHome + "/out/Loops/");
}

TEST_F(ImportPageOnMainView, ALoopSuiteImportedShowsItsPresetsInTheFileBrowser) {
  const std::string library = mHome + "/src/Loops";
  std::string loops;
  for (const char* name : {"Funk1", "Funk2"}) {
    // Each loop covers samples 0 to 44099, one second at 44100 Hz, with its second slice starting
    // halfway at 22050. The two steps take 96 ticks each, a quarter note apiece at 96 ticks per
    // quarter.
    loops += std::string("<LOOP NAME=\"") + name +
             "\" START=\"0\" STOP=\"44099\"><SLICE BEGIN=\"0\"/>"
             "<SLICE BEGIN=\"22050\"/><SLICESEQ TEMPO=\"42F00000\" TICKSPERQUARTER=\"96\">"
             "<SLICESEQSTEP SLICEINDEX=\"0\" BEGIN=\"0\" END=\"95\"/><SLICESEQSTEP SLICEINDEX=\"1\" BEGIN=\"96\" "
             "END=\"191\"/></SLICESEQ></LOOP>";
    fs::create_directories(library + "/" + name);
    // The audio file has no extension from which sox could tell the format, so -t wav names it.
    ORV::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 -t wav '" + library + "/" + name +
                          "/Audio' synth 1 sine 440 2>&1");
  }
  std::ofstream(library + "/data.xml") << "<?xml version=\"1.0\"?>\n<LOOPSUITE>" << loops << "</LOOPSUITE>\n";
  Import(kImportLoopSuite, library, mHome + "/out");
  ASSERT_TRUE(Imported());
  EXPECT_TRUE(TickUntil([&] { return !WizardShows(); }));
  EXPECT_EQ(Listing(mHome + "/out/Loops"), (std::vector<std::string>{"Funk1.kf", "Funk2.kf"}));
  EXPECT_EQ(Narrow(View().GetFileBrowser().GetPath()), mHome + "/out/Loops/");
}

TEST_F(ImportPageOnMainView, AFailedImportShowsWhyAndBackReturnsToTheRememberedFolders) {
  // No library exists at this path, so both files fail and the import ends in the message box.
  setenv("KERF_REX_LIBRARY", (mHome + "/none.so").c_str(), 1);
  WriteREXFiles(mHome + "/src/Loops", 2);
  Import(kImportREX, mHome + "/src/Loops", mHome + "/out");
  ASSERT_TRUE(Imported());
  ASSERT_TRUE(TickUntil([&] { return Wizard().GetContent().IsA<ORV::MessageBoxForm>(); }));
  ORV::MessageBoxForm& box = static_cast<ORV::MessageBoxForm&>(Wizard().GetContent());
  EXPECT_EQ(Text(box.GetHeader()), "Import Failed");
  ASSERT_NE(box.GetBody().GetLast(), nullptr);
  EXPECT_EQ(Text(static_cast<GLX::Object&>(*box.GetBody().GetLast())), "2 of 2 files failed");
  EXPECT_TRUE(WizardShows());
  GLX::Button& next = Right(box);
  EXPECT_EQ(Text(next), "Next");
  EXPECT_TRUE(Disabled(next)) << "nothing to go on to";
  // Sent although the button is disabled: the same box must still be the content some frames
  // later.
  Press(next);
  Tick(3);
  EXPECT_EQ(&Wizard().GetContent(), &box) << "Next does nothing";

  EXPECT_EQ(Text(Left(box)), "Back");
  Press(Left(box));
  ASSERT_TRUE(TickUntil([&] { return Wizard().GetContent().IsA<ImportPage>(); }));
  ImportPage& again = Page();
  EXPECT_EQ(again.GetKind(), kImportREX);
  // The new page gets its folders from the settings, not from the page that Next replaced.
  EXPECT_EQ(Text(again.GetSourceRow().value), mHome + "/src/Loops/");
  EXPECT_EQ(Text(again.GetOutputRow().value), mHome + "/out/");
  EXPECT_FALSE(Disabled(again.GetNextButton()));
  EXPECT_TRUE(Listing(mHome + "/out").empty());
  EXPECT_FALSE(Modal()) << "the failure can be left";
}

TEST_F(ImportPageOnMainView, WhileImportingTheWizardShowsAProgressPageWithoutWaysOut) {
  WriteREXFiles(mHome + "/src/Loops", 2);
  Import(kImportREX, mHome + "/src/Loops", mHome + "/out");
  // Looked at before any further tick, while the progress page is still up.
  GLX::Object& progress = Wizard().GetContent();
  EXPECT_FALSE(progress.IsA<ImportPage>());
  EXPECT_TRUE(Modal());
  GLX::Object* updater = nullptr;
  for (GLX::Core::Object* child = progress.GetLast(); child; child = child->GetPrevious())
    if (child->IsA<UpdaterHack>()) updater = static_cast<GLX::Object*>(child);
  EXPECT_NE(updater, nullptr) << "the progress page holds the updater";
  EXPECT_TRUE(Disabled(Right(progress)));
  EXPECT_TRUE(Disabled(Left(progress)));
  // Lets the import finish, so that no job outlives the test.
  ASSERT_TRUE(Imported());
}

// The window and with it the GUI go before the import ends: the completion finds no desktop.
TEST_F(ImportPageOnMainView, AnImportThatEndsAfterTheEditorClosedTouchesNothing) {
  // Eight files instead of two leave more work to do while the editor closes.
  WriteREXFiles(mHome + "/src/Loops", 8);
  Import(kImportREX, mHome + "/src/Loops", mHome + "/out");
  // A failed assertion inside Import leaves only Import, so the job is checked again before the
  // test relies on it.
  ASSERT_NE(mJob.Get(), nullptr);
  mView->Detach();
  mView = nullptr;
  CloseEditor();
  // The test's reference keeps the job, so its completion still comes.
  ASSERT_TRUE(Imported());
  Tick(3);
  // The import itself still succeeds; only its display has nowhere to go.
  EXPECT_TRUE(mJob->GetResult());
}

TEST_F(ImportPageTest, TheProgressPageShowsTheJobsProgressEachFrame) {
  // Written by the test and read by the job on a pool thread, hence atomic. The job holds it by
  // reference, so it must outlive the job.
  std::atomic<bool> release{false};
  Vantor::Reference<ORV::ThreadPool::Job> job = ORV::ThreadPool::CreateJob(
      [&release](const ORV::ThreadPool::RunFlag& running, float& progress) {
        // Progress stands still here until release is set, so the page has time to show 37%. The
        // loop also watches the run flag, so that the pool can stop the job without a release.
        progress = 0.374f;
        while (running.IsSet() && !release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        progress = 1.0f;
        return true;
      },
      [](bool) {});
  Show(kImportREX);
  // Starts with the text for 0%, so any other percentage must have come from the updater.
  GLX::Object& page = ORV::CreateProgressPage(Wizard(), L"Importing 0%");
  UpdaterHack& updater = *new (Vantor::Heap{}) UpdaterHack(*job, page);
  updater.SetParent(page);
  updater.EnableOnClock(true);
  Wizard().SetContent(page, true);
  // The progress object lies two levels down, inside a child of the page. The answer "none" tells
  // a missing object from a wrong text.
  const auto shown = [&page]() -> std::string {
    for (GLX::Core::Object* overlay = page.GetLast(); overlay; overlay = overlay->GetPrevious())
      for (GLX::Core::Object* child = overlay->GetLast(); child; child = child->GetPrevious())
        if (child->IsA<ORV::Progress>()) return Text(static_cast<GLX::Object&>(*child));
    return "none";
  };
  EXPECT_TRUE(TickUntil([&] { return shown() == "Importing 37%"; })) << shown();
  release = true;
  EXPECT_TRUE(TickUntil([&] { return shown() == "Importing 100%"; })) << shown();
}

// Held strongly, the wizard kept itself alive through its job and was touched after its window had gone.
TEST_F(ImportPageTest, ACompletionAfterItsWizardWentDoesNothing) {
  const Vantor::Reference<ORV::Graphics> look(ORV::Graphics::Aquire());
  Vantor::Reference<ORV::Wizard, false> wizard(new (Vantor::Heap{})
                                                   ORV::Wizard(Editor().GetForeground(), L"Import REX"));
  if (!mKerf) mKerf = &NewInstance();
  const BatchImportCompletion completion(*wizard, EngineOf(*mKerf), kImportREX, L"/u/Loops/");
  // Drops the test's reference. The wizard goes here only if the completion, made while it still
  // existed, does not hold it strongly.
  wizard = nullptr;
  // Both outcomes are run, as success would close a wizard and failure would put a message box
  // into one.
  completion(true, L"");
  completion(false, L"1 of 1 files failed");
  EXPECT_EQ(Editor().GetForeground().GetLast(), nullptr) << "no wizard was made";
}

}  // namespace
}  // namespace Kerf::Editor::Testing
