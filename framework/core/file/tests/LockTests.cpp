/*
 * Runs Lock against a real folder, checking both its locked flag and what it leaves on disk: for
 * db.dat, a sibling folder db.dat~ with a file named lock inside. Release happens in the
 * destructor, so the nested blocks and resets decide who holds the lock at each check. The earlier
 * tests keep all holders in one process. The last two use a ChildProcess that reports its flag
 * with Send, and the parent waits for that report before it tries the same path.
 */
#include "framework/core/file/Lock.h"

#include "framework/core/file/tests/ChildProcess.h"
#include "framework/core/file/tests/DiskTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace Vantor::File::Detail {
namespace {

using Testing::ChildProcess;

class LockTest : public Testing::DiskTest {
 protected:
  bool FolderExists() const { return std::filesystem::exists(Native("db.dat~")); }
  bool LockFileExists() const { return std::filesystem::exists(Native("db.dat~/lock")); }
};

TEST_F(LockTest, DerivesTheFolderAndLockFileFromTheGuardedPath) {
  Lock lock(Path("db.dat"), true);
  EXPECT_EQ(Text(lock.GetFolder()), Text(Path("db.dat~/")));
  EXPECT_EQ(Text(lock.GetLockFile()), Text(Path("db.dat~/lock")));
  EXPECT_TRUE(lock.locked);
  EXPECT_TRUE(LockFileExists());
}

TEST_F(LockTest, ReadersShareAndTheLastToLeaveRemovesTheFolder) {
  // Held in optionals so that reset() can end the first lock while the second still lives; plain
  // locals would be destroyed in reverse order at the end.
  std::optional<Lock> first(std::in_place, Path("db.dat"), false);
  std::optional<Lock> second(std::in_place, Path("db.dat"), false);
  EXPECT_TRUE(first->locked);
  EXPECT_TRUE(second->locked);
  first.reset();
  EXPECT_TRUE(LockFileExists());
  second.reset();
  EXPECT_FALSE(FolderExists());
}

TEST_F(LockTest, AWriterHoldsTheLockAlone) {
  struct Case {
    bool holderWrites;
    bool otherWrites;
  };
  // Reader with reader is left out because those two share. Every pass uses the same path, so the
  // last check of a pass also shows that the next one starts without a folder.
  for (const Case& c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "holder writes " << c.holderWrites << ", other writes " << c.otherWrites);
    {
      Lock holder(Path("db.dat"), c.holderWrites);
      ASSERT_TRUE(holder.locked);
      {
        Lock other(Path("db.dat"), c.otherWrites);
        EXPECT_FALSE(other.locked);
      }
      // The refused lock leaves the holder's folder and file alone.
      EXPECT_TRUE(LockFileExists());
      // Tried after the first refused lock has been destroyed: its destructor must not have
      // released the holder's lock.
      Lock again(Path("db.dat"), c.otherWrites);
      EXPECT_FALSE(again.locked);
    }
    EXPECT_FALSE(FolderExists());
  }
}

TEST_F(LockTest, AStaleFolderIsClearedByAWriterAndDoesNotStopReaders) {
  std::filesystem::create_directory(Native("db.dat~"));
  WriteNative(Native("db.dat~/lock"), "left behind");
  {
    Lock reader(Path("db.dat"), false);
    EXPECT_TRUE(reader.locked);
    // The reader deletes nothing: the stale file is still the one it holds.
    EXPECT_EQ(ReadNative(Native("db.dat~/lock")), "left behind");
  }
  // Lays the leftovers out again for the writer, since the reader may have removed them on
  // release; create_directory accepts a folder that already exists.
  std::filesystem::create_directory(Native("db.dat~"));
  WriteNative(Native("db.dat~/lock"), "left behind");
  Lock writer(Path("db.dat"), true);
  EXPECT_TRUE(writer.locked);
  // Empty content tells the writer's lock file from the leftover, which the locked flag alone
  // would not.
  EXPECT_EQ(ReadNative(Native("db.dat~/lock")), "");
}

TEST_F(LockTest, AFolderWithoutItsLockFileDoesNotStopReaders) {
  std::filesystem::create_directory(Native("db.dat~"));
  {
    Lock reader(Path("db.dat"), false);
    EXPECT_TRUE(reader.locked);
  }
  // The folder goes even though it was there before the reader came.
  EXPECT_FALSE(FolderExists());
}

TEST_F(LockTest, AFolderHoldingOtherFilesIsNotCleared) {
  std::filesystem::create_directory(Native("db.dat~"));
  WriteNative(Native("db.dat~/notes"), "keep");
  // The writer clears a stale lock file but gives up, without deleting anything, when the folder
  // holds something else.
  Lock writer(Path("db.dat"), true);
  EXPECT_FALSE(writer.locked);
  EXPECT_EQ(ReadNative(Native("db.dat~/notes")), "keep");
}

TEST_F(LockTest, AMissingParentFolderGivesNoLockAndCreatesNothing) {
  for (bool writing : {false, true}) {
    Lock lock(Path("missing/db.dat"), writing);
    EXPECT_FALSE(lock.locked);
    EXPECT_FALSE(std::filesystem::exists(Native("missing")));
  }
}

TEST_F(LockTest, AnEmptyPathTouchesNothing) {
  // An empty path used to name the folder "~/" in the working folder, whose
  // "lock" file the release then deleted.
  const std::filesystem::path previous = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it is put back at the end, after the last
  // use of the relative path "~/lock". EXPECT carries on after a failure, so a failed check does
  // not skip that.
  std::filesystem::current_path(mFolder);
  std::filesystem::create_directory("~");
  WriteNative("~/lock", "someone else's");
  for (bool writing : {false, true}) {
    Lock lock(WStringView(), writing);
    EXPECT_FALSE(lock.locked);
  }
  EXPECT_EQ(ReadNative("~/lock"), "someone else's");
  std::filesystem::current_path(previous);
}

TEST_F(LockTest, LocksOfTwoProcessesExcludeEachOtherWithoutWaiting) {
  for (bool childWrites : {false, true}) {
    SCOPED_TRACE(childWrites ? "child writes" : "child reads");
    const WString path = Path("db.dat");
    ChildProcess child([&](ChildProcess& self) {
      Lock lock(path, childWrites);
      self.Send(lock.locked);
      // Keeps the child's lock alive while the parent makes its attempts; it is released when this
      // function returns.
      self.AwaitParent();
    });
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Receive(), 1);

    const auto start = std::chrono::steady_clock::now();
    {
      Lock writer(path, true);
      EXPECT_FALSE(writer.locked);
      // With a reading child this succeeds even though the refused writer object is still alive;
      // with a writing child both attempts fail.
      Lock reader(path, false);
      EXPECT_EQ(reader.locked, !childWrites);
    }
    // The child holds its lock until Finish, so an attempt that waited for it would not return in
    // time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(LockFileExists());
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_FALSE(FolderExists());
  }
}

TEST_F(LockTest, ALockLeftByAProcessThatEndedIsTakenOver) {
  const WString path = Path("db.dat");
  ChildProcess child([&](ChildProcess& self) {
    Lock lock(path, true);
    self.Send(lock.locked);
    _exit(0);  // ends without releasing: the folder stays, the advisory lock goes with the process
  });
  ASSERT_EQ(child.Receive(), 1);
  EXPECT_EQ(child.Finish(), 0);
  // Without a leftover lock file the takeover below would prove nothing.
  ASSERT_TRUE(LockFileExists());

  Lock writer(path, true);
  EXPECT_TRUE(writer.locked);
}

}  // namespace
}  // namespace Vantor::File::Detail
