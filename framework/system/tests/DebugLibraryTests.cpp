/*
 * Checks the way of a debug message from a Namespace through its bound output to the ring, the log
 * file and the console. Enable builds the library, replays the ring into the file and binds the
 * namespaces; releasing the last reference unbinds them again. The ring, its count and the enabled
 * flag belong to the process and outlast a library, so tests compare counts with a value taken
 * beforehand, and checks of the untouched state run in a process of their own.
 */
#include "framework/system/DebugLibrary.h"

#include "framework/system/DebugPrint.h"
#include "framework/system/Profiler.h"
#include "framework/system/primitives/Clock.h"
#include "framework/system/primitives/DebugHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Vantor::Debug {
namespace {

// Built before any test enables the library, which is what gives a namespace its prefix and
// binding. One asks for all outputs, the other only for the ring.
Namespace gLog("Test", kAllOutputs);
Namespace gScript("Test/Script", kRingOutput);

/// A file in memory. Writes go byte by byte with yields in between, so two
/// writers inside Write at once would interleave; such an overlap is counted.
class MemoryFile final : public System::File {
 public:
  bool Status() const override { return true; }
  bool IsWritable() const override { return true; }
  std::uint64_t GetSize() const override { return mBytes.size(); }
  void SetPosition(std::uint64_t) override {}
  std::uint64_t GetPosition() const override { return mBytes.size(); }
  unsigned int Read(void*, unsigned int) override { return 0; }
  void Write(const void* source, unsigned int count) override {
    // fetch_add returns the value before, so anything but 0 means another thread is still inside
    // Write.
    if (mWriters.fetch_add(1) != 0) ++mOverlaps;
    const char* bytes = static_cast<const char*>(source);
    for (unsigned int i = 0; i < count; ++i) {
      mBytes.push_back(bytes[i]);
      if (i % 4 == 0) std::this_thread::yield();
    }
    mWriters.fetch_sub(1);
  }
  void Sync() override { ++mSyncs; }
  void Truncate() override {}

  const std::string& GetText() const { return mBytes; }
  int GetOverlaps() const { return mOverlaps.load(); }
  int GetSyncs() const { return mSyncs; }

 private:
  std::string mBytes;
  std::atomic<int> mWriters{0};
  std::atomic<int> mOverlaps{0};
  int mSyncs = 0;
};

Reference<MemoryFile> NewMemoryFile() { return new (Vantor::Heap{}) MemoryFile(); }

std::string Text(CStringView view) { return std::string(view.GetData(), view.GetSize()); }

// The ring count is a running total of messages, so the newest one is at count - 1. Needs at least
// one message.
std::string NewestRingText() { return Text(GetRingEntry(GetRingCount() - 1).GetText()); }

/// The library enabled with a memory file (or the null file) for one test,
/// released when the test ends.
class DebugLibrary : public testing::Test {
 protected:
  void EnableWith(Reference<System::File> file) { mLibrary = &Enable(mOwner, std::move(file)); }
  /// Enabling first replays the ring into the file; Written skips that part.
  void EnableWithMemoryFile() {
    mFile = NewMemoryFile();
    EnableWith(mFile);
    // Replayed lines come from the ring and carry no prefix, so they would disturb comparisons
    // with what the test itself prints.
    mReplayed = mFile->GetText().size();
  }
  std::string Written() const { return mFile->GetText().substr(mReplayed); }
  // Replacing the reference releases the library, which ends it if no one else holds it.
  void Disable() { mLibrary = Reference<Library, false>(); }

  // Members are destroyed in reverse order, so the library goes before the file and the owner it
  // retains.
  Object mOwner;
  Reference<MemoryFile> mFile = NewMemoryFile();
  Reference<Library, false> mLibrary;
  std::size_t mReplayed = 0;
};

// Runs in a fresh process (the library's state is per process), so it sees
// the state before anyone enabled the library. Exits with the number of
// checks that failed.
int CheckFreshProcess() {
  int failures = 0;
  const auto check = [&failures](bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what);
    ++failures;
  };
  // Static, since the handler is a lambda without captures and can reach no ordinary local.
  static std::string seen;
  System::SetDebugHandler([](const char* text) { seen += text; });
  check(!Enabled(), "not enabled at start");
  Detail::Print(gLog, kLogTrace, "before", 1);
  Detail::Print(gScript, kLogFailure, "before", 2);
  check(GetRingCount() == 0, "ring untouched before Enable");
  check(seen.empty(), "console untouched before Enable");
  check(GetRingEntry(0).key == Key32::kEmpty && GetRingEntry(0).length == 0, "ring entries start empty");
  check(Detail::GetHighResTime() == 0.0, "profiling clock reads 0 before Enable");
  {
    Object owner;
    // A null file is enough to enable the library.
    Reference<Library, false> library = &Enable(owner, Reference<System::File>());
    check(Enabled(), "enabled while held");
  }
  // The flag tells that the library was enabled at some time, not that it is still held.
  check(Enabled(), "still enabled after release");
  return failures;
}

TEST(DebugLibraryFreshProcess, NothingIsOutputBeforeEnableAndEnabledStaysTrue) {
  // The threadsafe style runs the test binary anew for the child, where a plain fork would copy
  // the state that earlier tests left behind. The exit code is the number of failed checks, so 0
  // means all passed.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(CheckFreshProcess()), testing::ExitedWithCode(0), "");
}

TEST_F(DebugLibrary, FileLineIsPrefixedNameAndArgumentsJoinedBySpaces) {
  EnableWithMemoryFile();
  const unsigned int before = GetRingCount();
  Detail::Print(gLog, kLogFailure, "reloading", L"/samples/kick\u00e9.wav", 7);

  // The wide argument is narrowed to one byte per character: U+00E9 arrives as the byte E9, not as
  // UTF-8. The prefix is added for the file alone; the ring entry keeps its key instead.
  EXPECT_EQ(Written(), "[Test]reloading /samples/kick\xe9.wav 7\n");
  ASSERT_EQ(GetRingCount(), before + 1);
  const RingEntry& entry = GetRingEntry(before);
  EXPECT_EQ(entry.key, gLog.GetKey().GetValue());
  EXPECT_EQ(entry.type, kLogFailure);
  EXPECT_EQ(Text(entry.GetText()), "reloading /samples/kick\xe9.wav 7");
}

TEST_F(DebugLibrary, RingOnlyNamespaceNeverReachesTheFile) {
  EnableWithMemoryFile();
  const unsigned int before = GetRingCount();
  Detail::Print(gScript, kLogTrace, "from a script");
  EXPECT_EQ(GetRingCount(), before + 1);
  EXPECT_EQ(NewestRingText(), "from a script");
  EXPECT_EQ(Written(), "");
}

TEST_F(DebugLibrary, NullFileKeepsMessagesInTheRingOnly) {
  EnableWith(Reference<System::File>());
  // The library's mask limits what a namespace asks for: gLog wants all outputs, but without a
  // file only the ring is left.
  EXPECT_EQ(mLibrary->GetMask(), kRingOutput);
  EXPECT_EQ(&mLibrary->GetFile(), Vantor::Detail::NullInstance<System::File>::instance);
  const unsigned int before = GetRingCount();
  Detail::Print(gLog, kLogTrace, "kept");
  EXPECT_EQ(GetRingCount(), before + 1);
  EXPECT_EQ(NewestRingText(), "kept");
}

TEST_F(DebugLibrary, LongMessageIsCutInTheRingButWrittenWholeToTheFile) {
  EnableWithMemoryFile();
  std::string message(300, 'x');
  // A running alphabet rather than one letter, so that text cut or joined at the wrong place would
  // not compare equal.
  for (unsigned int i = 0; i < message.size(); ++i) message[i] = static_cast<char>('a' + i % 26);
  Detail::Print(gLog, kLogTrace, message.c_str());

  const RingEntry& entry = GetRingEntry(GetRingCount() - 1);
  EXPECT_EQ(entry.length, 128u);
  EXPECT_EQ(Text(entry.GetText()), message.substr(0, 128));
  EXPECT_EQ(Written(), "[Test]" + message + "\n");
}

// Writers n and n + 512 used to fill one entry with plain writes while
// readers copied it unsynchronised, so a reader could see the text of one
// message under the length of another.
TEST_F(DebugLibrary, RingEntriesAreReadWholeOrNotAtAllWhileWritersRace) {
  EnableWith(Reference<System::File>());
  constexpr int kWriters = 4;
  constexpr int kMessages = 20000;
  // Message c is the letter c repeated a length only c has.
  const auto lengthOf = [](char c) { return 20u + static_cast<unsigned int>(c - 'a') * 5u; };
  const unsigned int start = GetRingCount();
  std::atomic<bool> writing{true};
  std::atomic<int> torn{0};
  std::atomic<int> whole{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r)
    readers.emplace_back([&] {
      while (writing.load()) {
        const unsigned int newest = GetRingCount();
        // The eight newest messages, none from before the writers started.
        for (unsigned int position = newest; position != start && newest - position < 8;) {
          // A copy, so the checks below look at one state of the entry. The count is one past the
          // newest message, hence the decrement first.
          const RingEntry entry = GetRingEntry(--position);
          // An empty key means the entry could not be read whole at this moment; that is allowed
          // and counts as neither torn nor whole.
          if (entry.key == Key32::kEmpty) continue;
          const std::string text = Text(entry.GetText());
          const bool same = !text.empty() && text.find_first_not_of(text[0]) == std::string::npos;
          if (!same || entry.length != lengthOf(text[0]) || entry.key != gLog.GetKey().GetValue())
            ++torn;
          else
            ++whole;
        }
      }
    });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < kMessages; ++i) {
        // The factor 7 starts the writers at different letters (a, h, o and b), so those running
        // side by side tend to write different texts and a mix of two would show.
        const char c = static_cast<char>('a' + (w * 7 + i) % 20);
        Detail::Print(gLog, kLogTrace, std::string(lengthOf(c), c).c_str());
      }
    });
  for (std::thread& writer : writers) writer.join();
  // Cleared only after the writers are joined, so the readers keep looking during the whole race.
  writing = false;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(whole.load(), 0) << "the readers saw messages at all";
}

TEST_F(DebugLibrary, RingKeepsTheNewest512AndALaterEnableReplaysThemOldestFirst) {
  EnableWith(Reference<System::File>());
  const unsigned int before = GetRingCount();
  for (int i = 0; i < 600; ++i) Detail::Print(gLog, kLogTrace, "message", i);
  ASSERT_EQ(GetRingCount(), before + 600);

  std::string expected;
  // Of 600 messages the first 88 are overwritten, so 88 to 599 remain. They are still found under
  // their running position, not under a slot number.
  for (int i = 600 - 512; i < 600; ++i) {
    const std::string text = "message " + std::to_string(i);
    EXPECT_EQ(Text(GetRingEntry(before + i).GetText()), text);
    expected += text + "\n";
  }

  // The library must end first: an Enable while it is held would drop the new file and replay
  // nothing.
  Disable();
  EnableWithMemoryFile();
  EXPECT_EQ(mFile->GetText(), expected);
}

TEST_F(DebugLibrary, ConcurrentWritersProduceWholeLines) {
  EnableWithMemoryFile();
  constexpr int kThreads = 8;
  constexpr int kMessages = 200;
  std::vector<std::thread> writers;
  for (int thread = 0; thread < kThreads; ++thread)
    writers.emplace_back([thread] {
      for (int i = 0; i < kMessages; ++i) Detail::Print(gLog, kLogTrace, "thread", thread, "message", i);
    });
  for (std::thread& writer : writers) writer.join();

  EXPECT_EQ(mFile->GetOverlaps(), 0);
  std::set<std::pair<int, int>> seen;
  std::istringstream lines(Written());
  for (std::string line; std::getline(lines, line);) {
    int thread = -1;
    int message = -1;
    char rest = 0;
    // The %c catches anything after the second number. A whole line yields exactly 2 conversions;
    // one with another message run into it yields 3.
    ASSERT_EQ(std::sscanf(line.c_str(), "[Test]thread %d message %d%c", &thread, &message, &rest), 2) << line;
    EXPECT_TRUE(seen.emplace(thread, message).second) << line;
  }
  // The set refuses duplicates, so 8 * 200 = 1600 different pairs mean that no line was lost or
  // written twice.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kMessages));
  // getline also accepts a last line without its line break, so that is checked separately.
  EXPECT_EQ(mFile->GetText().back(), '\n');
}

TEST_F(DebugLibrary, HeldLibraryDropsALaterFileUnused) {
  EnableWithMemoryFile();
  Reference<MemoryFile> later = NewMemoryFile();
  Library& again = Enable(mOwner, later);
  EXPECT_EQ(&again, mLibrary.Get());
  // Only the test's own reference is left; the library kept none.
  EXPECT_EQ(later->GetRetainCount(), 1u);

  Detail::Print(gLog, kLogTrace, "still here");
  EXPECT_EQ(Written(), "[Test]still here\n");
  EXPECT_EQ(later->GetText(), "");
}

TEST_F(DebugLibrary, EndingTheLibraryUnbindsEveryNamespaceAndStopsTheClock) {
  EnableWithMemoryFile();
  // The clock is a function pointer that Enable sets to the system's clock. After the end it
  // points to one that reads 0.
  EXPECT_EQ(Detail::GetHighResTime, &System::GetHighResTime);
  EXPECT_EQ(mOwner.GetRetainCount(), 1u);
  Disable();

  EXPECT_EQ(mOwner.GetRetainCount(), 0u);
  // The library has given up its reference to the file, and the test's own remains.
  EXPECT_EQ(mFile->GetRetainCount(), 1u);
  EXPECT_EQ(gLog.GetOutput(), &Namespace::Discard);
  EXPECT_EQ(gScript.GetOutput(), &Namespace::Discard);
  EXPECT_EQ(Detail::GetHighResTime(), 0.0);
  const unsigned int before = GetRingCount();
  Detail::Print(gLog, kLogTrace, "gone");
  EXPECT_EQ(GetRingCount(), before);
  EXPECT_EQ(Written(), "");
  EXPECT_TRUE(Enabled());
}

TEST_F(DebugLibrary, FlushSyncsTheLogFile) {
  EnableWithMemoryFile();
  FlushFileOutput();
  EXPECT_EQ(mFile->GetSyncs(), 1);
}

// Global because the console handler is a plain function pointer and cannot capture.
std::string gConsole;

TEST_F(DebugLibrary, OutputTableRoutesEveryCombinationOfBits) {
  EnableWithMemoryFile();
  System::DebugHandler previous = System::SetDebugHandler([](const char* text) { gConsole += text; });
  // Three output bits make eight combinations, 0 to 7, with 0 going nowhere.
  for (unsigned int bits = 0; bits < 8; ++bits) {
    SCOPED_TRACE(bits);
    gConsole.clear();
    const std::size_t fileBefore = mFile->GetText().size();
    const unsigned int ringBefore = GetRingCount();

    // Calls the table entry directly, so neither the binding of gLog nor the library's mask has a
    // say. The console gets the bare text, while the file adds prefix and line break.
    Library::GetOutput(bits)(gLog.GetKey(), kLogTrace, CStringView("routed"));

    EXPECT_EQ(GetRingCount() - ringBefore, bits & kRingOutput ? 1u : 0u);
    EXPECT_EQ(gConsole, bits & kConsoleOutput ? "routed" : "");
    EXPECT_EQ(mFile->GetText().substr(fileBefore), bits & kFileOutput ? "[Test]routed\n" : "");
  }
  // The handler holds for the whole process, so later tests need the previous one back.
  System::SetDebugHandler(previous);
}

// In a fresh process too: a namespace counts as late only until the next
// library is built, which a repeated run would do.
int CheckLateNamespace() {
  int failures = 0;
  const auto check = [&failures](bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what);
    ++failures;
  };
  Object owner;
  Reference<MemoryFile> file = NewMemoryFile();
  Reference<Library, false> library = &Enable(owner, file);
  // A local static is built when control first gets here, which puts it after Enable.
  static Namespace late("Late", kAllOutputs);
  check(late.GetOutput() == &Namespace::Discard, "late namespace keeps the no-op output");
  check(library->GetPrefix(late.GetKey()).Empty(), "late namespace has no prefix");
  check(Text(library->GetPrefix(gLog.GetKey())) == "[Test]", "early namespace has its prefix");

  // Rebinding reaches the late namespace too but makes no prefix for it, so its lines start with
  // the bare message.
  library->BindOutput();
  Detail::Print(late, kLogTrace, "unprefixed");
  // The whole file can be compared, since the ring of this fresh process was empty and nothing was
  // replayed.
  check(file->GetText() == "unprefixed\n", "rebound late namespace writes lines without prefix");
  return failures;
}

TEST(DebugLibraryFreshProcess, NamespaceBuiltAfterTheLibraryWaitsForTheNextRebindAndHasNoPrefix) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(CheckLateNamespace()), testing::ExitedWithCode(0), "");
}

TEST(DebugLibraryInitOutput, BindsTheRingOnlyWhenTheMaskAllowsIt) {
  static Namespace ringed("InitRinged", kRingOutput | kFileOutput);
  static Namespace silent("InitSilent", kFileOutput);
  // Binds a namespace without the library: the ring bit alone counts, and a mask with only the
  // file bit gets the no-op output.
  Library::InitOutput(ringed);
  Library::InitOutput(silent);
  EXPECT_EQ(ringed.GetOutput(), Library::GetOutput(kRingOutput));
  EXPECT_EQ(silent.GetOutput(), &Namespace::Discard);
  // The namespace is static and outlives the test, so it is put back to the no-op output.
  ringed.SetOutput(&Namespace::Discard);
}

}  // namespace
}  // namespace Vantor::Debug
