/*
 * Checks the file system functions on real files in a temporary folder. Each test sets up its
 * entries with the standard library or system calls, acts through the framework, and reads the
 * outcome back natively, so that a function is not judged by its own counterpart alone. A second
 * fixture adds a folder on another device, where a rename has to copy the source and then remove
 * it. Common to the tests are a few rules: links are treated as entries of their own when deleted
 * or moved, existing entries are not replaced by a rename, and a failed call leaves files and
 * results as they were.
 */
#include "framework/system/Files.h"

#include "framework/system/File.h"
#include "framework/system/tests/DiskFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace Vantor::System {
namespace {

namespace fs = std::filesystem;

using Files = DiskTest;

TEST_F(Files, CreateDirectoryMakesOneFolderWithTheCreationMaskApplied) {
  // The mask belongs to the process, so it is fixed for this one call and then put back. Full
  // permissions 0777 without 022 leave the 0755 expected below.
  const mode_t mask = umask(022);
  EXPECT_TRUE(CreateDirectory(Path("kits")));
  umask(mask);
  EXPECT_TRUE(fs::is_directory(Native("kits")));
  struct stat info;
  ASSERT_EQ(stat(Native("kits").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);

  // Fails for an entry that is there already and for a missing parent, which is not created on the
  // way.
  EXPECT_FALSE(CreateDirectory(Path("kits")));
  EXPECT_FALSE(CreateDirectory(Path("missing/kits")));
  EXPECT_FALSE(fs::exists(Native("missing")));
}

TEST_F(Files, ExistsSeesEveryEntryAndIsFolderFollowsLinks) {
  WriteNative(Native("file"), "x");
  fs::create_directory(Native("folder"));
  fs::create_directory_symlink(Native("folder"), Native("folder link"));
  fs::create_symlink(Native("nowhere"), Native("dangling link"));
  struct Case {
    const char* name;
    bool exists;
    bool isFolder;
  };
  // A link is an entry even when its target is missing, but it is a folder only when the target is
  // one; the dangling link therefore exists and is no folder.
  const Case cases[] = {{"file", true, false},
                        {"folder", true, true},
                        {"folder link", true, true},
                        {"dangling link", true, false},
                        {"missing", false, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(Exists(Path(test.name)), test.exists);
    EXPECT_EQ(IsFolder(Path(test.name)), test.isFolder);
  }
}

TEST_F(Files, FileTimeSetsAccessAndModificationAndReadsBack) {
  WriteNative(Native("take.wav"), "x");
  ASSERT_TRUE(SetFileTime(Path("take.wav"), 1000000000));
  std::uint64_t seconds = 0;
  EXPECT_TRUE(GetFileTime(Path("take.wav"), seconds));
  EXPECT_EQ(seconds, 1000000000u);
  // The access time is read with stat, because GetFileTime gives a single value and would not show
  // that both were set.
  struct stat info;
  ASSERT_EQ(stat(Native("take.wav").c_str(), &info), 0);
  EXPECT_EQ(info.st_atim.tv_sec, 1000000000);

  // A value chosen beforehand shows that a failed call leaves the caller's variable alone.
  std::uint64_t untouched = 7;
  EXPECT_FALSE(GetFileTime(Path("missing"), untouched));
  EXPECT_EQ(untouched, 7u);
  EXPECT_FALSE(SetFileTime(Path("missing"), 1000000000));
  EXPECT_FALSE(fs::exists(Native("missing")));
}

TEST_F(Files, FileStampsTellTwoWritesWithinOneSecondApart) {
  WriteNative(Native("sheet.txt"), "x");
  // The first entry is the access time, the second the modification time. The stamp counts the
  // latter in nanoseconds: 1000000000 seconds times 1000000000, plus 250000000, gives
  // 1000000000250000000.
  const timespec first[2] = {{1000000000, 0}, {1000000000, 250000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, Native("sheet.txt").c_str(), first, 0), 0);
  std::uint64_t stamp = 0;
  EXPECT_TRUE(GetFileStamp(Path("sheet.txt"), stamp));
  EXPECT_EQ(stamp, 1000000000250000000u);
  // Half a second later within the same second: the stamp grows by 500000000 while the time in
  // seconds does not change.
  const timespec second[2] = {{1000000000, 0}, {1000000000, 750000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, Native("sheet.txt").c_str(), second, 0), 0);
  std::uint64_t later = 0;
  EXPECT_TRUE(GetFileStamp(Path("sheet.txt"), later));
  EXPECT_EQ(later, stamp + 500000000u);
  std::uint64_t seconds = 0;
  EXPECT_TRUE(GetFileTime(Path("sheet.txt"), seconds));
  EXPECT_EQ(seconds, 1000000000u) << "the whole seconds stay as they were";

  std::uint64_t untouched = 7;
  EXPECT_FALSE(GetFileStamp(Path("missing"), untouched));
  EXPECT_EQ(untouched, 7u);
}

TEST_F(Files, AFilesIdentityFollowsItThroughARenameButNotToACopyOrAFileMadeInItsPlace) {
  WriteNative(Native("take.wav"), "take");
  // Written long ago, so that the file made in its place later has another
  // change time even where the clock's tick would not tell them apart.
  const timespec past[2] = {{1000000000, 0}, {1000000000, 250000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, Native("take.wav").c_str(), past, 0), 0);
  std::uint64_t first = 0, renamed = 0, copied = 0, remade = 0;
  ASSERT_TRUE(GetFileIdentity(Path("take.wav"), first));
  fs::rename(Native("take.wav"), Native("renamed.wav"));
  ASSERT_TRUE(GetFileIdentity(Path("renamed.wav"), renamed));
  EXPECT_EQ(renamed, first);
  // The copy exists beside the source on the same device, so it has an inode of its own although
  // the bytes are the same.
  fs::copy_file(Native("renamed.wav"), Native("copy.wav"));
  ASSERT_TRUE(GetFileIdentity(Path("copy.wav"), copied));
  EXPECT_NE(copied, first);
  // Made at once where the other was deleted, it may get the other's inode: not its identity.
  fs::remove(Native("renamed.wav"));
  // Same name and same content as the file just removed, so neither of them can be what the
  // identity rests on.
  WriteNative(Native("renamed.wav"), "take");
  ASSERT_TRUE(GetFileIdentity(Path("renamed.wav"), remade));
  EXPECT_NE(remade, first);
  std::uint64_t untouched = 7;
  EXPECT_FALSE(GetFileIdentity(Path("missing"), untouched));
  EXPECT_EQ(untouched, 7u);
}

TEST_F(Files, RenameMovesFilesAndFolders) {
  WriteNative(Native("old.wav"), "take");
  ASSERT_TRUE(Rename(Path("old.wav"), Path("new.wav")));
  EXPECT_FALSE(fs::exists(Native("old.wav")));
  EXPECT_EQ(ReadNative(Native("new.wav")), "take");

  fs::create_directory(Native("kit"));
  WriteNative(Native("kit/kick.wav"), "kick");
  ASSERT_TRUE(Rename(Path("kit"), Path("drums")));
  EXPECT_EQ(ReadNative(Native("drums/kick.wav")), "kick");
  // "kit" was moved away above, so this is a rename of a missing source.
  EXPECT_FALSE(Rename(Path("kit"), Path("again")));
}

TEST_F(Files, RenameNeverReplacesAnExistingEntry) {
  WriteNative(Native("a.wav"), "a");
  WriteNative(Native("b.wav"), "b");
  fs::create_directory(Native("empty"));
  fs::create_directory(Native("folder"));
  struct Case {
    const char* from;
    const char* to;
  };
  // The system's plain rename would replace a file by a file and an empty folder by a folder, and
  // would accept a file renamed to itself. All of these have to be refused here.
  const Case cases[] = {{"a.wav", "b.wav"}, {"a.wav", "empty"}, {"folder", "empty"}, {"a.wav", "a.wav"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.from) + " to " + test.to);
    EXPECT_FALSE(Rename(Path(test.from), Path(test.to)));
  }
  EXPECT_EQ(ReadNative(Native("a.wav")), "a");
  EXPECT_EQ(ReadNative(Native("b.wav")), "b");
  EXPECT_TRUE(fs::is_directory(Native("empty")));
  EXPECT_TRUE(fs::is_directory(Native("folder")));
}

// Adds a second temporary folder on another device, so that a plain rename between the two cannot
// work. The base class notes that folder as it is made and removes it with the first.
class FilesAcrossDevices : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    struct stat here;
    struct stat there;
    mOther = MakeTemporaryFolder("/dev/shm");
    // The devices are compared only after both stat calls succeeded, since the structures hold
    // nothing before. On a system where both folders share a device the tests are skipped, as they
    // would not reach the copying path.
    if (mOther.empty() || stat(mFolder.c_str(), &here) != 0 || stat(mOther.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev)
      GTEST_SKIP() << "no second device for a temporary folder";
  }
  // The counterpart of Native for the second folder; the framework's functions need it passed
  // through Wide.
  std::string Other(const std::string& name) const { return mOther + "/" + name; }

  std::string mOther;
};

TEST_F(FilesAcrossDevices, RenameCopiesAFileWithItsTimeAndRemovesTheSource) {
  WriteNative(Native("take.wav"), std::string(200000, 't'));
  fs::permissions(Native("take.wav"), fs::perms(0640));
  // Set after the content is written, because writing would renew the modification time. The old
  // date then tells a time carried over from one given to a fresh copy.
  ASSERT_TRUE(SetFileTime(Path("take.wav"), 1000000000));

  ASSERT_TRUE(Rename(Path("take.wav"), Wide(Other("take.wav"))));
  EXPECT_FALSE(fs::exists(Native("take.wav")));
  EXPECT_EQ(ReadNative(Other("take.wav")), std::string(200000, 't'));
  std::uint64_t seconds = 0;
  EXPECT_TRUE(GetFileTime(Wide(Other("take.wav")), seconds));
  EXPECT_EQ(seconds, 1000000000u);
  EXPECT_EQ(fs::status(Other("take.wav")).permissions(), fs::perms(0640));
}

TEST_F(FilesAcrossDevices, RenameNeverReplacesAnExistingEntry) {
  WriteNative(Native("a.wav"), "a");
  WriteNative(Other("a.wav"), "other");
  fs::create_directory(Native("kit"));
  fs::create_directory(Other("kit"));
  EXPECT_FALSE(Rename(Path("a.wav"), Wide(Other("a.wav"))));
  // The target folder is empty, and still it is neither replaced nor filled.
  EXPECT_FALSE(Rename(Path("kit"), Wide(Other("kit"))));
  EXPECT_EQ(ReadNative(Native("a.wav")), "a");
  EXPECT_EQ(ReadNative(Other("a.wav")), "other");
  EXPECT_TRUE(fs::is_directory(Native("kit")));
}

// Moving a tree between devices copies it and then removes the source; the
// removal must take a link out of the tree, never what it points at.
TEST_F(FilesAcrossDevices, RenameMovesATreeAndKeepsLinksAsLinks) {
  // This folder lies beside "kit" and not in it, so the move can reach its files only by following
  // the link made below.
  fs::create_directories(Native("outside/keep"));
  WriteNative(Native("outside/keep/precious.wav"), "precious");
  fs::create_directories(Native("kit/sub"));
  WriteNative(Native("kit/sub/snare.wav"), "snare");
  // Entries whose names begin with a dot belong to the tree and have to move with it.
  WriteNative(Native("kit/.hidden"), "hidden");
  // The link holds an absolute path, so it leads to the same folder from the other device.
  fs::create_directory_symlink(Native("outside"), Native("kit/link"));

  ASSERT_TRUE(Rename(Path("kit"), Wide(Other("kit"))));
  EXPECT_FALSE(fs::exists(Native("kit")));
  EXPECT_EQ(ReadNative(Other("kit/sub/snare.wav")), "snare");
  EXPECT_EQ(ReadNative(Other("kit/.hidden")), "hidden");
  EXPECT_TRUE(fs::is_symlink(Other("kit/link")));
  // The link's text is compared, not what it leads to: the link was made anew and its target not
  // copied in its stead.
  EXPECT_EQ(fs::read_symlink(Other("kit/link")), Native("outside"));
  EXPECT_EQ(ReadNative(Native("outside/keep/precious.wav")), "precious");
}

TEST_F(FilesAcrossDevices, FailedCopyLeavesNoHalfTreeBehindAndTheSourceWhole) {
  fs::create_directories(Native("kit/sub"));
  WriteNative(Native("kit/sub/a.wav"), "a");
  // Pipes are not moved between volumes, so the copy fails on this one.
  ASSERT_EQ(mkfifo(Native("kit/pipe").c_str(), 0600), 0);

  // Entries copied before the pipe was met must be taken away again, and the source may be removed
  // only after the whole tree has been copied. So both the missing target and the complete source
  // are checked.
  EXPECT_FALSE(Rename(Path("kit"), Wide(Other("kit"))));
  EXPECT_FALSE(fs::exists(Other("kit")));
  EXPECT_EQ(ReadNative(Native("kit/sub/a.wav")), "a");
  EXPECT_TRUE(fs::is_fifo(Native("kit/pipe")));
}

TEST_F(Files, DeleteRemovesFilesLinksAndEmptyFolders) {
  WriteNative(Native("file"), "x");
  fs::create_directory(Native("empty"));
  fs::create_directories(Native("full/inside"));
  fs::create_directory(Native("target"));
  WriteNative(Native("target/kept"), "kept");
  fs::create_directory_symlink(Native("target"), Native("folder link"));
  fs::create_symlink(Native("nowhere"), Native("dangling link"));
  struct Case {
    const char* name;
    bool deleted;
  };
  // Only a folder with something in it is refused; a link to a folder goes even though the folder
  // it leads to is not empty.
  const Case cases[] = {{"file", true},        {"empty", true},         {"full", false},
                        {"folder link", true}, {"dangling link", true}, {"missing", false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(Delete(Path(test.name)), test.deleted);
    // symlink_status looks at the entry itself. With the link followed, the dangling link would
    // seem gone before it was deleted. "missing" is set apart because it is not deleted and yet
    // not there.
    EXPECT_EQ(fs::exists(fs::symlink_status(Native(test.name))), !test.deleted && std::string(test.name) != "missing");
  }
  EXPECT_EQ(ReadNative(Native("target/kept")), "kept");
  EXPECT_TRUE(fs::exists(Native("full/inside")));
}

TEST_F(Files, DeleteKeepsAFileThatAStreamHoldsLocked) {
  WriteNative(Native("take.wav"), "take");
  for (bool writes : {false, true}) {
    SCOPED_TRACE(writes ? "exclusive" : "shared");
    {
      // The stream lives in a block of its own, so its lock is gone before the next pass opens the
      // file in the other mode and before the final Delete.
      Reference<File> stream =
          writes ? File::CreateWrite(Path("take.wav"), true) : File::CreateRead(Path("take.wav"), true);
      ASSERT_TRUE(stream->Status());
      EXPECT_FALSE(Delete(Path("take.wav")));
      // Opening for writing keeps the content as well, since "take" is still read in the second
      // pass.
      EXPECT_EQ(ReadNative(Native("take.wav")), "take");
    }
  }
  EXPECT_TRUE(Delete(Path("take.wav")));
  EXPECT_FALSE(fs::exists(Native("take.wav")));
}

TEST_F(Files, RenameUnlockedKeepsAFileThatAStreamHoldsLockedAndMovesItOnceFree) {
  WriteNative(Native("take.wav"), "take");
  for (bool writes : {false, true}) {
    SCOPED_TRACE(writes ? "exclusive" : "shared");
    // Declared inside the loop, so the lock ends with each pass and the rename after the loop
    // finds the file free.
    Reference<File> stream =
        writes ? File::CreateWrite(Path("take.wav"), true) : File::CreateRead(Path("take.wav"), true);
    ASSERT_TRUE(stream->Status());
    EXPECT_FALSE(RenameUnlocked(Path("take.wav"), Path("moved.wav")));
    EXPECT_EQ(ReadNative(Native("take.wav")), "take");
    EXPECT_FALSE(fs::exists(Native("moved.wav")));
  }
  EXPECT_TRUE(RenameUnlocked(Path("take.wav"), Path("moved.wav")));
  EXPECT_EQ(ReadNative(Native("moved.wav")), "take");
  fs::create_directory(Native("kit"));
  EXPECT_TRUE(RenameUnlocked(Path("kit"), Path("drums"))) << "a folder moves as Rename moves it";
  WriteNative(Native("taken"), "x");
  EXPECT_FALSE(RenameUnlocked(Path("moved.wav"), Path("taken"))) << "never replaces";
  EXPECT_FALSE(RenameUnlocked(Path("missing"), Path("elsewhere")));
}

// The system ends a path at its first zero character, so "file\0x" used to
// act on "file".
TEST_F(Files, PathWithAZeroCharacterNamesNothing) {
  WriteNative(Native("file"), "x");
  // Builds the path of an existing file followed by a zero character and an "x". Cut at the zero
  // it would name that file, so each call below has to refuse the path before the system sees it.
  WString path = Path("file");
  path.Append(L'\0');
  path.Append(L'x');
  std::uint64_t seconds = 0;
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(GetFileTime(path, seconds));
  EXPECT_FALSE(Delete(path));
  EXPECT_FALSE(Rename(path, Path("moved")));
  // Still there only if neither Delete nor Rename acted on the shortened path.
  EXPECT_TRUE(fs::exists(Native("file")));
}

TEST_F(Files, ReplacePutsTheNewFileInPlaceWithTheOldPermissions) {
  WriteNative(Native("target"), "old");
  // Differs from the mode a new file gets under the common mask 022, which is 0644, so 0640 after
  // the replacement must come from the old file.
  chmod(Native("target").c_str(), 0640);
  WriteNative(Native("new"), "new content");
  EXPECT_TRUE(Replace(Path("new"), Path("target")));
  EXPECT_EQ(ReadNative(Native("target")), "new content");
  EXPECT_FALSE(fs::exists(Native("new")));
  struct stat info;
  ASSERT_EQ(stat(Native("target").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // A missing replacement must not cost the target: its content is checked again afterwards.
  EXPECT_FALSE(Replace(Path("missing"), Path("target")));
  EXPECT_EQ(ReadNative(Native("target")), "new content");
}

TEST_F(Files, IsSymbolicLinkDoesNotFollowTheLink) {
  fs::create_directory(Native("folder"));
  fs::create_directory_symlink(Native("folder"), Native("link"));
  EXPECT_TRUE(IsSymbolicLink(Path("link")));
  // IsFolder follows the same link that IsSymbolicLink looks at, so both are true for it.
  EXPECT_TRUE(IsFolder(Path("link")));
  EXPECT_FALSE(IsSymbolicLink(Path("folder")));
  EXPECT_FALSE(IsSymbolicLink(Path("missing")));
}

TEST_F(Files, ResolvePathNamesWhatThePathLeadsTo) {
  fs::create_directory(Native("folder"));
  WriteNative(Native("folder/inner"), "x");
  WriteNative(Native("file"), "x");
  fs::create_directory_symlink(Native("folder"), Native("folder link"));
  fs::create_symlink(Native("file"), Native("file link"));
  fs::create_symlink(Native("nowhere"), Native("dangling link"));
  struct Case {
    const char* path;
    const char* leadsTo;
  };
  // Covers dots in the path, links in the middle and links at the end. A null leadsTo stands for
  // an empty result, which a link without a target gives just as a missing file does.
  const Case cases[] = {{"file", "file"},
                        {"folder/../file", "file"},
                        {"./folder/./inner", "folder/inner"},
                        {"folder link/inner", "folder/inner"},
                        {"file link", "file"},
                        {"folder link/../file", "file"},
                        {"dangling link", nullptr},
                        {"missing", nullptr}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path);
    const WString resolved = ResolvePath(Path(test.path));
    if (!test.leadsTo) {
      EXPECT_TRUE(resolved.Empty());
      continue;
    }
    CString native;
    EncodeUTF8(resolved, native);
    // The expected path goes through canonical too, since the temporary folder may itself be
    // reached through a link.
    EXPECT_EQ(std::string(native.GetData(), native.GetSize()), fs::canonical(Native(test.leadsTo)).string());
  }
}

TEST_F(Files, UniqueDirectoriesAreFreshAndPrivate) {
  // An empty name gives the test folder with a stroke at its end, the form in which the parent is
  // passed here.
  WString parent = Path("");
  WString first = CreateUniqueDirectory(parent);
  WString second = CreateUniqueDirectory(parent);
  ASSERT_FALSE(first.Empty());
  ASSERT_FALSE(second.Empty());
  EXPECT_FALSE(first == second);
  EXPECT_TRUE(IsFolder(first));
  CString native;
  EncodeUTF8(first, native);
  struct stat info;
  ASSERT_EQ(stat(native.GetData(), &info), 0);
  // Only the owner may enter, read or change the folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The parent has to exist; it is not created.
  EXPECT_TRUE(CreateUniqueDirectory(Path("missing/")).Empty());
}

TEST_F(Files, CurrentFolderIsWhereTheProcessStandsWithAStroke) {
  // A folder whose name is not ASCII, entered for a while and left again.
  const std::string folder = Native("F\xC3\xBChlen");
  fs::create_directories(folder);
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  // Asked for while the process stands in the folder, and compared after it has left, so that a
  // failed check does not leave the process there.
  const WString current = GetCurrentFolder();
  fs::current_path(previous);
  EXPECT_TRUE(current == Path("F\xC3\xBChlen/"));
}

}  // namespace
}  // namespace Vantor::System
