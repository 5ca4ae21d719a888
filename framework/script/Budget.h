#pragma once

// How long a script may run before the interpreter stops it. A host that runs
// scripts where nothing else may wait on them (the main thread, the audio
// thread) gives each context budgets; the interpreter reads a steady clock
// every kPollsPerCheck stop polls (backward jumps and calls) of a run that
// has one, and a run over its budget aborts with "stopped after N ms", N the
// whole milliseconds it ran.
//
// A built-in whose work grows with its arguments (building or copying a
// String or an array, a search, a sort, a file read) holds the thread for
// as long as that work takes, between two polls. So each charges its work
// first (ChargeWork, which every request of RequestLimit.h does): the clock
// is read every kWorkPerCheck bytes charged and before any larger piece,
// and a run whose budget is spent, or would be by that piece at
// kWorkBytesPerMs, aborts with the same message before the work starts. No
// call then outruns its budget by more than kBudgetMargin.

#include <cstdint>

namespace Vantor::VM {

/// The budgets of a context, in milliseconds (0: none): its first run (the
/// global code) and each outermost call after it.
struct Budgets {
  double firstRun = 0;
  double call = 0;
};

/// The budgets of every script on the main thread: the window answers again
/// within a quarter second of a handler that does not end. The global code,
/// which builds a program's tables once, gets longer.
inline constexpr Budgets kMainThreadBudgets{2000.0, 250.0};

/// Stop polls between two reads of the clock: a read costs some 20 ns, a
/// poll a load, and a loop iteration a few ns.
inline constexpr unsigned int kPollsPerCheck = 1024;
/// Checks a run must reach before its budget can stop it: a thread that was
/// merely descheduled past the budget has polled a few times, where a loop
/// that never ends has polled millions of times.
inline constexpr unsigned int kMinChecks = 8;
/// Bytes a built-in's work may run to between two reads of the clock: well
/// under a millisecond of copying.
inline constexpr std::uint64_t kWorkPerCheck = std::uint64_t{1} << 18;
/// The rate the work still to do is costed at: copying into fresh memory
/// (page faults included) on a loaded machine or in a sanitizer's build,
/// 256 MiB per second; a fast machine does it several times faster.
inline constexpr double kWorkBytesPerMs = 256.0 * 1024;
/// How far past its budget a call may end, in milliseconds: the work after
/// the last check, a piece costed low, the thread descheduled meanwhile.
inline constexpr double kBudgetMargin = 50.0;
/// The start of the message of a run stopped by its budget.
inline constexpr char kStoppedAfter[] = "stopped after ";

namespace Detail {

/// Charges bytes of work a built-in is about to do to the budget of the run
/// on this thread, if it has one: raises the run-time error "stopped after
/// N ms" when the budget is spent or the work would spend it.
void ChargeWork(std::uint64_t bytes);

/// Charges the work of a loop as it goes, kWorkPerCheck bytes at a time,
/// for a built-in whose work is known only as it runs (a search).
class WorkMeter {
 public:
  void Add(std::uint64_t bytes) {
    mBytes += bytes;
    if (mBytes < kWorkPerCheck) return;
    ChargeWork(mBytes);
    mBytes = 0;
  }

 private:
  std::uint64_t mBytes = 0;
};

}  // namespace Detail
}  // namespace Vantor::VM
