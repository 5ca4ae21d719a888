/*
 * Runs the folder list's operations on real files and then looks at the disk to see what became of
 * them: trashing, creating, renaming, moving and rescanning. Files are made before Show() opens
 * the browser, since SelectRows can only pick rows already listed. A handler above the browser
 * gathers notifications in notes, which lets a test tell a reported failure from a silent one. Two
 * tests call the trash functions in Detail directly.
 */
#include "framework/system/File.h"
#include "instrument/ui/FileBrowserPrivate.h"
#include "instrument/ui/FileBrowserTrash.h"
#include "instrument/ui/tests/FileBrowserTesting.h"
#include "shell/Notifications.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

// The folder list's file operations on real folders, the notifications
// they raise caught above the browser, and the trash's own format.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
namespace fs = std::filesystem;

class FileBrowserOperationsTest : public FileBrowserTest {
 protected:
  /// A browser showing root, with wav and txt rows, that keeps every notification.
  FileBrowser::Directory& Show() {
    // Some tests call this once per case, and each call makes another browser. The list returned
    // is good only while the browser shows it; a rescan puts another in its place.
    MakeBrowser();
    browser->RegisterFileType(L"wav");
    browser->RegisterFileType(L"txt");
    GLX::SetEventHandler(*holder, ORV::kNotification, [this](GLX::Object&, GLX::Msg& msg) {
      notes.push_back(Std(Vantor::Data::Detail::Setter<Vantor::WString>::Get(msg, Vantor::Key32(), Vantor::WString())));
      return true;
    });
    browser->Open(Path(""), true);
    Land();
    return browser->GetDirectory();
  }
  // Names have to be spelled as Rows() gives them, so a folder ends with a stroke here. Each match
  // is added to the selection, and a name without a row is passed over.
  void SelectRows(const std::vector<std::wstring>& names) {
    const std::vector<std::wstring> rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (std::find(names.begin(), names.end(), rows[i]) != names.end()) browser->GetDirectory().GetList().OnSelect(i);
  }
  // Trashed files go to files/ below this, and info/ holds a .trashinfo record for each.
  std::string Trash() const { return mHome + "/data/Trash/"; }

  std::vector<std::wstring> notes;
};

TEST_F(FileBrowserOperationsTest, DeleteTrashesTheSelectedFilesKeepsFoldersAndReportsALockedFile) {
  // Deleting used to remove the files for good, and a locked one silently stayed.
  Touch("one.wav", "1");
  Touch("two.txt", "2");
  Touch("held.wav", "3");
  Folder("kit");
  FileBrowser::Directory& list = Show();
  SelectRows({L"one.wav", L"two.txt", L"held.wav", L"kit/"});
  {
    // The open stream is what locks held.wav, and it is let go at the end of the block, after the
    // deletion. If it had failed to open, nothing would be locked and the test would prove
    // nothing.
    const Vantor::Reference<Vantor::System::File> stream = Vantor::System::File::CreateRead(Path("held.wav"), true);
    ASSERT_TRUE(stream->Status());
    list.DeleteSelection();
  }
  EXPECT_FALSE(fs::exists(root + "one.wav"));
  EXPECT_FALSE(fs::exists(root + "two.txt"));
  EXPECT_TRUE(fs::exists(root + "held.wav")) << "a locked file stays";
  EXPECT_TRUE(fs::is_directory(root + "kit")) << "folders are never deleted";
  EXPECT_EQ(ReadWhole(Trash() + "files/one.wav"), "1");
  EXPECT_EQ(ReadWhole(Trash() + "files/two.txt"), "2");
  const std::string info = ReadWhole(Trash() + "info/one.wav.trashinfo");
  // Searching backwards from position 0 can only match at the very start, so this tests the
  // beginning of the text and leaves the date after it open.
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + root + "one.wav\nDeletionDate=", 0), 0u) << info;
  EXPECT_FALSE(fs::exists(Trash() + "info/held.wav.trashinfo")) << "no info for a file that stayed";
  // One note for the locked file; the folder that was kept raises none.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find(L"held.wav"), std::wstring::npos) << std::string(notes[0].begin(), notes[0].end());
}

TEST_F(FileBrowserOperationsTest, ASecondFileOfATrashedNameIsNumbered) {
  const std::string trash = mHome + "/trash/";
  // Each file holds its own round's number, so the contents tell which one got which name: round 0
  // keeps Loop.wav and round 1 becomes "Loop 1.wav", numbered before the extension.
  for (int i = 0; i < 3; ++i) {
    Touch("Loop.wav", std::to_string(i));
    ASSERT_TRUE(Detail::MoveToTrash(Path("Loop.wav"), Wide(trash), 0));
  }
  EXPECT_EQ(ReadWhole(trash + "files/Loop.wav"), "0");
  EXPECT_EQ(ReadWhole(trash + "files/Loop 1.wav"), "1");
  EXPECT_EQ(ReadWhole(trash + "files/Loop 2.wav"), "2");
  EXPECT_TRUE(fs::exists(trash + "info/Loop 2.wav.trashinfo"));
  // A move that fails returns false and leaves no record behind.
  EXPECT_FALSE(Detail::MoveToTrash(Path("missing.wav"), Wide(trash), 0));
  EXPECT_FALSE(fs::exists(trash + "info/missing.wav.trashinfo"));
}

TEST_F(FileBrowserOperationsTest, TheTrashInfoEscapesThePathButForStrokesAndUnreservedCharacters) {
  // The space becomes %20, ü its two UTF-8 bytes %C3%BC and the percent sign %25, while the
  // strokes, the dot and the tilde stay as they are.
  const Vantor::CString info = Detail::MakeTrashInfo(L"/a b/ü%~x.wav", 0);
  const std::string text(info.GetData(), info.GetSize());
  EXPECT_EQ(text.substr(0, text.find("\nDeletionDate=")), "[Trash Info]\nPath=/a%20b/%C3%BC%25~x.wav");
  EXPECT_EQ(text.back(), '\n');
}

TEST_F(FileBrowserOperationsTest, CreateFolderTakesTheFirstFreeNewFolderName) {
  struct Case {
    std::vector<std::string> present;
    const char* made;
  };
  // The plain name comes first and numbers start at 1, so with "New Folder" and "New Folder 1"
  // present the next is "New Folder 2".
  const Case cases[] = {{{}, "New Folder"}, {{"New Folder"}, "New Folder 1"}, {{"New Folder", "New Folder 1"}, "New Folder 2"}};
  for (const Case& test : cases) {
    fs::remove_all(root);
    fs::create_directories(root);
    for (const std::string& name : test.present) Folder(name);
    FileBrowser::Directory& list = Show();
    list.CreateFolder();
    EXPECT_TRUE(fs::is_directory(root + test.made)) << test.made;
    // Root is emptied for each case, so a count of one more than before means that a single folder
    // was made and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), test.present.size() + 1);
  }
}

TEST_F(FileBrowserOperationsTest, ARenameToANameOutsideTheFolderIsRefusedAndAFailedOneReported) {
  // "../x" and "a/b" used to move the file out of the folder shown, and a
  // failed rename went unreported.
  Folder("a");
  struct Case {
    const wchar_t* name;
    const char* lands;  ///< where the file is after the rename, below root
    bool reported;
  };
  // Folder a exists, so "a/b.wav" is refused for its form and not for want of a folder.
  // "taken.wav" is refused because another file has that name, and renaming a file to its own name
  // changes nothing and counts as no failure.
  const Case cases[] = {{L"", "take.wav", true},         {L".", "take.wav", true},   {L"..", "take.wav", true},
                        {L"../x.wav", "take.wav", true}, {L"a/b.wav", "take.wav", true},
                        {L"taken.wav", "take.wav", true}, {L"take.wav", "take.wav", false},
                        {L"new.wav", "new.wav", false}};
  for (const Case& test : cases) {
    fs::remove_all(root + "take.wav");
    fs::remove_all(root + "new.wav");
    Touch("take.wav", "take");
    Touch("taken.wav", "other");
    Show();
    // Notes from the case before would spoil the count.
    notes.clear();
    // Called directly with the old and the new name, without typing into a row.
    FileBrowser::Directory::Operations::OnDone(*browser, L"take.wav", test.name);
    const std::string what = std::string(test.name, test.name + std::wcslen(test.name));
    EXPECT_EQ(ReadWhole(root + test.lands), "take") << what;
    EXPECT_EQ(ReadWhole(root + "taken.wav"), "other") << what;
    // This is where "../x.wav" would land if it were followed.
    EXPECT_FALSE(fs::exists(mHome + "/x.wav")) << what;
    EXPECT_EQ(notes.size(), test.reported ? 1u : 0u) << what;
  }
}

TEST_F(FileBrowserOperationsTest, MoveFilesPutsEachFileInTheSubFolderAndReportsTheOnesThatStayed) {
  Folder("kit");
  Touch("kick.wav", "k");
  Touch("snare.wav", "s");
  Touch("kit/snare.wav", "already");
  FileBrowser::Directory& list = Show();
  // kit already holds a snare.wav, so that file stays where it is and is the one reported.
  list.MoveFiles(L"kit", Vantor::Array<Vantor::WString>{Path("kick.wav"), Path("snare.wav")});
  EXPECT_EQ(ReadWhole(root + "kit/kick.wav"), "k");
  EXPECT_EQ(ReadWhole(root + "snare.wav"), "s") << "an existing file is never replaced";
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find(L"snare.wav"), std::wstring::npos);

  notes.clear();
  list.MoveFiles(L"../elsewhere", Vantor::Array<Vantor::WString>{Path("snare.wav")});
  EXPECT_EQ(ReadWhole(root + "snare.wav"), "s") << "the folder name may not leave the folder shown";
  EXPECT_EQ(notes.size(), 1u);
}

TEST_F(FileBrowserOperationsTest, ANewFileOnDiskShowsAfterOneRescan) {
  Touch("one.wav");
  FileBrowser::Directory& first = Show();
  ASSERT_EQ(Rows(), std::vector<std::wstring>{L"one.wav"});
  FileBrowser::Private::StartMonitor(*browser);
  ORV::FolderMonitor& monitor = *FileBrowser::Private::FindMonitor(*browser);
  // The checksum is 0 until the first walk is done. Were two.wav made earlier, it could become
  // part of the baseline and no change would be seen.
  ASSERT_TRUE(TickUntil([&] { return monitor.GetChecksum() != 0; })) << "the first walk is the baseline";
  Touch("two.wav");
  // The rescan replaces the list object, so first serves for its address alone and must not be
  // read through afterwards.
  EXPECT_TRUE(TickUntil([&] { return &browser->GetDirectory() != &first; }));
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"one.wav", L"two.wav"}));
  EXPECT_EQ(browser->GetFolderChecksum(), 0u) << "the next monitor takes its first walk as the baseline";
}

}  // namespace
}  // namespace Plexa::Testing
