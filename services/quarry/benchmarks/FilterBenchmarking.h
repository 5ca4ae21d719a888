#pragma once

#include "framework/core/Reference.h"
#include "framework/testing/TickShare.h"
#include "services/quarry/Database.h"
#include "services/quarry/Session.h"

#include <benchmark/benchmark.h>

// What the benchmarks of a table's pre-filter share: a readable database of
// no file in a session, and the timed run of the filter over every record.

namespace Quarry::Benchmarks {

/// A database that grants reading only and has no chunks to give.
class ReadOnlyDatabase final : public Database {
  VANTOR_OBJECT_CLASS(ReadOnlyDatabase, Database, "Quarry::Benchmarks::ReadOnlyDatabase")
 public:
  using Database::Database;
  bool CheckAccess(AccessLevel level) const override { return level == AccessLevel::kRead; }
  Vantor::Reference<Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    failed();
    return Vantor::Reference<Request>();
  }
};

/// The read-only database of classKey in session's "bench" namespace, which
/// this registers; the caller initialises its schema.
inline Vantor::Reference<Database> OpenReadOnly(Session& session, Vantor::Key32 classKey) {
  session.RegisterNamespace(Vantor::CStringView("bench", 5),
                            [](Session& owner, Vantor::Key32 domain, Vantor::Key32 cls) -> Database* {
                              return new (Vantor::Heap{}) ReadOnlyDatabase(owner, domain, cls, true);
                            });
  return Vantor::Reference<Database>(&session.Retrieve(Vantor::Key32("bench"), classKey));
}

/// Times filter over results as a share of the tick, results refilled with
/// every record of table (untimed) before each run; they hold what the last
/// run kept, and a run that keeps nothing is reported as an error.
template <class Filter>
void TimeFilter(benchmark::State& state, const ORV::Database::Table& table, ORV::Database::Table::Results& results,
                Filter&& filter) {
  for (auto _ : state) {
    state.PauseTiming();
    results.GetIndices().Clear();
    for (unsigned int i = 0; i < table.GetRecordCount(); ++i) results.GetIndices().Append(i);
    state.ResumeTiming();
    filter(results);
    benchmark::DoNotOptimize(results.GetIndices().GetData());
  }
  Vantor::Testing::SetTickShare(state);
  if (results.GetIndices().Empty()) state.SkipWithError("nothing listed");
}

}  // namespace Quarry::Benchmarks
