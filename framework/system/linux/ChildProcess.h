#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/system/Task.h"

// Child processes that the desktop services run (the choosers, the message
// box, the opener) and whose answer they read: what the program printed and
// how it exited. Unlike Task::Create, the arguments reach the program exactly
// as given, quotes included, and the program is looked up on PATH.

namespace Vantor::System::Linux {

/// Starts the executable at path with argv (argv[0] first, null-terminated)
/// exactly as given: no shell, no path search, no quote removal. Its
/// standard output goes to output when that is a descriptor, else to the
/// null device; its errors always go to the null device. The null task when
/// it cannot start.
Reference<Task> StartChild(const char* path, const char* const* argv, int output = -1);

/// The first executable file called name in the absolute folders of PATH.
/// Relative entries, the empty one included, stand for the current folder
/// and are skipped, so that no program is picked up from wherever the user
/// happens to be. False when there is none.
bool FindProgram(const char* name, CString& path);

/// How a child run by RunChild ended.
enum ChildEnd : unsigned char {
  kChildMissing,      ///< the program was not found or could not start
  kChildExited,       ///< it ended by itself
  kChildTimedOut,     ///< it ran past the limit and was stopped
  kChildInterrupted,  ///< the main loop was asked to quit meanwhile; it was stopped
};

struct ChildOutcome {
  ChildEnd end = kChildMissing;
  /// Task::GetExitCode's answer.
  int exitCode = -1;
  /// Everything it printed on its standard output.
  CString output;
};

/// Runs the program called arguments[0], found on PATH, with the arguments
/// and waits for its end the way a modal dialog waits: the App's main loop
/// runs meanwhile, so the timer ticks and the X connection's events are
/// handled. A child still running after limitMilliseconds (0: no limit) is
/// stopped. A Quit or a quit signal that arrives during the wait stops the
/// child and is passed on to the loop outside. Main thread.
ChildOutcome RunChild(ArrayViewOfType<const CString> arguments, unsigned int limitMilliseconds = 0);

}  // namespace Vantor::System::Linux
