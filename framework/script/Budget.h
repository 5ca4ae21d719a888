#pragma once

// How long a script may run before the interpreter stops it. A host that runs
// scripts where nothing else may wait on them (the main thread, the audio
// thread) gives each context budgets; the interpreter reads a steady clock
// every kPollsPerCheck stop polls (backward jumps and calls) of a run that
// has one, and a run over its budget aborts with "stopped after N ms", N the
// whole milliseconds it ran.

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
/// The start of the message of a run stopped by its budget.
inline constexpr char kStoppedAfter[] = "stopped after ";

}  // namespace Vantor::VM
