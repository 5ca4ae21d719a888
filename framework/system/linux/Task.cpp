#include "framework/system/Task.h"

#include "framework/core/UTF8.h"
#include "framework/system/DynamicLibrary.h"
#include "framework/system/Files.h"
#include "framework/system/linux/ChildProcess.h"
#include "framework/system/linux/PlatformPath.h"
#include "framework/system/primitives/Atomic.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace Vantor::System::Linux {

/// A worker: a thread running the body with the run flag.
class ThreadImpl final : public Task {
  VANTOR_OBJECT_CLASS(ThreadImpl, Task, "System::Linux::ThreadImpl")
 public:
  explicit ThreadImpl(const Body& body) : mBody(body) {
    const int error = pthread_create(&mThread, nullptr, &Run, this);
    if (error != 0) throw std::system_error(error, std::generic_category(), "thread constructor failed");
  }
  ~ThreadImpl() override { Join(); }

  bool IsBusy() const override { return mBusy.load(std::memory_order_acquire); }
  void Wait() override { Join(); }
  void Terminate() override { mRunFlag.Clear(); }

 private:
  static void* Run(void* argument) noexcept {
    ThreadImpl& task = *static_cast<ThreadImpl*>(argument);
    {
      RunFlagScope current(&task.mRunFlag);
      task.mBody(task.mRunFlag);
    }
    // After the body's last write, so whoever sees the flag drop sees them.
    task.mBusy.store(false, std::memory_order_release);
    SynchroniseThread();
    return nullptr;
  }

  /// Joins once; a concurrent caller waits for the first one's join.
  void Join() {
    std::lock_guard<std::mutex> lock(mJoinLock);
    if (mJoined) return;
    pthread_join(mThread, nullptr);
    mJoined = true;
  }

  RunFlagStruct mRunFlag;
  std::atomic<bool> mBusy{true};
  Body mBody;
  pthread_t mThread{};
  std::mutex mJoinLock;
  bool mJoined = false;
};

/// Reaps the children whose tasks ended before they did, so that releasing
/// a task never waits for its process: one thread, started on the first
/// hand-over, polls a pidfd per child and an eventfd that announces new ones.
class Reaper {
 public:
  /// Takes pid over; it is reaped once it has exited.
  static void Adopt(pid_t pid) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
      // Without pidfds, a waiter of its own.
      std::thread([pid] { Reap(pid); }).detach();
      return;
    }
    Reaper& reaper = Get();
    {
      std::lock_guard<std::mutex> lock(reaper.mLock);
      reaper.mAdopted.push_back({pid, pidfd});
    }
    const std::uint64_t one = 1;
    while (write(reaper.mWake, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }

 private:
  struct Child {
    pid_t pid;
    int pidfd;
  };

  Reaper() : mWake(eventfd(0, EFD_CLOEXEC)) {
    std::thread([this] { Run(); }).detach();
  }

  /// Made on the first hand-over and never destroyed: its thread outlives
  /// every static object.
  static Reaper& Get() {
    static Reaper* reaper = new Reaper();
    return *reaper;
  }

  static void Reap(pid_t pid) noexcept {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }

  void Run() {
    std::vector<Child> children;
    std::vector<pollfd> polled;
    for (;;) {
      polled.assign(1, pollfd{mWake, POLLIN, 0});
      for (const Child& child : children) polled.push_back(pollfd{child.pidfd, POLLIN, 0});
      if (poll(polled.data(), polled.size(), -1) < 0) continue;
      if (polled[0].revents & POLLIN) {
        std::uint64_t count;
        while (read(mWake, &count, sizeof count) < 0 && errno == EINTR) {
        }
        std::lock_guard<std::mutex> lock(mLock);
        children.insert(children.end(), mAdopted.begin(), mAdopted.end());
        mAdopted.clear();
      }
      for (std::size_t i = polled.size(); i-- > 1;) {
        if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        // The pidfd is readable once the child has exited: this wait does not block.
        Reap(children[i - 1].pid);
        close(children[i - 1].pidfd);
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i - 1));
      }
    }
  }

  std::mutex mLock;
  std::vector<Child> mAdopted;
  int mWake;
};

/// A child process. It is reaped only when the task ends, so its process id
/// cannot pass to another process while Terminate may still signal it; a
/// child still running then goes to the reaper, and the release returns.
class Process final : public Task {
  VANTOR_OBJECT_CLASS(Process, Task, "System::Linux::Process")
 public:
  explicit Process(pid_t pid) noexcept : mPid(pid) {}
  ~Process() override {
    if (IsBusy()) {
      Reaper::Adopt(mPid);
      return;
    }
    while (waitpid(mPid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }

  bool IsBusy() const override { return !mExited.load(std::memory_order_acquire) && !HasExited(WNOHANG); }
  void Wait() override {
    if (!mExited.load(std::memory_order_acquire)) HasExited(0);
  }
  void Terminate() override { kill(mPid, SIGTERM); }

  /// Known once IsBusy has answered false or Wait has returned.
  int GetExitCode() const override { return mExitCode.load(std::memory_order_acquire); }

 private:
  /// Whether the process has exited, without reaping it; options 0 blocks
  /// until it has.
  bool HasExited(int options) const noexcept {
    siginfo_t info{};
    int result;
    do {
      result = waitid(P_PID, static_cast<id_t>(mPid), &info, WEXITED | WNOWAIT | options);
    } while (result < 0 && errno == EINTR);
    // An error means someone else reaped the child (SIGCHLD ignored): gone too.
    const bool exited = result < 0 || info.si_pid != 0;
    if (result == 0 && info.si_pid != 0 && info.si_code == CLD_EXITED)
      mExitCode.store(info.si_status, std::memory_order_release);
    if (exited) mExited.store(true, std::memory_order_release);
    return exited;
  }

  pid_t mPid;
  mutable std::atomic<bool> mExited{false};
  mutable std::atomic<int> mExitCode{-1};
};

namespace {

/// The file to execute for program: a folder is a bundle and runs its
/// executable, anything else is run itself. Empty when there is nothing to run.
CString GetLaunchPath(WStringView program) {
  if (IsFolder(program)) return ResolveBundlePath(program);
  CString path;
  if (!ToPlatformPath(program, path)) return CString();
  return path;
}

/// The argument as the child gets it: one enclosing pair of double quotes
/// removed. False for an argument holding a zero character, which the
/// system would cut short.
bool ToChildArgument(const WString& argument, CString& text) {
  WStringView view = argument.GetView();
  if (view.GetSize() >= 2 && view[0] == L'"' && view[view.GetSize() - 1] == L'"')
    view = {view.GetData() + 1, view.GetSize() - 2};
  return ToPlatformPath(view, text);
}

/// Undoes what the program's own set-up must not pass to a child: the App
/// blocks SIGINT, SIGTERM and SIGHUP in its threads, and a child would inherit that
/// mask and ignore Terminate; ignored signals are inherited too.
void ResetSignals(posix_spawnattr_t& attributes) {
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

/// Starts the program with argv as it is; no shell, no path search. Output
/// goes to output when it is a descriptor, else to the null device; errors
/// go to the file at errors when it is given, else to the null device. No
/// descriptor past standard error leaks in.
bool Spawn(const char* path, char* const* argv, pid_t& pid, int output = -1, const char* errors = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (output >= 0)
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  else
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  if (errors) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  ResetSignals(attributes);
  const int error = posix_spawn(&pid, path, &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0;
}

}  // namespace

Reference<Task> StartChild(const char* path, const char* const* argv, int output) {
  pid_t pid = 0;
  if (!Spawn(path, const_cast<char* const*>(argv), pid, output)) return Reference<Task>();
  return new (Heap{}) Process(pid);
}

}  // namespace Vantor::System::Linux

namespace Vantor::System {

Reference<Task> Task::Create(const Body& body, Priority, Detail::Allocator& allocator) {
  if (!body.IsSet()) return Reference<Task>();
  return new (Heap(allocator)) Linux::ThreadImpl(body);
}

namespace Linux {
namespace {

/// The task of program with arguments, its errors to the file at errors
/// unless that is null.
Reference<Task> StartProgram(WStringView program, ArrayViewOfType<const WString> arguments, const char* errors) {
  Array<CString> texts;
  texts.Append(GetLaunchPath(program));
  if (texts[0].Empty()) return Reference<Task>();
  for (const WString& argument : arguments)
    if (!ToChildArgument(argument, *texts.Append(CString()))) return Reference<Task>();
  Array<char*> argv;
  for (CString& text : texts) argv.Append(text.GetData());
  argv.Append(nullptr);
  pid_t pid = 0;
  if (!Spawn(texts[0].GetData(), argv.GetData(), pid, -1, errors)) return Reference<Task>();
  return new (Heap{}) Process(pid);
}

}  // namespace
}  // namespace Linux

Reference<Task> Task::Create(WStringView program, ArrayViewOfType<const WString> arguments, Priority, bool) {
  return Linux::StartProgram(program, arguments, nullptr);
}

Reference<Task> Task::Create(WStringView program, ArrayViewOfType<const WString> arguments, Priority,
                             WStringView errors) {
  CString path;
  if (!Linux::ToPlatformPath(errors, path) || path.Empty()) return Reference<Task>();
  return Linux::StartProgram(program, arguments, path.GetData());
}

}  // namespace Vantor::System
