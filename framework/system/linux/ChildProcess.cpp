/*
 * Runs a program found through PATH and collects what it writes into a pipe while the App's main
 * loop keeps turning. RunChild starts the child and enters App::Run; on each tick Waiter::OnTick
 * empties the pipe, checks the child and the deadline, and calls Quit once the wait is over.
 * RunChild then reaps the child and reads what is left.
 */
#include "framework/system/linux/ChildProcess.h"

#include "framework/system/Library.h"
#include "framework/system/linux/App.h"
#include "framework/system/primitives/Clock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace Vantor::System::Linux {

namespace {

/// Where programs are looked for when PATH is not set.
constexpr const char kDefaultPath[] = "/usr/local/bin:/usr/bin:/bin";

bool IsExecutableFile(const char* path) {
  struct stat status {};
  // A folder can pass the X_OK test too, so only regular files count.
  return stat(path, &status) == 0 && S_ISREG(status.st_mode) && access(path, X_OK) == 0;
}

/// Appends what the pipe holds now, without waiting.
void Drain(int fd, CString& text) {
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    // Ends at end of file, on an error, or when the pipe is empty, which needs the O_NONBLOCK set
    // in RunChild.
    if (count <= 0) return;
    text.Append(CStringView(buffer, static_cast<unsigned int>(count)));
  }
}

/// The state of one RunChild that its tick listener looks at.
struct Waiter {
  Task& child;
  int output;
  CString& text;
  double deadline;
  App& app;
  bool over = false;
  bool timedOut = false;

  static void OnTick(void* user) {
    Waiter& waiter = *static_cast<Waiter*>(user);
    if (waiter.over) return;
    // Read as it comes, so a talkative child never blocks on a full pipe.
    Drain(waiter.output, waiter.text);
    if (waiter.child.IsBusy()) {
      if (waiter.deadline == 0 || GetHighResTime() < waiter.deadline) return;
      waiter.timedOut = true;
    }
    // Set before Quit so that RunChild can tell this Quit from one meant for the outer loop.
    waiter.over = true;
    waiter.app.Quit();
  }
};

}  // namespace

bool FindProgram(const char* name, CString& path) {
  const char* folders = std::getenv("PATH");
  if (!folders) folders = kDefaultPath;
  while (*folders) {
    const char* end = folders;
    while (*end && *end != ':') ++end;
    // Empty and relative entries are skipped: "/usr/bin::bin:/bin" tries only /usr/bin and /bin.
    if (*folders == '/') {
      path = CStringView(folders, static_cast<unsigned int>(end - folders));
      path.Append('/');
      path.Append(CStringView(name));
      if (IsExecutableFile(path.GetData())) return true;
    }
    folders = *end ? end + 1 : end;
  }
  path.Clear();
  return false;
}

ChildOutcome RunChild(ArrayViewOfType<const CString> arguments, unsigned int limitMilliseconds) {
  ChildOutcome outcome;
  CString path;
  if (arguments.Empty() || !FindProgram(arguments[0].GetData(), path)) return outcome;
  Array<const char*> argv;
  for (const CString& argument : arguments) argv.Append(argument.GetData());
  argv.Append(nullptr);

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return outcome;
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  Reference<Task> child = StartChild(path.GetData(), argv.GetData(), ends[1]);
  // While this copy of the write end stays open, the pipe can't reach end of file.
  close(ends[1]);
  if (child.Get() == Detail::NullInstance<Task>::instance) {
    close(ends[0]);
    return outcome;
  }

  Reference<App, false> app(&App::Aquire());
  // With a limit of 500 at clock 2000, the first tick at 2500 or later times out; 0 means no
  // limit.
  const double deadline = limitMilliseconds ? GetHighResTime() + limitMilliseconds : 0;
  Waiter waiter{*child, ends[0], outcome.output, deadline, *app};
  {
    Reference<Common::Callback, false> listener(CreateListener(kNotifyTick, &waiter, Waiter::OnTick));
    app->Run();
  }
  // Run also returns for a Quit or a quit signal meant for the loop outside.
  const bool interrupted = !waiter.over;
  if (interrupted || waiter.timedOut) child->Terminate();
  child->Wait();
  // Picks up output written after the last tick.
  Drain(ends[0], outcome.output);
  close(ends[0]);
  outcome.exitCode = child->GetExitCode();
  outcome.end = interrupted ? kChildInterrupted : waiter.timedOut ? kChildTimedOut : kChildExited;
  // Run has already consumed the request, so it is posted again for the outer loop.
  if (interrupted) app->Quit();
  return outcome;
}

}  // namespace Vantor::System::Linux
