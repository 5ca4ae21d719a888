/*
 * Runs synchronisers on a worker thread and checks when their rows reach the database, and when
 * they must not. Each test steers its worker through the atomics of a Progression: the worker
 * reports that it started, then spins until the test opens the run or a stop is requested. Filling
 * the table happens on the worker, while OnComplete runs inside TickMainTimer on the test's thread
 * and swaps the table in. The mark written into the rows tells which run they came from.
 */
#include "services/quarry/Constants.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Synchroniser.h"
#include "services/quarry/tests/QuarryTesting.h"

#include "framework/system/Library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

// A database's table rebuilt on a worker and swapped in on a later tick.

namespace Quarry {
namespace {

using SynchroniserTest = Testing::StoreTest;
using Table = ORV::Database::Table;

/// What one synchronisation did, seen from the test (it outlives the synchroniser).
struct Progression {
  std::atomic<bool> open{false};     ///< the worker may fill its table
  std::atomic<bool> started{false};  ///< the worker runs
  std::atomic<bool> stopped{false};  ///< the worker saw the stop request
  // Needs no atomic: OnComplete changes it during a tick, on the thread that also reads it.
  int completed = 0;
};

/// Fills two rows whose uid is its mark once its run opens.
class MarkingSynchroniser final : public Synchroniser {
 public:
  MarkingSynchroniser(Database& database, Table& table, Progression& run, std::uint32_t mark)
      : Synchroniser(database, table), mProgression(run), mMark(mark) {}

 private:
  void OnProcessBG(Database&, Table& table, Progress& progress, const StopFlag& stop) override {
    // Stored before started is set, so a test that has seen started can count on 0.25 being there.
    progress.store(0.25f);
    mProgression.started = true;
    while (!mProgression.open && !stop.load()) std::this_thread::yield();
    // The loop ends for either reason, so stop is asked again; it wins even when the run is open,
    // and the table is then left without rows.
    if (stop.load()) {
      mProgression.stopped = true;
      return;
    }
    // The mark goes into the table's last column, the one Uids reads back.
    for (int i = 0; i < 2; ++i) table.AddRecord().Write(*table.GetLast(), &mMark);
  }
  void OnComplete(Database& database, Table& table) override {
    ++mProgression.completed;
    database.SwapContent(table);
  }

  Progression& mProgression;
  std::uint32_t mMark;
};

/// Polls condition; false when it is still false after 20 s.
template <class Condition>
bool WaitFor(Condition condition) {
  // WaitFor never ticks the main timer, so a finished run's result stays undelivered while a test
  // waits. The condition is tried before the deadline, so one that already holds returns without
  // sleeping.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<std::uint32_t> Uids(Table& table) {
  std::vector<std::uint32_t> uids;
  for (unsigned int row = 0; row < table.GetRecordCount(); ++row) {
    std::uint32_t uid = 0;
    // Copying the four bytes asks no alignment of the field's address.
    std::memcpy(&uid, table.GetRecord(row).GetField(*table.GetLast()), 4);
    uids.push_back(uid);
  }
  return uids;
}

TEST_F(SynchroniserTest, ItsResultArrivesOnceOnTheTickAfterTheWorkerEnds) {
  Testing::SchemaDatabase& database = OpenWith(1, "<S/>");
  const Vantor::Reference<Database> held(&database);  // past the purge of the next tick
  Progression run;
  // Opened before the start, so the worker fills its table without waiting.
  run.open = true;
  MarkingSynchroniser& synchroniser = Synchroniser::Start<MarkingSynchroniser>(database, false, run, 5u);
  EXPECT_TRUE(database.IsSynchronising());
  ASSERT_TRUE(WaitFor([&synchroniser] { return !synchroniser.IsWorking(); }));
  EXPECT_EQ(run.completed, 0) << "nothing before the tick";
  EXPECT_TRUE(Uids(database.GetTable()).empty());
  Vantor::System::TickMainTimer();
  EXPECT_EQ(run.completed, 1);
  EXPECT_EQ(Uids(database.GetTable()), (std::vector<std::uint32_t>{5, 5}));
  EXPECT_FALSE(database.IsSynchronising());
  EXPECT_EQ(database.GetActivity(), nullptr);
  // A second tick would show a result delivered twice.
  Vantor::System::TickMainTimer();
  EXPECT_EQ(run.completed, 1);
}

TEST_F(SynchroniserTest, WhileItRunsTheDatabaseShowsItsProgressAndRefusesEditsSilently) {
  Testing::SchemaDatabase& database = OpenWith(2, "<S/>");
  const Vantor::Reference<Database> held(&database);  // past the purge of the next tick
  Database::Activity::Start(database, kInitalising, true);
  Progression run;
  // The run stays closed until the edits below have been tried, so the worker is still spinning,
  // its progress at 0.25, during all of them.
  MarkingSynchroniser& synchroniser = Synchroniser::Start<MarkingSynchroniser>(database, false, run, 6u);
  ASSERT_TRUE(WaitFor([&run] { return run.started.load(); }));
  Vantor::System::TickMainTimer();
  ASSERT_NE(database.GetActivity(), nullptr);
  EXPECT_EQ(Testing::Narrow(database.GetActivity()->GetText()), "Synchronising");
  EXPECT_TRUE(database.GetActivity()->GetFlag()) << "the flag of the activity it replaced";
  EXPECT_EQ(database.GetActivity()->GetProgress(), 0.25f);

  // Emptied here so that only messages from the refused requests can show up below.
  messages.clear();
  Database::Fields fields;
  fields.Insert(kMetaData, Testing::Bytes("m"));
  database.Synchronise();
  EXPECT_FALSE(database.AddItem(fields)) << "not taken while synchronising";
  database.RemoveItem(1);
  database.Clear();
  EXPECT_TRUE(database.calls.empty());
  EXPECT_TRUE(messages.empty());

  // The refused requests must not have disturbed the run: once opened, it still completes on the
  // next tick.
  run.open = true;
  ASSERT_TRUE(WaitFor([&synchroniser] { return !synchroniser.IsWorking(); }));
  Vantor::System::TickMainTimer();
  EXPECT_EQ(run.completed, 1);
}

TEST_F(SynchroniserTest, ASecondStartAbortsTheFirstAndOnlyTheSecondsTableArrives) {
  Testing::SchemaDatabase& database = OpenWith(3, "<S/>");
  const Vantor::Reference<Database> held(&database);  // past the purge of the next tick
  Progression first;
  Progression second;
  Synchroniser::Start<MarkingSynchroniser>(database, false, first, 1u);
  ASSERT_TRUE(WaitFor([&first] { return first.started.load(); }));
  // Only the second run is opened; the first can leave its loop through the stop request alone.
  second.open = true;
  MarkingSynchroniser& running = Synchroniser::Start<MarkingSynchroniser>(database, false, second, 2u);
  // Read without waiting, so Start may return only after the first worker has seen the stop.
  EXPECT_TRUE(first.stopped) << "the first worker ended before the second began";
  ASSERT_TRUE(WaitFor([&running] { return !running.IsWorking(); }));
  Vantor::System::TickMainTimer();
  EXPECT_EQ(first.completed, 0);
  EXPECT_EQ(second.completed, 1);
  EXPECT_EQ(Uids(database.GetTable()), (std::vector<std::uint32_t>{2, 2}));
}

TEST_F(SynchroniserTest, ADatabaseEndingMidRunWaitsForItsWorkerAndHearsNothing) {
  Progression run;
  // No reference to the database is held here, unlike in the other tests, since it would keep the
  // database alive past the purge below.
  Synchroniser::Start<MarkingSynchroniser>(OpenWith(4, "<S/>"), false, run, 1u);
  ASSERT_TRUE(WaitFor([&run] { return run.started.load(); }));
  mListeners.clear();
  session = nullptr;  // its purge ends the database
  // Also read without waiting: the database's end has to block until the worker is done. The
  // worker writes to run, a local of this test, and must not outlive it.
  EXPECT_TRUE(run.stopped);
  Vantor::System::TickMainTimer();
  EXPECT_EQ(run.completed, 0);
}

}  // namespace
}  // namespace Quarry
