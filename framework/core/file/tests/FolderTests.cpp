/*
 * Checks folder creation, recursive deletion, nearest-folder lookup and temporary folders against
 * real files on disk. The tests lay out trees with std::filesystem through Native names, call the
 * function under test with the Path or Wide form of the same name, then look at the disk again
 * with std::filesystem. Deletion gets the hardest cases: a file held locked, and symbolic links
 * both inside the tree and as the starting folder. The temporary folder tests also redirect the
 * caches folder through an environment variable, set before the system library is acquired and
 * removed after its release.
 */
#include "framework/core/file/Folder.h"

#include "framework/core/file/tests/DiskTest.h"
#include "framework/system/File.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

namespace Vantor::File {
namespace {

namespace fs = std::filesystem;

class FolderTest : public Testing::DiskTest {
 protected:
  // Mixes nested folders with a dot folder holding a dot file, so a listing that skipped hidden
  // names would leave something behind and the parent could not be removed.
  void MakeTree() {
    fs::create_directories(Native("tree/a/b"));
    fs::create_directories(Native("tree/.hidden"));
    WriteNative(Native("tree/top"), "1");
    WriteNative(Native("tree/a/middle"), "2");
    WriteNative(Native("tree/a/b/deep"), "3");
    WriteNative(Native("tree/.hidden/.dot"), "4");
  }
};

TEST_F(FolderTest, CreatePathMakesEveryMissingFolder) {
  const WString path = Path("x/y/z/");
  const WStringView returned = CreatePath(path);
  // The view points into the caller's own string, so that string has to outlive it; hence the
  // named local.
  EXPECT_EQ(returned.GetData(), path.GetData());
  EXPECT_TRUE(fs::is_directory(Native("x/y/z")));
  // Folders that already exist are no error, so a repeated call changes nothing.
  CreatePath(path);
  EXPECT_TRUE(fs::is_directory(Native("x/y/z")));
}

TEST_F(FolderTest, DeletePathRemovesFilesThenFoldersDepthFirst) {
  MakeTree();
  DeletePath(Path("tree/"));
  EXPECT_FALSE(fs::exists(Native("tree")));
}

TEST_F(FolderTest, DeleteDirectoryContentKeepsTheFolder) {
  MakeTree();
  // Without its stroke the names were appended beside the folder, as "treetop".
  WriteNative(Native("treetop"), "beside");
  DeleteDirectoryContent(Path("tree"));
  EXPECT_TRUE(fs::is_directory(Native("tree")));
  EXPECT_TRUE(fs::is_empty(Native("tree")));
  EXPECT_EQ(ReadNative(Native("treetop")), "beside");
}

TEST_F(FolderTest, ALockedFileStaysWithTheFoldersAboveIt) {
  MakeTree();
  // The reference must live past DeletePath, since the lock lasts only as long as the file stays
  // open.
  Reference<System::File> held = System::File::CreateRead(Path("tree/a/b/deep"), true);
  ASSERT_TRUE(held->Status());
  DeletePath(Path("tree/"));
  EXPECT_TRUE(fs::exists(Native("tree/a/b/deep")));
  // One refusal does not end the sweep: the siblings on each level still go, and only tree/a/b and
  // its parents stay, as they are not empty.
  EXPECT_FALSE(fs::exists(Native("tree/top")));
  EXPECT_FALSE(fs::exists(Native("tree/a/middle")));
  EXPECT_FALSE(fs::exists(Native("tree/.hidden")));
}

TEST_F(FolderTest, DeletingAFolderNeverFollowsSymbolicLinks) {
  MakeTree();
  fs::create_directories(Native("outside/inner"));
  WriteNative(Native("outside/precious"), "keep");
  WriteNative(Native("outside/inner/precious"), "keep");
  fs::create_directory_symlink(Native("outside"), Native("tree/a/link"));
  fs::create_symlink(Native("outside/precious"), Native("tree/filelink"));

  DeletePath(Path("tree/"));
  // Shows that both links went too, because a folder still holding a link could not have been
  // removed.
  EXPECT_FALSE(fs::exists(Native("tree")));
  EXPECT_EQ(ReadNative(Native("outside/precious")), "keep");
  EXPECT_EQ(ReadNative(Native("outside/inner/precious")), "keep");
}

// Given a link, deletion used to list through it and empty the folder it
// points at.
TEST_F(FolderTest, DeletingALinkToAFolderRemovesOnlyTheLink) {
  fs::create_directories(Native("outside"));
  WriteNative(Native("outside/precious"), "keep");
  fs::create_directory_symlink(Native("outside"), Native("link"));

  DeleteDirectoryContent(Path("link/"));
  EXPECT_EQ(ReadNative(Native("outside/precious")), "keep");
  DeletePath(Path("link/"));
  // is_symlink looks at the link itself, whereas exists would follow it to the folder outside.
  EXPECT_FALSE(fs::is_symlink(Native("link")));
  EXPECT_EQ(ReadNative(Native("outside/precious")), "keep");
}

TEST_F(FolderTest, GetNearestFolderGivesTheLongestLeadingFolder) {
  fs::create_directories(Native("a/b"));
  WriteNative(Native("a/b/file"), "");
  struct Case {
    std::string path;
    std::string expected;
  };
  // The result ends in a stroke whether or not the input did. A file does not count as a folder,
  // so a/b/file falls back to a/b/, and a relative path with no existing folder gives an empty
  // string rather than the working folder.
  const Case cases[] = {
      {Native("a/b/missing/deeper"), Native("a/b/")},
      {Native("a/b/file"), Native("a/b/")},
      {Native("a/b"), Native("a/b/")},
      {Native("a/b/"), Native("a/b/")},
      {"/", "/"},
      {"nowhere-kerf-test/x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(GetNearestFolder(Wide(c.path))), Text(Wide(c.expected))) << c.path;
}

/// CreateTempFolder under a caches folder of the test's own.
class TempFolderTest : public Testing::DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    setenv("KERF_FOLDER_CACHES", Native("caches").c_str(), 1);
    // Retained by hand, so TearDown owes exactly one Release, before the variable is unset.
    mApp = &System::AquireLibrary();
    mApp->Retain();
  }
  void TearDown() override {
    mApp->Release();
    unsetenv("KERF_FOLDER_CACHES");
    DiskTest::TearDown();
  }

  Object* mApp = nullptr;
};

// Named by the current second, every call within one second used to get the
// same folder, shared with whoever made it first.
TEST_F(TempFolderTest, EveryCallMakesAFolderOfItsOwn) {
  std::set<std::wstring> made;
  for (int i = 0; i < 50; ++i) {
    const std::wstring path = Text(CreateTempFolder(System::kFolderCaches));
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), L'/');
    EXPECT_TRUE(made.insert(path).second) << "made twice";
    const std::wstring prefix = Text(Wide(Native("caches/")));
    ASSERT_EQ(path.compare(0, prefix.size(), prefix), 0);
    const fs::path made(std::string(path.begin(), path.end()));
    // The mask drops the set-id and sticky bits, leaving exactly 0700 to compare.
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << "readable by others";
  }
  // Counted on disk as well, so a call that left a second folder behind would show.
  EXPECT_EQ(std::distance(fs::directory_iterator(Native("caches")), fs::directory_iterator()), 50);
}

TEST_F(TempFolderTest, AnUnwritableSystemFolderGivesNoFolder) {
  // A plain file in the folder's place makes creation fail even for a user whom permission bits do
  // not stop.
  WriteNative(Native("caches"), "a file where the folder should be");
  EXPECT_TRUE(CreateTempFolder(System::kFolderCaches).Empty());
}

}  // namespace
}  // namespace Vantor::File
