/*
 * Drives a browser over real temporary folders and checks its level list, the list it shows and
 * how rows arrive. Open and SetLevel change the levels at once, while the rows of a folder are
 * read on a worker and land on a later tick. Tests that look at rows therefore go through Land,
 * Rows or Selected, which tick until the listing is in, and tests about the listing itself look
 * before any tick. Keys and typed characters are sent directly to the folder list. The last tests
 * replace, cancel or destroy a list while its job may still be running.
 */
#include "instrument/ui/FileBrowser.h"

#include "framework/core/file/Volumes.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/library/Msg.h"
#include "framework/system/KeyCode.h"
#include "instrument/ui/FileBrowserPrivate.h"
#include "instrument/ui/tests/FileBrowserTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The browser's level list, Open and SetLevel, and the rows of a folder.

namespace Plexa::Testing {
namespace {

/// The level names before root's own folders: the volume, then the folders
/// above root (the temporary home lies on whatever volume holds /tmp).
std::vector<std::wstring> LevelsAbove(const std::string& root) {
  // For a root of /tmp/h/files/ on the volume "/", the mount without its slash gives "", and the
  // remaining "tmp/h/files/" gives "tmp", "h" and "files".
  std::vector<std::wstring> levels;
  std::wstring rest(root.begin(), root.end());
  for (const auto& volume : Vantor::File::GetVolumes()) {
    const std::wstring mount = Std(volume.Get<0>().GetView());
    // Only the first volume whose mount is a prefix of root counts; its mount is cut off so that
    // its folders are not listed twice.
    if (rest.compare(0, mount.size(), mount) != 0) continue;
    levels.push_back(mount.substr(0, mount.size() - 1));
    rest = rest.substr(mount.size());
    break;
  }
  // Each pass takes the text up to the next slash. Text after the last slash would be dropped, so
  // root has to end in one.
  for (std::size_t at; (at = rest.find(L'/')) != std::wstring::npos; rest = rest.substr(at + 1))
    levels.push_back(rest.substr(0, at));
  return levels;
}

TEST_F(FileBrowserTest, ANewBrowserHoldsTwoEmptyLevelsAndShowsNothing) {
  MakeBrowser();
  EXPECT_EQ(LevelNames(), (std::vector<std::wstring>{L"", L""}));
  // The breadcrumb is one shorter than the level list, because the closing empty level is not part
  // of it.
  EXPECT_EQ(browser->GetBreadcrumbSize(), 1u);
  EXPECT_EQ(browser->GetLevel(), 0u);
  EXPECT_EQ(Std(browser->GetPath()), L"/");
  EXPECT_TRUE(Rows().empty());
}

TEST_F(FileBrowserTest, OpenKeepsTheCommonLevelsWithTheirScrollAndReplacesTheRest) {
  for (int i = 0; i < 40; ++i) Folder("a/f" + std::to_string(10 + i));
  Folder("a/x");
  Folder("a/b/c");
  MakeBrowser();
  const std::vector<std::wstring> above = LevelsAbove(root);
  // The levels above already include root's own folder, so their number is the index of a folder
  // directly inside root.
  const auto levelOfA = static_cast<unsigned int>(above.size());

  // Going into x, up to a, scrolling and going down again stores 100 in a's level. The second Open
  // then shares a with the old path, but not x.
  browser->Open(Path("a/x/"), false);
  Land();
  browser->SetLevel(levelOfA);
  Land();
  browser->GetDirectory().GetView().SetOffset({0, 100});
  Layout();
  browser->SetLevel(levelOfA + 1);
  ASSERT_EQ(browser->GetLevels()[levelOfA].scroll, 100) << "leaving a kept its list's scroll";

  browser->Open(Path("a/b/c/"), false);
  std::vector<std::wstring> expected = above;
  // An opened path ends with an empty level after its last folder.
  for (const wchar_t* name : {L"a", L"b", L"c", L""}) expected.push_back(name);
  EXPECT_EQ(LevelNames(), expected);
  EXPECT_EQ(browser->GetBreadcrumbSize(), levelOfA + 3);
  EXPECT_EQ(browser->GetLevel(), levelOfA + 2);
  EXPECT_EQ(Std(browser->GetPath()), Std(Path("a/b/c/")));
  EXPECT_EQ(browser->GetLevels()[levelOfA].scroll, 100) << "a is a common level";

  browser->SetLevel(levelOfA);
  Land();
  const std::vector<std::wstring> rows = Rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(Selected(), std::vector<unsigned int>{0}) << "b, the next level, sorts first";
  EXPECT_EQ(rows[0], L"b/");
  // Selecting row 0 must not scroll it into view, or the saved offset would be lost.
  EXPECT_EQ(browser->GetDirectory().GetView().GetOffset().y, 100) << "at a's saved scroll";
}

TEST_F(FileBrowserTest, OpeningTheShownFolderUnforcedOnlyClearsTheChecksumAndForcedSlidesInFromTheRight) {
  Folder("a/b");
  MakeBrowser();
  browser->Open(Path("a/"), false);
  Layout();
  FileBrowser::Directory* shown = &browser->GetDirectory();
  const unsigned int entries = browser->GetPane().GetEntryCount();
  // Puts a non-zero checksum in place, so that the reset to 0 by the unforced Open can be seen.
  // Being about another path, the report does not reload the list.
  FileBrowser::Private::OnRefresh(*browser, Path("elsewhere/"), 77);
  ASSERT_EQ(browser->GetFolderChecksum(), 77u) << "another folder's report is only noted";

  browser->Open(Path("a/"), false);
  EXPECT_EQ(browser->GetFolderChecksum(), 0u);
  EXPECT_EQ(&browser->GetDirectory(), shown);
  EXPECT_EQ(browser->GetPane().GetEntryCount(), entries);

  browser->Open(Path("a/"), true);
  EXPECT_NE(&browser->GetDirectory(), shown);
  // The forced Open adds one entry to the pane, so the earlier count is the index of the new slot.
  // The step up at the end adds the next one, at entries + 1.
  const Detail::AniPane::Slot& entered = browser->GetPane().GetSlot(entries);
  EXPECT_EQ(entered.object.Get(), &browser->GetDirectory());
  EXPECT_GT(entered.start, 0) << "from the right";

  browser->SetLevel(browser->GetLevel() - 1);
  EXPECT_LT(browser->GetPane().GetSlot(entries + 1).start, 0) << "going up comes from the left";
}

TEST_F(FileBrowserTest, OpeningAFilePathSelectsItsRowWhateverTheCaseWithoutAuditioningIt) {
  // These have to be real sound files, because the test goes on to play one; the single byte that
  // Touch writes would not do.
  Sox(root + "a.WAV");
  Sox(root + "b.wav");
  MakeBrowser();
  browser->RegisterFileType(L"wav");
  // Called by hand because the browser sits in a bare holder. The mode is asserted next, since
  // without preview the check for silence would prove nothing.
  browser->GetAuditionBar().OnAttachWindow();
  ASSERT_EQ(browser->GetAuditionBar().GetMode(), AuditionBar::kPreview);

  // The name on disk is a.WAV, so the row can only be found by a comparison that ignores case.
  browser->Open(Path("A.wav"), false);
  ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"a.WAV", L"b.wav"}));
  EXPECT_EQ(Selected(), std::vector<unsigned int>{0});
  EXPECT_FALSE(rig->audition.Playing()) << "an opened file is only shown";
  EXPECT_FALSE(browser->GetDirectory().IsRenameInProgress());

  // Selecting through the list takes the path of a user's choice, which starts playback where Open
  // did not.
  browser->GetDirectory().GetList().Select(1);
  EXPECT_TRUE(rig->audition.Playing()) << "a file the user selects is previewed";
  rig->audition.Stop();
}

TEST_F(FileBrowserTest, APathThatNamesNoFolderChangesNothing) {
  Folder("a");
  MakeBrowser();
  browser->Open(Path("a/"), false);
  const std::vector<std::wstring> before = LevelNames();
  FileBrowser::Directory* shown = &browser->GetDirectory();
  // A missing folder, a file in a missing folder, and a path whose first part exists. The last
  // must not leave the browser halfway at a.
  for (const char* path : {"missing/", "missing/file.wav", "a/missing/x.wav"}) {
    browser->Open(Path(path), false);
    EXPECT_EQ(LevelNames(), before) << path;
    EXPECT_EQ(&browser->GetDirectory(), shown) << path;
  }
}

TEST_F(FileBrowserTest, OnlyRegisteredTypesGetRowsAfterTheFoldersAndAStyleGivenLaterReplacesTheDefault) {
  Touch("a.WAV");
  Touch("b.txt");
  Touch("c.sndpak");
  Folder("zeta");
  Folder("Alpha");
  MakeBrowser();
  browser->RegisterFileType(L"wav");
  // Registered as "wav" and found as "WAV": the extension is looked up without regard to case. The
  // pointer is kept only to compare addresses later.
  const Vantor::GLX::Style* plain = browser->GetFileTypes().SearchValue(Vantor::WString(L"WAV"), nullptr)->Get();
  Vantor::Reference<Vantor::GLX::Style> sample = Vantor::GLX::Testing::MakeStyle();
  browser->RegisterFileType(L"Wav", *sample);
  browser->RegisterFileType(L"wav");
  EXPECT_EQ(browser->GetFileTypes().SearchValue(Vantor::WString(L"wav"), nullptr)->Get(), sample.Get())
      << "the plain registration keeps a style given before";
  EXPECT_NE(plain, sample.Get());
  browser->Open(Path(""), false);
  // Folders come first, then files, each group sorted by name. c.sndpak gets a row although the
  // test never registers its type, while b.txt gets none.
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Alpha/", L"zeta/", L"a.WAV", L"c.sndpak"}));
}

/// What the folder list answers a key-down or a typed character, as the
/// list's own handling leaves them to it.
bool Press(FileBrowser::Directory& list, Vantor::System::KeyCode key) {
  Vantor::GLX::Event msg(Vantor::GLX::MsgID::kKeyDown);
  Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(msg, Vantor::GLX::Property::kKeycode, key);
  // Names the inner list as the sender, as if it had passed the key on. The return value tells
  // whether the folder list consumed it.
  return list.OnMessage(list.GetList(), msg);
}
bool Type(FileBrowser::Directory& list, wchar_t character) {
  Vantor::GLX::Event msg(Vantor::GLX::MsgID::kKeyCharacter);
  Vantor::Data::Detail::Setter<wchar_t>::Set(msg, Vantor::GLX::Property::kCharacter, character);
  return list.OnMessage(list.GetList(), msg);
}

TEST_F(FileBrowserTest, KeysWalkTheLevelsAndOnlyTheLettersAToYAreConsumed) {
  Folder("a/b");
  MakeBrowser();
  browser->Open(Path("a/b/"), false);
  const unsigned int deepest = browser->GetLevel();
  EXPECT_FALSE(Press(browser->GetDirectory(), Vantor::System::kKeyEscape)) << "Escape goes on to the views above";
  EXPECT_TRUE(Press(browser->GetDirectory(), Vantor::System::kKeyLeft));
  EXPECT_EQ(browser->GetLevel(), deepest - 1);
  // Selected also waits for the rows of the parent folder. The Right key that follows needs them,
  // as it enters the folder of the focus row.
  EXPECT_EQ(Selected(), std::vector<unsigned int>{0}) << "the folder left is selected";
  EXPECT_TRUE(Press(browser->GetDirectory(), Vantor::System::kKeyRight));
  EXPECT_EQ(browser->GetLevel(), deepest) << "Right enters the focus row's folder";
  EXPECT_TRUE(Press(browser->GetDirectory(), Vantor::System::kKeyBackspace));
  EXPECT_EQ(browser->GetLevel(), deepest - 1);

  browser->SetLevel(0);
  // The key is consumed even though there is no level left to go up to.
  EXPECT_TRUE(Press(browser->GetDirectory(), Vantor::System::kKeyLeft));
  EXPECT_EQ(browser->GetLevel(), 0u) << "nothing above level 0";
  EXPECT_FALSE(browser->GetUpButton().CheckState(Vantor::GLX::kSelected));
  for (Vantor::System::KeyCode key : {Vantor::System::kKeyA, Vantor::System::kKeyM, Vantor::System::kKeyY})
    EXPECT_TRUE(Press(browser->GetDirectory(), key)) << key;
  EXPECT_FALSE(Press(browser->GetDirectory(), Vantor::System::kKeyZ)) << "z reaches the views above";
}

TEST_F(FileBrowserTest, TypeAheadStartsAfterTheFocusRowAndComparesTheTypedCharacterUnfolded) {
  for (const char* name : {"apple.wav", "Banana.wav", "berry.wav"}) Touch(name);
  MakeBrowser();
  browser->RegisterFileType(L"wav");
  browser->Open(Path(""), true);
  Land();
  FileBrowser::Directory& list = browser->GetDirectory();
  // The rows are apple 0, Banana 1 and berry 2, so the search starts out from Banana.
  list.GetList().Select(1);
  struct Step {
    wchar_t typed;
    std::vector<unsigned int> selected;
  };
  // From row 1, "b" finds berry (2); the next "b" wraps past apple to Banana (1). "B" matches
  // nothing, because names are folded to lower case but the typed character is not, so row 1
  // stays. "a" wraps to apple (0), and "q" finds nothing and leaves it selected. All five are
  // consumed.
  const Step steps[] = {{L'b', {2}}, {L'b', {1}}, {L'B', {1}}, {L'a', {0}}, {L'q', {0}}};
  for (const Step& step : steps) {
    EXPECT_TRUE(Type(list, step.typed));
    EXPECT_EQ(Selected(), step.selected) << static_cast<char>(step.typed);
  }
}

TEST_F(FileBrowserTest, AFolderIsListedOnAWorkerAndItsRowsLandOnALaterTick) {
  for (const char* name : {"b.wav", "A.wav", "c.txt"}) Touch("big/" + std::string(name));
  Folder("big/sub");
  MakeBrowser();
  browser->RegisterFileType(L"wav");
  browser->Open(Path("big/b.wav"), false);
  // Lays out without ticking. Land would wait for the rows, and the checks on the pending listing
  // and the empty list would come too late.
  Layout();
  ASSERT_NE(browser->GetDirectory().GetListing(), nullptr) << "the folder is read off the main thread";
  EXPECT_TRUE(browser->GetDirectory().GetItems().Empty()) << "the list shows empty until its rows land";
  EXPECT_EQ(Std(browser->GetPath()), Std(Path("big/")));
  // The first call that ticks, so the rows land here. With sub at 0 and A.wav at 1, the requested
  // b.wav is row 2.
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"sub/", L"A.wav", L"b.wav"}));
  EXPECT_EQ(Selected(), std::vector<unsigned int>{2}) << "the file asked for is selected when the rows land";
  EXPECT_TRUE(opened.empty());
}

TEST_F(FileBrowserTest, TheLatestFolderAskedForWins) {
  Touch("one/first.wav");
  Touch("two/second.wav");
  MakeBrowser();
  browser->RegisterFileType(L"wav");
  browser->Open(Path("one/"), false);
  // This reference keeps the first list alive after the second Open replaces it, so it can still
  // be examined.
  const Vantor::Reference<FileBrowser::Directory> left(&browser->GetDirectory());
  browser->Open(Path("two/"), false);
  EXPECT_EQ(left->GetListing(), nullptr) << "the list replaced stops listing";
  EXPECT_EQ(Rows(), std::vector<std::wstring>{L"second.wav"});
  // Waits until the pool has no jobs, giving the first folder's listing every chance to deliver
  // before its list is checked for rows.
  EXPECT_TRUE(TickUntil([] { return ORV::ThreadPool::Aquire().GetJobCount() == 0; }));
  EXPECT_TRUE(left->GetItems().Empty()) << "the first folder's rows never land";
  EXPECT_EQ(Std(browser->GetDirectory().GetPath()), Std(Path("two/")));
}

TEST_F(FileBrowserTest, ACancelledListingStopsBeforeItHasReadTheFolder) {
  // So many files keep the worker busy long enough for the cancellation to reach it before it is
  // done.
  for (int i = 0; i < 5000; ++i) Touch("huge/take" + std::to_string(i) + ".wav");
  MakeBrowser();
  browser->RegisterFileType(L"wav");
  browser->Open(Path("huge/"), false);
  FileBrowser::Directory& list = browser->GetDirectory();
  // Holds on to the job after the list gives it up, so its result can be read once the worker has
  // finished. The cast is needed because GetListing returns a pointer to const.
  const Vantor::Reference<ORV::ThreadPool::Job> job(const_cast<ORV::ThreadPool::Job*>(list.GetListing()));
  ASSERT_NE(job.Get(), nullptr);
  list.CancelListing();
  EXPECT_TRUE(TickUntil([] { return ORV::ThreadPool::Aquire().GetJobCount() == 0; }));
  EXPECT_FALSE(job->GetResult()) << "the worker saw its run flag clear and gave up";
  EXPECT_TRUE(list.GetItems().Empty());
}

TEST_F(FileBrowserTest, AListingThatEndsAfterTheBrowserIsGoneTouchesNothing) {
  for (int i = 0; i < 200; ++i) Touch("many/take" + std::to_string(i) + ".wav");
  MakeBrowser();
  browser->RegisterFileType(L"wav");
  browser->Open(Path("many/"), false);
  ASSERT_NE(browser->GetDirectory().GetListing(), nullptr);
  // Both references are dropped with the listing still pending, so the job has to end without the
  // list that started it.
  browser = nullptr;
  holder = nullptr;
  // A completion reaching the freed list would be caught by the address sanitizer.
  EXPECT_TRUE(TickUntil([] { return ORV::ThreadPool::Aquire().GetJobCount() == 0; }));
}

}  // namespace
}  // namespace Plexa::Testing
