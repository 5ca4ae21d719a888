#pragma once

#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/system/Task.h"
#include "services/quarry/Database.h"
#include "shell/Clock.h"
#include "shell/Table.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace Quarry {

/// Rebuilds a database's table away from the main thread: a worker fills a
/// temporary table of the same structure, and on the first main-thread tick
/// after the worker has ended OnComplete installs it (usually through
/// Database::SwapContent). The database holds the synchroniser (at most one)
/// in its object store while it runs, which is what makes the database
/// refuse edits meanwhile; its progress shows through the database's
/// "Synchronising" activity. A back end derives from it:
///
///   Synchroniser::Start<FolderScan>(database, false, folders);  // aborts a running one first
///
/// The worker touches only its table (and chunk files); progress and the
/// stop request cross between the threads as atomics. Main thread apart
/// from OnProcessBG.
class Synchroniser : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Synchroniser, Vantor::Object, "Quarry::Synchroniser")
 public:
  using Progress = std::atomic<float>;
  using StopFlag = std::atomic<std::uint32_t>;

  /// Starts a synchronisation of database by a new S made of (database, its
  /// temporary table, arguments): the running one is aborted first; the
  /// temporary table holds a copy of the rows when withRows is set.
  template <class S, class... Arguments>
  static S& Start(Database& database, bool withRows, Arguments&&... arguments) {
    Abort(database);
    const Vantor::Reference<ORV::Database::Table> table = database.GetTable().CreateTemporary(withRows);
    S& synchroniser = *new (Vantor::Heap{}) S(database, *table, std::forward<Arguments>(arguments)...);
    synchroniser.Run();
    return synchroniser;
  }

  /// Stops the synchroniser stored in database, waits for its worker and
  /// drops it with its table; OnComplete is not called. Nothing when none runs.
  static void Abort(Database& database);

  /// Whether the worker has not returned yet.
  bool IsWorking() const { return mTask->IsBusy(); }

 protected:
  /// Keeps table and stores the synchroniser in database, whose clock ticks
  /// watch the worker from now on.
  Synchroniser(Database& database, ORV::Database::Table& table);
  /// Stops the worker's loop and releases the task, the clock and the table.
  ~Synchroniser() override;

  /// The work, on the worker thread: fills table (and may write chunk
  /// files), writes progress from 0 to 1 and returns soon after stop turns
  /// nonzero. It must not touch database beyond reading what no other
  /// thread changes meanwhile.
  virtual void OnProcessBG(Database& database, ORV::Database::Table& table, Progress& progress,
                           const StopFlag& stop) = 0;
  /// On the main thread after the worker ended on its own: stores the new
  /// synchronisation state and installs table.
  virtual void OnComplete(Database& database, ORV::Database::Table& table) = 0;

 private:
  /// The worker body.
  static void ProcessBG(Synchroniser& synchroniser);
  /// Every main-thread tick: mirrors the progress, or completes.
  static void OnClock(void* context);
  /// Clears the stop flag, starts the worker and shows "Synchronising",
  /// keeping the flag of the activity it replaces.
  void Run();

  Database* mDatabase;
  ORV::Database::Table& mTable;
  Vantor::Reference<ORV::Database::Table> mHeld;
  ORV::Clock mClock;
  Progress mProgress{0};
  StopFlag mStop{1};
  Vantor::Reference<Vantor::System::Task> mTask;
};

}  // namespace Quarry
