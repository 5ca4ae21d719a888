/*
 * Watches real folders on disk and checks when a monitor reports a changed checksum. Watch()
 * replaces the current monitor and clears the recorded calls; the walk runs in the background, and
 * a tick of the application's timer, fired by hand here, compares the finished result and calls
 * back. A test therefore calls Watch(), settles the first walk with Tick(), changes something and
 * calls NextWalk(). The expected sums come from a separate script, so the monitor is not measured
 * by its own arithmetic.
 */
#include "shell/FolderMonitorImpl.h"

#include "framework/core/file/tests/DiskTest.h"
#include "framework/system/Files.h"
#include "framework/system/linux/App.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ORV {
namespace {

using Testing::WaitUntil;
using Vantor::Reference;
using Vantor::System::Linux::App;
namespace fs = std::filesystem;

/// The two sums, written from their definition.
const char kChecksums[] = R"(
import math, os, sys
MASK = (1 << 64) - 1
def name_hash(name):
    value = 5381
    for character in name:
        value = (value * 33 + ord(character)) & MASK
    return value
def entries(folder):
    return [entry for entry in os.scandir(folder) if not entry.name.startswith('.')]
def recursive(folder, total):
    for entry in entries(folder):
        total = (total + name_hash(entry.name) * 32) & MASK
        if entry.is_dir(follow_symlinks=False):
            total = recursive(entry.path, total)
        else:
            total = (total + max(0, math.floor(os.stat(entry.path).st_mtime)) * 32) & MASK
    return total
flat = 5381
for entry in entries(sys.argv[1]):
    flat = (flat + name_hash(entry.name) * 32) & MASK
print((flat - 5381) & MASK, (recursive(sys.argv[1], 5381) - 5381) & MASK)
)";

class FolderMonitorTest : public Vantor::File::Testing::DiskTest {
 public:
  // The change cases work on the folder through these.
  using DiskTest::Native;
  using DiskTest::Path;

  void SetUp() override {
    DiskTest::SetUp();
    mApp = &App::Aquire();
    mApp->Retain();
  }
  // The monitor goes before the application, whose tick signal it is connected to; its callback
  // also refers to this fixture.
  void TearDown() override {
    mMonitor = nullptr;
    mApp->Release();
    DiskTest::TearDown();
  }

  // The first walk starts with the monitor itself, without a tick. An initial of 0 takes its
  // result silently, while another value is compared with it. The release is the callback's last
  // act, since it may destroy the very function being run.
  FolderMonitorImpl& Watch(const std::string& folder, bool recursive, std::uint64_t initial) {
    mCalls.clear();
    mMonitor = FolderMonitor::Create(
        Path(folder), recursive,
        [this](const Vantor::WString& path, std::uint64_t checksum) {
          mCalls.push_back(checksum);
          mCalledPath = Text(path);
          if (mReleaseInCallback) mMonitor = nullptr;
        },
        initial);
    return Monitor();
  }
  FolderMonitorImpl& Monitor() { return static_cast<FolderMonitorImpl&>(*mMonitor); }

  /// One tick of the main timer once the walk has ended.
  void Tick() {
    // A timer tick during the walk would find no result to compare, and the call would come at
    // some later tick, so the tests could not count calls per tick.
    if (mMonitor.Get()) {
      ASSERT_TRUE(WaitUntil([this] { return !Monitor().IsWalking(); }));
    }
    mApp->OnTimer();
  }
  /// Ticks until the next walk has started, then once more to compare its result.
  void NextWalk() {
    // A tick count of 0 marks a walk just started, and the final Tick() waits for it and compares.
    // The limit of three periods turns a walk that never starts into a failure instead of an
    // endless loop.
    for (int tick = 0; tick < 3 * FolderMonitorImpl::kPeriod; ++tick) {
      Tick();
      if (Monitor().GetTickCount() == 0) return Tick();
    }
    FAIL() << "no walk started";
  }

  // The time is set last, because writing the content would replace it with the present.
  void Write(const std::string& name, std::uint64_t time) {
    fs::create_directories(fs::path(Native(name)).parent_path());
    WriteNative(Native(name), name);
    ASSERT_TRUE(Vantor::System::SetFileTime(Path(name), time));
  }
  /// Two files, a hidden one and a sub-folder with one file.
  void MakeTree(const std::string& folder) {
    Write(folder + "/a.txt", 1000);
    Write(folder + "/b.txt", 2000);
    Write(folder + "/sub/c.txt", 3000);
    Write(folder + "/.hidden", 4000);
  }

  App* mApp = nullptr;
  Reference<FolderMonitor> mMonitor;
  std::vector<std::uint64_t> mCalls;
  std::wstring mCalledPath;
  bool mReleaseInCallback = false;
};

TEST_F(FolderMonitorTest, BothSumsMatchTheirDefinition) {
  // The script adds up ord() per character, so the non-ASCII names test that characters are
  // counted and not bytes. The last two names show that a hidden folder is skipped with its
  // contents, and that hidden files are skipped below the top as well.
  for (const char* name : {"Grüße.wav", "日本語/ファイル.aif", "notes 🎵.txt", "deep/er/still/x", "deep/y",
                           ".DS_Store", ".cache/skipped", "visible/.hidden"})
    Write(std::string("tree/") + name, 1700000000u + std::string(name).size());
  fs::create_directories(Native("tree/empty folder"));
  // Both sums are printed less their start of 5381, so an empty folder gives 0.
  std::istringstream expected(Testing::RunPython(kChecksums, "'" + Native("tree") + "'"));
  std::uint64_t flat = 0;
  std::uint64_t recursive = 0;
  expected >> flat >> recursive;
  ASSERT_NE(recursive, 0u);

  Watch("tree", false, 0);
  Tick();
  EXPECT_EQ(Monitor().GetChecksum(), flat);
  Watch("tree", true, 0);
  Tick();
  EXPECT_EQ(Monitor().GetChecksum(), recursive);
  EXPECT_TRUE(mCalls.empty()) << "a first walk from 0 is taken without a call back";
  EXPECT_EQ(Text(Monitor().GetPath()), Text(Path("tree/")));
}

TEST_F(FolderMonitorTest, EachChangeIsReportedOnceByTheSumsItTouches) {
  struct Case {
    const char* name;
    std::function<void(FolderMonitorTest&, const std::string&)> change;
    bool flat;
    bool recursive;
  };
  // Both sums add up name hashes, but only the recursive one adds file times and enters
  // sub-folders. Moving b.txt from 2000 to 2500 adds 500 * 32 = 16000 to the recursive sum and
  // nothing to the flat one. Exchanging a.txt and b.txt leaves the same names and the same times,
  // 1000 + 2000, so neither sum moves.
  const Case cases[] = {
      {"adding a file", [](FolderMonitorTest& t, const std::string& f) { t.Write(f + "/d.txt", 5000); }, true, true},
      {"removing a file", [](FolderMonitorTest& t, const std::string& f) { fs::remove(t.Native(f + "/a.txt")); },
       true, true},
      {"renaming a file",
       [](FolderMonitorTest& t, const std::string& f) { fs::rename(t.Native(f + "/a.txt"), t.Native(f + "/z.txt")); },
       true, true},
      {"rewriting a file in place",
       [](FolderMonitorTest& t, const std::string& f) { Vantor::System::SetFileTime(t.Path(f + "/b.txt"), 2500); },
       false, true},
      {"adding a file in a sub-folder",
       [](FolderMonitorTest& t, const std::string& f) { t.Write(f + "/sub/e.txt", 6000); }, false, true},
      {"exchanging two names",
       [](FolderMonitorTest& t, const std::string& f) {
         // No tick falls between the three renames, so no walk starts that could see the passing
         // name t.
         fs::rename(t.Native(f + "/a.txt"), t.Native(f + "/t"));
         fs::rename(t.Native(f + "/b.txt"), t.Native(f + "/a.txt"));
         fs::rename(t.Native(f + "/t"), t.Native(f + "/b.txt"));
       },
       false, false},
      {"creating and changing hidden entries",
       [](FolderMonitorTest& t, const std::string& f) {
         t.Write(f + "/.new", 7000);
         t.Write(f + "/.cache/inside", 7000);
         Vantor::System::SetFileTime(t.Path(f + "/.hidden"), 8000);
       },
       false, false},
      {"deleting a hidden entry", [](FolderMonitorTest& t, const std::string& f) { fs::remove(t.Native(f + "/.hidden")); },
       false, false},
  };
  int folder = 0;
  for (const Case& c : cases) {
    for (const bool recursive : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (recursive ? ", recursive" : ", flat"));
      // Each run gets a folder of its own, free of the changes made by earlier runs.
      const std::string name = "case" + std::to_string(folder++);
      MakeTree(name);
      Watch(name, recursive, 0);
      Tick();
      const std::uint64_t before = Monitor().GetChecksum();
      c.change(*this, name);
      NextWalk();
      const bool changed = recursive ? c.recursive : c.flat;
      ASSERT_EQ(mCalls.size(), changed ? 1u : 0u);
      EXPECT_EQ(Monitor().GetChecksum() != before, changed);
      if (changed) {
        EXPECT_EQ(mCalls[0], Monitor().GetChecksum());
        EXPECT_EQ(mCalledPath, Text(Path(name + "/")));
      }
      NextWalk();
      EXPECT_EQ(mCalls.size(), changed ? 1u : 0u) << "a change is reported once";
    }
  }
}

TEST_F(FolderMonitorTest, AnInitialChecksumIsComparedWithTheFirstWalk) {
  MakeTree("tree");
  Watch("tree", true, 0);
  Tick();
  const std::uint64_t current = Monitor().GetChecksum();

  Watch("tree", true, current);
  Tick();
  NextWalk();
  EXPECT_TRUE(mCalls.empty()) << "nothing changed since the owner's last look";

  // A value other than the folder's sum makes the first walk itself report. The sum it found is
  // then remembered, so the next walk is silent.
  Watch("tree", true, current + 1);
  Tick();
  EXPECT_EQ(mCalls, std::vector<std::uint64_t>{current});
  NextWalk();
  EXPECT_EQ(mCalls.size(), 1u);
}

TEST_F(FolderMonitorTest, AnEmptyOrMissingFolderSumsToZero) {
  fs::create_directories(Native("empty"));
  for (const char* folder : {"empty", "missing"}) {
    for (const bool recursive : {false, true}) {
      SCOPED_TRACE(std::string(folder) + (recursive ? ", recursive" : ", flat"));
      // Starting from 77 makes the result visible, as a sum of 0 compared with 0 would cause no
      // call. A missing folder counts as empty here, not as a failed walk.
      Watch(folder, recursive, 77);
      Tick();
      EXPECT_EQ(mCalls, std::vector<std::uint64_t>{0});
    }
  }
}

// An owner that rescanned after a call back and accepted its own checksum
// used to have it put back to the last walk's at the next idle tick, with a
// call back and so one more rescan after every change.
TEST_F(FolderMonitorTest, AnotherAcceptedChecksumIsComparedWithTheNextWalkOnly) {
  MakeTree("tree");
  Watch("tree", false, 0);
  Tick();
  const std::uint64_t current = Monitor().GetChecksum();
  // The folder stays unchanged, so the later call comes from this value alone: the next walk finds
  // current, which differs from 12345, and reports it once.
  Monitor().SetChecksum(12345);
  Tick();
  EXPECT_TRUE(mCalls.empty()) << "the last walk's result was compared already";
  EXPECT_EQ(Monitor().GetChecksum(), 12345u);
  NextWalk();
  EXPECT_EQ(mCalls, std::vector<std::uint64_t>{current});
  Tick();
  EXPECT_EQ(mCalls.size(), 1u);
}

TEST_F(FolderMonitorTest, RefreshOnEveryTickKeepsTheNextWalkAway) {
  MakeTree("tree");
  Watch("tree", true, 0);
  Tick();
  Write("tree/new.txt", 9000);
  // Left alone, this many ticks would start a walk and report the new file. Refresh() before each
  // tick puts the walk off, and the change is found once those calls stop.
  for (int tick = 0; tick < 4 * FolderMonitorImpl::kPeriod; ++tick) {
    Monitor().Refresh();
    Tick();
    ASSERT_FALSE(Monitor().IsWalking());
  }
  EXPECT_TRUE(mCalls.empty());
  NextWalk();
  EXPECT_EQ(mCalls.size(), 1u);
}

// The computed checksum used to start at 0, so a recursive first walk that
// failed (a file's time could not be read) was reported as a change to 0.
TEST_F(FolderMonitorTest, AFailingWalkReportsNoChange) {
  MakeTree("tree");
  // The link is listed by name, but its time cannot be read because its target does not exist, so
  // the recursive walk fails.
  fs::create_symlink(Native("nowhere"), Native("tree/dangling"));
  // From 0 a wrong result could be taken silently; from 999 it would show as a call. The 999 also
  // survives the failures, so the first walk that succeeds still differs from it and reports.
  Watch("tree", true, 999);
  Tick();
  NextWalk();
  EXPECT_TRUE(mCalls.empty());
  EXPECT_EQ(Monitor().GetChecksum(), 999u);
  fs::remove(Native("tree/dangling"));
  NextWalk();
  EXPECT_EQ(mCalls.size(), 1u);
}

TEST_F(FolderMonitorTest, AnOwnerMayReleaseTheMonitorFromItsCallback) {
  MakeTree("tree");
  mReleaseInCallback = true;
  // The initial 1 differs from the sum, so the first walk calls back and the release happens
  // inside that call.
  Watch("tree", true, 1);
  Tick();
  EXPECT_EQ(mCalls.size(), 1u);
  EXPECT_EQ(mMonitor.Get(), Vantor::Detail::NullInstance<FolderMonitor>::instance);
  EXPECT_TRUE(mApp->GetSignal(Vantor::System::kNotifyTick).IsEmpty()) << "the monitor is gone with its clock";
  mApp->OnTimer();
}

TEST_F(FolderMonitorTest, DestroyingAMonitorStopsItsWalkAtOnce) {
  // 40 levels of 250 files each.
  std::string level = "deep";
  // The 10,000 files make a walk long enough to be still running when its monitor is released.
  for (int depth = 0; depth < 40; ++depth, level += "/level") {
    fs::create_directories(Native(level));
    for (int file = 0; file < 250; ++file) WriteNative(Native(level + "/file" + std::to_string(file)), "");
  }
  fs::create_directories(Native("idle"));
  // ParseFolder() takes a monitor to walk for. The Tick() lets this one finish its own walk first,
  // which keeps that out of the timing.
  FolderMonitorImpl& idle = Watch("idle", true, 0);
  Tick();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  FolderMonitor::ChecksumCalculator calculator;
  // A whole walk on this thread gives the yardstick, so the limit follows the speed of the
  // machine.
  FolderMonitorImpl::ParseFolder(idle, calculator, Path("deep/"));
  const Clock::duration fullWalk = Clock::now() - start;

  Reference<FolderMonitor> busy =
      FolderMonitor::Create(Path("deep"), true, [](const Vantor::WString&, std::uint64_t) {}, 0);
  ASSERT_TRUE(static_cast<FolderMonitorImpl&>(*busy).IsWalking());
  const Clock::time_point release = Clock::now();
  busy = nullptr;
  const Clock::duration stop = Clock::now() - release;
  // A release that waited for the walk to end would take about as long as the rest of it. Less
  // than a quarter is allowed: a walk of 80 ms leaves under 20 ms.
  EXPECT_LT(stop * 4, fullWalk) << "stopped after " << std::chrono::duration<double, std::milli>(stop).count()
                                << " ms, a whole walk takes "
                                << std::chrono::duration<double, std::milli>(fullWalk).count() << " ms";
}

}  // namespace
}  // namespace ORV
