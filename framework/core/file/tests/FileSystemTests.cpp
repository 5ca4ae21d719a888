/*
 * Checks how a FileSystem keeps its list of locators, asks them in order and guards them with a
 * critical section. Probe locators stand in for real ones: they note in gAsked that they were
 * asked and open only the names they were given, with their own name as content, so a test can
 * tell who answered. Attach and Detach take a Lock on the file system, and retain counts show who
 * holds a locator after each step. Further tests cover lifetimes, with a locator, a file system or
 * a lock outliving the others, and the last one copies a found stream to disk.
 */
#include "framework/core/file/FileSystem.h"

#include "framework/core/file/Log.h"
#include "framework/core/file/MemoryReader.h"

#include "framework/core/file/tests/DiskTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Vantor::File {
namespace {

using Testing::DiskTest;

/// Records which locators were asked, in order.
std::vector<std::string> gAsked;

/// Opens only the names it is given, over a memory stream of its own name.
class ProbeLocator final : public FileSystem::Locator {
 public:
  // Keeps the pointer, not a copy, and OnOpen later reads the same characters as the file's
  // content, so name has to outlive the locator; the tests pass literals.
  ProbeLocator(const char* name, std::vector<std::wstring> opens = {}) noexcept
      : Locator(Key32(name)), mName(name), mOpens(std::move(opens)) {}

  bool OnOpen(WString& path, InStream& stream, std::uint64_t& time) const override {
    // Noted before any name is compared, so a locator that turns the request down is recorded too.
    gAsked.push_back(mName);
    for (const std::wstring& name : mOpens) {
      if (std::wstring(path.GetData(), path.GetSize()) != name) continue;
      stream = ReadMemory(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(mName),
                                                               static_cast<unsigned int>(std::strlen(mName))));
      time = 7;
      return true;
    }
    return false;
  }

 private:
  const char* mName;
  std::vector<std::wstring> mOpens;
};

// The Reference returned is the first holder, so a probe that is on no list has a retain count of
// 1; the counts in the tests build on that.
Reference<FileSystem::Locator> Probe(const char* name, std::vector<std::wstring> opens = {}) {
  return new (Vantor::Detail::GetGlobalAllocator()) ProbeLocator(name, std::move(opens));
}

/// Counts how often it is entered and left, and how deep it is entered.
class CountingSection final : public System::CriticalSection {
 public:
  // Depth returns to 0 only when each Enter has had its Leave, while entered keeps the total. The
  // class counts and does not block, so it serves single-threaded tests only.
  void Enter() override {
    ++entered;
    ++depth;
  }
  void Leave() override { --depth; }

  int entered = 0;
  int depth = 0;
};

std::string gLogged;
// Each message replaces the one before, so gLogged holds just the latest.
void Capture(Key32, Debug::LogType, CStringView text) { gLogged.assign(text.GetData(), text.GetSize()); }

/// The names of the locators of a file system in the order Open asks them.
std::vector<Key32> Order(FileSystem& fileSystem) {
  std::vector<Key32> keys;
  for (FileSystem::Locator* l = fileSystem.GetList().GetFirst(); l; l = l->GetNext()) keys.push_back(l->GetKey());
  return keys;
}

class FileSystemTest : public ::testing::Test {
 protected:
  // gAsked is shared by the whole program, so what an earlier test asked has to go first.
  void SetUp() override { gAsked.clear(); }

  // Takes the lock itself. A test that already holds one, such as the scoped locator's, enters the
  // critical section a second time on the same thread. The path and time that Open reports are
  // dropped.
  InStream Open(const wchar_t* name, Key32& key) {
    const FileSystem::Lock lock(*mFileSystem);
    WString path(name);
    std::uint64_t time = 0;
    return mFileSystem->Open(lock, path, time, key);
  }

  Reference<FileSystem> mFileSystem = FileSystem::Create(true);
};

TEST_F(FileSystemTest, OpenWithoutLocatorsGivesTheNullStreamAndTheEmptyKey) {
  // Starts with a key in it to show that a failed Open resets the key rather than leaving it
  // alone.
  Key32 key("stale");
  const InStream stream = Open(L"anything", key);
  EXPECT_FALSE(stream.file->Status());
  EXPECT_EQ(stream.remaining, 0u);
  EXPECT_EQ(key, Key32());
}

TEST_F(FileSystemTest, LocatorsAreAskedFrontToBackAndTheFirstThatOpensWins) {
  // The shell's order: each attached at the front, so the last one attached
  // is asked first; one attached at the end is asked last.
  Reference<FileSystem::Locator> resources = Probe("resources", {L"main.txt", L"only-embedded.txt"});
  Reference<FileSystem::Locator> standard = Probe("standard", {L"main.txt"});
  Reference<FileSystem::Locator> edited = Probe("edited", {L"edited.txt"});
  Reference<FileSystem::Locator> temporary = Probe("temporary", {L"main.txt", L"temporary.txt"});
  {
    const FileSystem::Lock lock(*mFileSystem);
    resources->Attach(lock, true);
    standard->Attach(lock, true);
    // The only one attached at the end. It also opens "main.txt", but "standard" stands before it
    // and wins.
    temporary->Attach(lock, false);
    edited->Attach(lock, true);
  }
  EXPECT_EQ(Order(*mFileSystem),
            (std::vector<Key32>{Key32("edited"), Key32("standard"), Key32("resources"), Key32("temporary")}));

  // asked lists every locator up to and including the winner; those behind it must not be asked at
  // all. Without a winner all four appear.
  struct Case {
    const wchar_t* name;
    const char* winner;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {L"edited.txt", "edited", {"edited"}},
      {L"main.txt", "standard", {"edited", "standard"}},
      {L"only-embedded.txt", "resources", {"edited", "standard", "resources"}},
      {L"temporary.txt", "temporary", {"edited", "standard", "resources", "temporary"}},
      {L"nowhere.txt", nullptr, {"edited", "standard", "resources", "temporary"}},
  };
  for (const Case& test : cases) {
    // Open adds to gAsked, so each case needs it empty.
    gAsked.clear();
    Key32 key;
    InStream stream = Open(test.name, key);
    EXPECT_EQ(gAsked, test.asked) << test.winner;
    if (!test.winner) {
      EXPECT_FALSE(stream.file->Status());
      EXPECT_EQ(key, Key32());
      continue;
    }
    EXPECT_EQ(key, Key32(test.winner));
    std::string content(static_cast<std::size_t>(stream.remaining), '\0');
    stream.Read(content.data(), static_cast<unsigned int>(content.size()));
    EXPECT_EQ(content, test.winner);
  }
}

TEST_F(FileSystemTest, AttachingAtTheEndOfAnEmptyListLeavesTheOnlyElement) {
  Reference<FileSystem::Locator> only = Probe("only");
  const FileSystem::Lock lock(*mFileSystem);
  only->Attach(lock, false);
  EXPECT_EQ(Order(*mFileSystem), std::vector<Key32>{Key32("only")});
  EXPECT_EQ(mFileSystem->GetList().GetCount(), 1u);
  EXPECT_EQ(&only->GetFileSystem(), mFileSystem.Get());
  EXPECT_TRUE(only->IsAttached());
}

TEST_F(FileSystemTest, AttachingALocatorOfAnotherFileSystemMovesItUnderTheOtherLock) {
  // The Reference given to the file system owns the section; this plain pointer is good only while
  // first lives.
  CountingSection* section = new (Vantor::Detail::GetGlobalAllocator()) CountingSection();
  Reference<FileSystem> first(new (Vantor::Detail::GetGlobalAllocator())
                                  FileSystem(Reference<System::CriticalSection>(section)));
  Reference<FileSystem::Locator> locator = Probe("moving");
  {
    const FileSystem::Lock lock(*first);
    locator->Attach(lock, true);
  }
  // The Lock above has already entered the section, so only the growth from here on counts.
  const int enteredBefore = section->entered;
  {
    const FileSystem::Lock lock(*mFileSystem);
    locator->Attach(lock, true);
  }
  // The test locks only the new file system, so this one entry is made by Attach itself, to take
  // the locator off its old list. Depth 0 shows that it also left again.
  EXPECT_EQ(section->entered, enteredBefore + 1);
  EXPECT_EQ(section->depth, 0);
  EXPECT_TRUE(first->GetList().IsEmpty());
  EXPECT_EQ(first->GetList().GetCount(), 0u);
  EXPECT_EQ(Order(*mFileSystem), std::vector<Key32>{Key32("moving")});
  EXPECT_EQ(&locator->GetFileSystem(), mFileSystem.Get());
  // Held by this test and the new list only.
  EXPECT_EQ(locator->GetRetainCount(), 2u);
}

TEST_F(FileSystemTest, AttachingAgainWithinOneFileSystemMovesToTheOtherEnd) {
  Reference<FileSystem::Locator> a = Probe("a");
  Reference<FileSystem::Locator> b = Probe("b");
  const FileSystem::Lock lock(*mFileSystem);
  a->Attach(lock, true);
  b->Attach(lock, true);
  // The list is b, a at this point; attaching a at the front gives a, b, and attaching it at the
  // end then gives b, a.
  a->Attach(lock, true);
  EXPECT_EQ(Order(*mFileSystem), (std::vector<Key32>{Key32("a"), Key32("b")}));
  a->Attach(lock, false);
  EXPECT_EQ(Order(*mFileSystem), (std::vector<Key32>{Key32("b"), Key32("a")}));
  // One for the test and one for the list: moving a locator twice must not add references.
  EXPECT_EQ(a->GetRetainCount(), 2u);
}

TEST_F(FileSystemTest, DetachReleasesTheLocatorAndLeavesItOnTheNullFileSystem) {
  Reference<FileSystem::Locator> locator = Probe("detached", {L"x"});
  const FileSystem::Lock lock(*mFileSystem);
  locator->Attach(lock, true);
  locator->Detach(lock);
  EXPECT_EQ(locator->GetRetainCount(), 1u);
  EXPECT_EQ(&locator->GetFileSystem(), Vantor::Detail::NullInstance<FileSystem>::instance);
  // IsAttached stays true after Detach, although the list is empty, so it does not tell whether a
  // locator is on a list now.
  EXPECT_TRUE(locator->IsAttached());
  EXPECT_TRUE(mFileSystem->GetList().IsEmpty());
  // A second Detach must not release again; the count of 1 left is the test's own reference.
  locator->Detach(lock);
  EXPECT_EQ(locator->GetRetainCount(), 1u);
}

TEST_F(FileSystemTest, ClearDetachesEveryLocator) {
  Reference<FileSystem::Locator> a = Probe("a", {L"x"});
  Reference<FileSystem::Locator> b = Probe("b", {L"x"});
  {
    const FileSystem::Lock lock(*mFileSystem);
    a->Attach(lock, true);
    b->Attach(lock, false);
  }
  // Called with no Lock held, since Clear enters the critical section itself.
  mFileSystem->Clear();
  EXPECT_EQ(mFileSystem->GetList().GetCount(), 0u);
  for (const Reference<FileSystem::Locator>& locator : {a, b}) {
    EXPECT_EQ(locator->GetList(), nullptr);
    EXPECT_EQ(&locator->GetFileSystem(), Vantor::Detail::NullInstance<FileSystem>::instance);
  }
  // Checked after the loop, because the braces above hold copies of both references, which raise
  // the counts while it runs.
  EXPECT_EQ(a->GetRetainCount(), 1u);
  Key32 key;
  EXPECT_FALSE(Open(L"x", key).file->Status());
}

TEST_F(FileSystemTest, ALocatorOutlivingItsFileSystemIsLeftDetached) {
  // It used to keep pointing at the dead file system, whose lock the next
  // Attach would then have taken.
  Reference<FileSystem::Locator> survivor = Probe("survivor");
  {
    // Declared before the lock, so at the end of the block the lock goes first and the file system
    // after it, with the survivor still on its list.
    Reference<FileSystem> doomed = FileSystem::Create(true);
    const FileSystem::Lock lock(*doomed);
    survivor->Attach(lock, true);
  }
  EXPECT_EQ(survivor->GetRetainCount(), 1u);
  EXPECT_EQ(survivor->GetList(), nullptr);
  EXPECT_EQ(&survivor->GetFileSystem(), Vantor::Detail::NullInstance<FileSystem>::instance);
  const FileSystem::Lock lock(*mFileSystem);
  survivor->Attach(lock, true);
  EXPECT_EQ(Order(*mFileSystem), std::vector<Key32>{Key32("survivor")});
}

TEST_F(FileSystemTest, ALocatorDestroyedWhileAttachedLeavesTheList) {
  const FileSystem::Lock lock(*mFileSystem);
  Reference<FileSystem::Locator> kept = Probe("kept");
  kept->Attach(lock, true);
  {
    // No Reference owns this one, so the list's hold on it cannot keep it alive: the end of the
    // block destroys it, and it has to unlink itself. The test's lock is still held while it does.
    ProbeLocator onTheStack("stack");
    onTheStack.Attach(lock, true);
    EXPECT_EQ(mFileSystem->GetList().GetCount(), 2u);
  }
  EXPECT_EQ(Order(*mFileSystem), std::vector<Key32>{Key32("kept")});
  EXPECT_EQ(mFileSystem->GetList().GetCount(), 1u);
}

TEST_F(FileSystemTest, AScopedLocatorIsDetachedWhenTheScopeEnds) {
  const FileSystem::Lock lock(*mFileSystem);
  Reference<FileSystem::Locator> locator = Probe("scoped", {L"x"});
  {
    const FileSystem::ScopedLocator scoped(*locator, lock);
    scoped.Get().Attach(lock, false);
    // One each for the test, the scope and the list. The last two go when the scope ends, which
    // leaves 1.
    EXPECT_EQ(locator->GetRetainCount(), 3u);
    Key32 key;
    EXPECT_TRUE(Open(L"x", key).file->Status());
  }
  EXPECT_TRUE(mFileSystem->GetList().IsEmpty());
  EXPECT_EQ(locator->GetRetainCount(), 1u);
}

TEST_F(FileSystemTest, TheNullLocatorIsNeverLinked) {
  FileSystem::Locator& null = *Vantor::Detail::NullInstance<FileSystem::Locator>::instance;
  const FileSystem::Lock lock(*mFileSystem);
  // The null object is shared by the whole program, so linking it would tie it to one file system;
  // Attach leaves both it and the list as they were.
  null.Attach(lock, true);
  EXPECT_TRUE(mFileSystem->GetList().IsEmpty());
  EXPECT_EQ(&null.GetFileSystem(), Vantor::Detail::NullInstance<FileSystem>::instance);
  WString path(L"anything");
  InStream stream;
  std::uint64_t time = 0;
  EXPECT_FALSE(null.OnOpen(path, stream, time));
}

TEST_F(FileSystemTest, ALocatorNeverAttachedSaysSoWhenItGoes) {
  gLogged.clear();
  log.SetOutput(&Capture);
  { ProbeLocator unused("unused"); }
  EXPECT_EQ(gLogged, "Locator was never attached");
  gLogged.clear();
  {
    // Declared before the lock, so it is destroyed after the lock is left. It is off the list by
    // then, but having been attached once is enough to keep it silent.
    ProbeLocator used("used");
    const FileSystem::Lock lock(*mFileSystem);
    used.Attach(lock, true);
    used.Detach(lock);
  }
  // Output goes back before the check, so a failure does not leave Capture in place for later
  // tests.
  log.SetOutput(&Debug::Namespace::Discard);
  EXPECT_EQ(gLogged, "");
}

TEST_F(FileSystemTest, LockAndClearEnterAndLeaveTheCriticalSection) {
  CountingSection* section = new (Vantor::Detail::GetGlobalAllocator()) CountingSection();
  Reference<FileSystem> fileSystem(new (Vantor::Detail::GetGlobalAllocator())
                                       FileSystem(Reference<System::CriticalSection>(section)));
  EXPECT_EQ(&fileSystem->GetCriticalSection(), section);
  {
    const FileSystem::Lock lock(*fileSystem);
    EXPECT_EQ(section->depth, 1);
    EXPECT_EQ(&lock.GetFileSystem(), fileSystem.Get());
  }
  EXPECT_EQ(section->depth, 0);
  fileSystem->Clear();
  // One entry is from the Lock and one from Clear.
  EXPECT_EQ(section->entered, 2);
  EXPECT_EQ(section->depth, 0);
}

TEST_F(FileSystemTest, ALockOutlivesTheLastReferenceToItsFileSystem) {
  CountingSection* section = new (Vantor::Detail::GetGlobalAllocator()) CountingSection();
  // Keeps the section alive past the file system, so that its depth can still be read at the end.
  Reference<System::CriticalSection> held(section);
  {
    Reference<FileSystem> fileSystem(new (Vantor::Detail::GetGlobalAllocator()) FileSystem(held));
    const FileSystem::Lock lock(*fileSystem);
    // Drops the test's only reference while the lock is held. The section must stay entered until
    // the lock itself ends, and leaving it then must still work.
    fileSystem = nullptr;
    EXPECT_EQ(section->depth, 1);
  }
  EXPECT_EQ(section->depth, 0);
}

class FileSystemCopy : public DiskTest {};

TEST_F(FileSystemCopy, CopiesWhatTheLocatorsFind) {
  WriteNative(Native("destination.txt"), "old");
  Reference<FileSystem> fileSystem = FileSystem::Create(true);
  Reference<FileSystem::Locator> locator = Probe("memory", {L"memory.txt"});
  {
    const FileSystem::Lock lock(*fileSystem);
    locator->Attach(lock, true);
  }
  // The probe's content is its own name, so "memory" replaces "old" in the file.
  EXPECT_TRUE(Copy(*fileSystem, WStringView(L"memory.txt"), Path("destination.txt")));
  EXPECT_EQ(ReadNative(Native("destination.txt")), "memory");
  // No locator opens this name, and the copy has to fail without emptying or removing the
  // destination.
  EXPECT_FALSE(Copy(*fileSystem, WStringView(L"elsewhere.txt"), Path("destination.txt")));
  EXPECT_EQ(ReadNative(Native("destination.txt")), "memory");
}

}  // namespace
}  // namespace Vantor::File
