/*
 * Exercises disk streams on real files: position and size, short reads, truncation, syncing, locks
 * and failed opens. Effects are also checked from outside the stream, by reading the file
 * natively, counting disk syncs or reading the debug log. A failed open yields the shared null
 * File rather than a null reference, so the tests compare with that instance or ask Status.
 * Closing decides when a lock ends and a closing sync happens, which is why several streams live
 * in inner scopes or as temporaries. Tests that need a second process fork one and learn its
 * result from the exit status.
 */
#include "framework/system/File.h"

#include "framework/system/linux/Duplex.h"
#include "framework/system/tests/DiskFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Vantor::System {
namespace {

using DiskFile = DiskTest;

File* NullFile() { return Vantor::Detail::NullInstance<File>::instance; }

Reference<File> Open(bool writes, const WString& path, bool lock) {
  return writes ? File::CreateWrite(path, lock) : File::CreateRead(path, lock);
}

/// Runs body in a forked copy of this process; its result is the exit status.
int RunInChild(const std::function<int()>& body) {
  const pid_t child = fork();
  // Leaves without running the exit handlers and static destructors copied from the parent. A
  // failed expectation in the child would not reach the parent's results, so body reports through
  // its return value.
  if (child == 0) _exit(body());
  int status = -1;
  // Covers a failed fork, a failed wait and a child ended by a signal. An exit status lies between
  // 0 and 255, so -1 cannot be mistaken for one.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(DiskFile, ReadsAndWritesAtThePositionAndGetSizeLeavesItAlone) {
  Reference<File> file = File::CreateWrite(Path("take.raw"), false);
  ASSERT_TRUE(file->Status());
  EXPECT_TRUE(file->IsWritable());
  EXPECT_EQ(file->GetSize(), 0u);

  file->Write("hello world", 11);
  EXPECT_EQ(file->GetPosition(), 11u);
  // Reading and writing share one position: 6 is the w of "world", and reading five bytes leads
  // back to 11.
  file->SetPosition(6);
  EXPECT_EQ(file->GetSize(), 11u);
  EXPECT_EQ(file->GetPosition(), 6u);
  char word[5];
  EXPECT_EQ(file->Read(word, sizeof word), 5u);
  EXPECT_EQ(std::string(word, 5), "world");
  EXPECT_EQ(file->GetPosition(), 11u);

  file->SetPosition(0);
  file->Write("J", 1);
  // Two bytes past the end at 11. The write makes the file 14 bytes long, and bytes 11 and 12,
  // which were never written, read as zero.
  file->SetPosition(13);
  file->Write("!", 1);
  file->Sync();
  EXPECT_EQ(file->GetSize(), 14u);
  EXPECT_EQ(ReadNative(Native("take.raw")), std::string("Jello world\0\0!", 14));
}

// A short read used to copy only the bytes that arrived and leave the rest of
// the buffer as it was, so callers that missed the end of the file parsed
// stale bytes.
TEST_F(DiskFile, ShortReadReturnsTheCountAndZeroesTheRest) {
  WriteNative(Native("short.raw"), "abcde");
  Reference<File> file = File::CreateRead(Path("short.raw"), false);
  ASSERT_TRUE(file->Status());

  struct Case {
    std::uint64_t position;
    std::string arriving;
  };
  // The file holds 5 bytes and the buffer 8: from position 3 two bytes arrive and six must be
  // zero, while at the end or beyond it the whole buffer must be.
  const Case cases[] = {{0, "abcde"}, {3, "de"}, {5, ""}, {100, ""}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.position);
    char buffer[8];
    // Filled with something other than zero, so a byte that Read leaves alone shows up.
    std::memset(buffer, 'x', sizeof buffer);
    file->SetPosition(test.position);
    EXPECT_EQ(file->Read(buffer, sizeof buffer), test.arriving.size());
    EXPECT_EQ(std::string(buffer, sizeof buffer), test.arriving + std::string(sizeof buffer - test.arriving.size(), 0));
  }
}

TEST_F(DiskFile, WritingOverAnExistingFileKeepsItsLengthUntilTruncate) {
  WriteNative(Native("old.raw"), "0123456789");
  {
    Reference<File> file = File::CreateWrite(Path("old.raw"), true);
    ASSERT_TRUE(file->Status());
    EXPECT_EQ(file->GetPosition(), 0u);
    EXPECT_EQ(file->GetSize(), 10u);
    // Replaces "012" alone; opening for writing has not emptied the file. The scope then closes
    // the stream, and with it the exclusive lock that the next open needs.
    file->Write("abc", 3);
  }
  EXPECT_EQ(ReadNative(Native("old.raw")), "abc3456789");

  Reference<File> file = File::CreateWrite(Path("old.raw"), true);
  file->Write("xyz", 3);
  // Cuts at the current position, which is 3 after the write, and so drops the seven older bytes.
  file->Truncate();
  EXPECT_EQ(file->GetSize(), 3u);
  // The stream is still open here, so what it wrote must be visible to others without a close.
  EXPECT_EQ(ReadNative(Native("old.raw")), "xyz");
}

TEST_F(DiskFile, CreateWriteMakesAMissingFileEmpty) {
  Reference<File> file = File::CreateWrite(Path("new.raw"), true);
  ASSERT_TRUE(file->Status());
  EXPECT_EQ(file->GetSize(), 0u);
  EXPECT_TRUE(std::filesystem::is_regular_file(Native("new.raw")));
  EXPECT_EQ(std::filesystem::file_size(Native("new.raw")), 0u);
}

TEST_F(DiskFile, ReadOnlyStreamIgnoresWriteTruncateAndSync) {
  WriteNative(Native("kept.raw"), "kept");
  Reference<File> file = File::CreateRead(Path("kept.raw"), false);
  ASSERT_TRUE(file->Status());
  EXPECT_FALSE(file->IsWritable());
  file->Write("gone", 4);
  file->Truncate();
  file->Sync();
  // An ignored write must not move the position either.
  EXPECT_EQ(file->GetPosition(), 0u);
  EXPECT_EQ(ReadNative(Native("kept.raw")), "kept");
}

// Every writing stream used to sync as it closed: a recording's frame files,
// which nobody needs after a crash, waited for the disk five times longer
// than they took to make.
TEST_F(DiskFile, ClosingSyncsTheUsersFilesAndLeavesWorkFilesToTheCache) {
  struct Case {
    const char* what;
    File::Durability durability;
    std::uint64_t closingSyncs;
  };
  const Case cases[] = {{"the user's file", File::Durability::kSynced, 1},
                        {"a work file", File::Durability::kScratch, 0}};
  for (const Case& c : cases) {
    // Other tests in the process may have synced before, so differences are compared rather than
    // totals.
    const std::uint64_t before = Linux::GetDiskSyncCount();
    {
      // The inner scope ends the stream between two readings of the counter, so a sync made by
      // closing is counted with this case.
      Reference<File> file = File::CreateWrite(Path("closed.raw"), true, c.durability);
      ASSERT_TRUE(file->Status()) << c.what;
      file->Write("data", 4);
      EXPECT_EQ(Linux::GetDiskSyncCount(), before) << c.what << ": a write alone syncs nothing";
    }
    EXPECT_EQ(Linux::GetDiskSyncCount() - before, c.closingSyncs) << c.what;
    EXPECT_EQ(ReadNative(Native("closed.raw")), "data") << c.what;
  }
  const std::uint64_t before = Linux::GetDiskSyncCount();
  // The unnamed stream is closed by the end of this statement, so the single sync counted is the
  // requested one and closing added none.
  File::CreateWrite(Path("closed.raw"), true, File::Durability::kScratch)->Sync();
  EXPECT_EQ(Linux::GetDiskSyncCount() - before, 1u) << "a work file syncs when asked to";
}

TEST_F(DiskFile, LocksOfTwoStreamsInOneProcessConflictWithoutWaiting) {
  struct Case {
    const char* name;
    bool firstWrites;
    bool firstLocks;
    bool secondWrites;
    bool secondLocks;
    bool secondOpens;
  };
  // Shared locks go together and an exclusive one goes with no other lock. A stream that asks for
  // no lock neither is refused nor keeps others out, as the last two rows show.
  const Case cases[] = {
      {"shared, then shared", false, true, false, true, true},
      {"shared, then exclusive", false, true, true, true, false},
      {"exclusive, then shared", true, true, false, true, false},
      {"exclusive, then exclusive", true, true, true, true, false},
      {"exclusive, then a reader without lock", true, true, false, false, true},
      {"a writer without lock, then exclusive", true, false, true, true, true},
  };
  WriteNative(Native("locked.raw"), "data");
  const WString path = Path("locked.raw");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Reference<File> first = Open(test.firstWrites, path, test.firstLocks);
    ASSERT_TRUE(first->Status());
    // The first stream is still open here. A refused lock has to fail at once: waiting for it
    // would hang, since the same thread holds the other one.
    Reference<File> second = Open(test.secondWrites, path, test.secondLocks);
    EXPECT_EQ(second->Status(), test.secondOpens);
    if (!test.secondOpens) {
      EXPECT_EQ(second.Get(), NullFile());
    }
  }
}

TEST_F(DiskFile, LockEndsWithItsStream) {
  const WString path = Path("session.raw");
  {
    Reference<File> writer = File::CreateWrite(path, true);
    ASSERT_TRUE(writer->Status());
    // Even a reader in the same process is refused while the writer lives, so the open after the
    // scope proves that closing freed the lock.
    EXPECT_FALSE(File::CreateRead(path, true)->Status());
  }
  EXPECT_TRUE(File::CreateWrite(path, true)->Status());
}

TEST_F(DiskFile, AnotherProcessCannotLockWhatThisOneWrites) {
  const WString path = Path("written.raw");
  Reference<File> writer = File::CreateWrite(path, true);
  ASSERT_TRUE(writer->Status());
  const int status = RunInChild([&path] {
    const bool readerRefused = File::CreateRead(path, true).Get() == NullFile();
    const bool writerRefused = File::CreateWrite(path, true).Get() == NullFile();
    const bool unlockedOpens = File::CreateRead(path, false)->Status();
    // Folds three checks into one status: both locked opens are refused, and a reader that asks
    // for no lock still gets in.
    return readerRefused && writerRefused && unlockedOpens ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(DiskFile, ReaderInAnotherProcessKeepsWritersOutButLetsReadersIn) {
  WriteNative(Native("read.raw"), "data");
  const WString path = Path("read.raw");
  // The first pipe tells the parent that the child has opened its reader, the second tells the
  // child to finish. Without them the parent might try before the lock is taken or after it has
  // gone.
  int ready[2];
  int done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  if (child == 0) {
    Reference<File> reader = File::CreateRead(path, true);
    char signal = reader->Status() ? 1 : 0;
    // The read blocks until the parent has made its checks, which keeps the reader and its lock
    // alive meanwhile.
    if (write(ready[1], &signal, 1) != 1 || read(done[0], &signal, 1) != 1) _exit(1);
    // No destructor runs on this way out; the lock goes when the system closes the ended process's
    // files.
    _exit(0);
  }
  ASSERT_GT(child, 0);
  char signal = 0;
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  EXPECT_EQ(signal, 1);

  EXPECT_FALSE(File::CreateWrite(path, true)->Status());
  EXPECT_TRUE(File::CreateRead(path, true)->Status());

  // The value sent does not matter, its arrival does.
  EXPECT_EQ(write(done[1], &signal, 1), 1);
  int status = -1;
  // The child must have ended before the last open below, because its lock lasts until then.
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  EXPECT_TRUE(File::CreateWrite(path, true)->Status());
}

TEST_F(DiskFile, FailedOpenLogsItsTextAndYieldsTheNullFile) {
  ASSERT_TRUE(std::filesystem::create_directory(Native("folder")));
  WriteNative(Native("busy.raw"), "busy");
  struct Case {
    const char* name;
    std::function<Reference<File>()> open;
    std::vector<std::string> logged;
  };
  const WString busy = Path("busy.raw");
  // Linux opens a folder for reading without complaint but refuses one for writing, so the two
  // folder rows expect different texts. The last row has no path, so its text ends after "read ".
  const Case cases[] = {
      {"missing file",
       [&] { return File::CreateRead(Path("missing.raw"), false); },
       {"could not read " + Native("missing.raw")}},
      {"missing folder",
       [&] { return File::CreateWrite(Path("none/new.raw"), false); },
       {"could not write " + Native("none/new.raw")}},
      {"reading a file locked for writing",
       [&] {
         // Lives until the lambda returns, so its lock is held during the second open; the same
         // goes for the reader in the next row.
         Reference<File> writer = File::CreateWrite(busy, true);
         return File::CreateRead(busy, true);
       },
       {"could not read " + Native("busy.raw")}},
      {"writing a file locked for reading",
       [&] {
         Reference<File> reader = File::CreateRead(busy, true);
         return File::CreateWrite(busy, true);
       },
       {"could not write " + Native("busy.raw")}},
      {"reading a folder",
       [&] { return File::CreateRead(Path("folder"), false); },
       {"exception reading " + Native("folder")}},
      {"writing a folder",
       [&] { return File::CreateWrite(Path("folder"), true); },
       {"could not write " + Native("folder")}},
      {"reopening a stream that is not on the disk",
       [] { return File::CreateRead(*NullFile(), false); },
       {"could not read "}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Remembers where the log stands, so that just the lines of this open are compared.
    const unsigned int start = Debug::GetRingCount();
    Reference<File> file = test.open();
    EXPECT_EQ(file.Get(), NullFile());
    EXPECT_EQ(LoggedSince(start), test.logged);
  }
  // A failed write must not have made the parent folder on its way.
  EXPECT_FALSE(std::filesystem::exists(Native("none")));
}

TEST_F(DiskFile, SystemFailureWhileOpeningIsLoggedAsAnExceptionToo) {
  WriteNative(Native("take.raw"), "take");
  const WString path = Path("take.raw");
  const std::vector<std::string> expected = {"exception open file for reading", "could not read " + Native("take.raw")};
  const std::string folder = mFolder;
  // Done in a child, because the lowered limit would starve the rest of the test program of
  // descriptors.
  const int status = RunInChild([&] {
    // No descriptor left: the open fails for want of one, not because of the file.
    const int lowest = open(folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (lowest < 0) return 2;
    close(lowest);
    // A new descriptor gets the lowest free number, and the limit is one more than the highest
    // number allowed. If the probe above got 7, then 0 to 6 are in use and a limit of 7 leaves
    // none.
    const rlimit limit{static_cast<rlim_t>(lowest), static_cast<rlim_t>(lowest)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
    const unsigned int start = Debug::GetRingCount();
    Reference<File> file = File::CreateRead(path, false);
    // Status 1 means wrong behaviour; 2 and 3 above mean that the shortage could not be set up.
    return file.Get() == NullFile() && LoggedSince(start) == expected ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(DiskFile, CreateReadOfAStreamOpensItsPathAgain) {
  Reference<File> writer = File::CreateWrite(Path("again.raw"), true);
  writer->Write("again", 5);
  // The writer's exclusive lock refuses this reader although it is made from that very stream;
  // without a lock the path opens.
  EXPECT_EQ(File::CreateRead(*writer, true).Get(), NullFile());

  Reference<File> reader = File::CreateRead(*writer, false);
  ASSERT_TRUE(reader->Status());
  EXPECT_FALSE(reader->IsWritable());
  char bytes[5];
  // The new stream starts at its own position 0, although the writer stands at 5.
  EXPECT_EQ(reader->Read(bytes, sizeof bytes), 5u);
  EXPECT_EQ(std::string(bytes, 5), "again");
}

// Adds the characters by themselves, so the path's size reaches past the zero; the argument is a
// copy and the caller's path stays as it was.
WString WithZeroInside(WString path) {
  path.Append(L'\0');
  path.Append(L'x');
  return path;
}

// The system ends a path at its first zero character, so "a.raw\0x" used to
// open, or create, "a.raw".
TEST_F(DiskFile, PathWithAZeroCharacterOpensNothing) {
  WriteNative(Native("a.raw"), "a");
  EXPECT_EQ(File::CreateRead(WithZeroInside(Path("a.raw")), false).Get(), NullFile());
  EXPECT_EQ(File::CreateWrite(WithZeroInside(Path("b.raw")), false).Get(), NullFile());
  // No b.raw existed before, so a path cut at the zero would show itself as a new file.
  EXPECT_FALSE(std::filesystem::exists(Native("b.raw")));
}

}  // namespace
}  // namespace Vantor::System
