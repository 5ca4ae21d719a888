/*
 * Drives tasks of both kinds, a body on a worker thread and a child process, through creation,
 * Terminate, Wait and release. Worker tests share locals with the body by reference and depend on
 * Wait, IsBusy or the release of the task to order its writes before their reads. Process tests
 * mostly launch a small script that writes its arguments to a file, which is read back after Wait.
 * Upper time limits are chosen well below what a blocking call would take.
 */
#include "framework/system/Task.h"

#include "framework/system/primitives/Thread.h"
#include "framework/system/tests/DiskFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Vantor::System {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// Polls condition every millisecond for up to five seconds.
template <class Condition>
bool Eventually(Condition condition) {
  const auto deadline = Clock::now() + 5s;
  // The condition is tested before the deadline, so it runs at least once, and one that already
  // holds returns without sleeping.
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    SuspendThread(1);
  }
  return true;
}

// Worker tasks.

TEST(WorkerTask, BodySeesTheRunFlagDropOnTerminate) {
  // Declared before the task and so destroyed after it: releasing the task waits for the body,
  // which writes through references to these flags.
  std::atomic<bool> started{false}, sawDrop{false};
  Reference<Task> task = Task::Create([&](const Task::RunFlagStruct& running) {
    started = true;
    while (running) SuspendThread(1);
    sawDrop = true;
  });
  // Makes sure the body is running before the flag drops, so the busy check and the drop both
  // concern a body that has begun.
  ASSERT_TRUE(Eventually([&] { return started.load(); }));
  EXPECT_TRUE(task->IsBusy());
  task->Terminate();
  task->Wait();
  EXPECT_TRUE(sawDrop);
  EXPECT_FALSE(task->IsBusy());
}

TEST(WorkerTask, BodyThatIgnoresTheFlagStaysBusyAndReleaseWaitsForIt) {
  std::atomic<bool> mayEnd{false}, ended{false};
  Reference<Task> task = Task::Create([&](const Task::RunFlagStruct&) {
    while (!mayEnd) SuspendThread(1);
    ended = true;
  });
  task->Terminate();
  // A body that heeded the flag and polled every millisecond would be gone after 30 ms. Still
  // being busy shows that Terminate only asks and does not stop the thread.
  SuspendThread(30);
  EXPECT_TRUE(task->IsBusy());
  // The permission to end has to come from a second thread, since the assignment below blocks this
  // one until the body returns.
  std::thread release([&] {
    SuspendThread(50);
    mayEnd = true;
  });
  // Drops the last reference. The flag is read straight afterwards with no Wait between, so it can
  // be relied on only because the release itself waited.
  task = Reference<Task>();
  EXPECT_TRUE(ended);
  release.join();
}

TEST(WorkerTask, WaitBlocksUntilTheBodyEndsAndThenReturnsAtOnce) {
  // A plain vector without a lock: Wait has to order the body's writes before the reads below, or
  // the two threads would race on it.
  std::vector<int> written;
  Reference<Task> task = Task::Create([&](const Task::RunFlagStruct&) {
    SuspendThread(50);
    for (int i = 0; i < 1000; ++i) written.push_back(i);
  });
  const auto start = Clock::now();
  task->Wait();
  EXPECT_GE(Clock::now() - start, 50ms);
  EXPECT_EQ(written.size(), 1000u);
  const auto again = Clock::now();
  task->Wait();
  EXPECT_LT(Clock::now() - again, 20ms);
}

TEST(WorkerTask, NotBusyMeansTheBodysWritesAreVisible) {
  std::vector<int> written;
  Reference<Task> task = Task::Create([&](const Task::RunFlagStruct&) {
    for (int i = 0; i < 100000; ++i) written.push_back(i);
  });
  // Wait is deliberately absent. The answer of IsBusy is all that stands between the worker's
  // writes and the reads below, so a false answer must also publish everything the body wrote.
  ASSERT_TRUE(Eventually([&] { return !task->IsBusy(); }));
  ASSERT_EQ(written.size(), 100000u);
  EXPECT_EQ(written.back(), 99999);
}

TEST(WorkerTask, ConcurrentWaitsAllBlockUntilTheBodyEnds) {
  std::atomic<bool> ended{false};
  Reference<Task> task = Task::Create([&](const Task::RunFlagStruct&) {
    SuspendThread(50);
    ended = true;
  });
  // Each waiter counts itself only if the body had ended when its Wait returned. One that came
  // back during the 50 ms sleep would leave the total below 4.
  std::atomic<int> sawEnd{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      task->Wait();
      if (ended) ++sawEnd;
    });
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(sawEnd, 4);
}

TEST(WorkerTask, BodyFindsItsOwnRunFlagAsTheCurrentOne) {
  const Task::RunFlagStruct* seen = nullptr;
  const Task::RunFlagStruct* given = nullptr;
  // The task is a temporary, and the chained Wait lets the body finish before the two pointers are
  // read. Afterwards they are only compared, never followed, because the flag may be gone with the
  // task.
  Task::Create([&](const Task::RunFlagStruct& running) {
    given = &running;
    seen = Task::GetCurrentRunFlag();
  })->Wait();
  EXPECT_NE(given, nullptr);
  EXPECT_EQ(seen, given);
  // The current flag belongs to the worker thread; this thread runs no body and so has none.
  EXPECT_EQ(Task::GetCurrentRunFlag(), nullptr);
}

TEST(WorkerTask, EmptyBodyGivesTheNullTask) {
  // An empty body used to throw on the worker thread and end the program.
  Reference<Task> task = Task::Create(Task::Body());
  // The null task is a real object, so the calls below go through it without a check for null.
  EXPECT_EQ(task.Get(), Detail::NullInstance<Task>::instance);
  EXPECT_FALSE(task->IsBusy());
  task->Wait();
}

TEST(WorkerTask, TaskComesFromTheGivenAllocator) {
  Detail::Allocator& allocator = Detail::CreateAllocator(Key32("Own"));
  // Holds the allocator beyond the inner scope, so that its count can still be read once the task
  // is gone.
  Reference<Detail::Allocator, false> holder(&allocator);
  {
    Reference<Task> task = Task::Create([](const Task::RunFlagStruct&) {}, kPriorityNormal, allocator);
    EXPECT_EQ(task->GetAllocator(), &allocator);
    // The task is the allocator's one allocation while it lives; leaving the scope drops the last
    // reference and brings the count back to 0.
    EXPECT_EQ(allocator.GetAllocationCount(), 1u);
  }
  EXPECT_EQ(allocator.GetAllocationCount(), 0u);
}

// Child processes.

/// Writes the child's arguments after the first, each followed by a zero
/// byte, to the file its first argument names; and chatters on its output.
constexpr char kEchoScript[] = R"(#!/usr/bin/env python3
import os, sys
print('to standard output')
print('to standard error', file=sys.stderr)
with open(sys.argv[1], 'wb') as out:
    for argument in sys.argv[2:]:
        out.write(os.fsencode(argument) + b'\0')
)";

// Gives each test its own copy of the echo script and a way to run a program and read back what
// arrived. Tests that need another program write it with WriteExecutable.
class ProcessTest : public DiskTest {
 protected:
  void SetUp() override {
    // Comes first, because the steps below already use the base fixture's paths and files.
    DiskTest::SetUp();
    mScript = Native("echo-arguments");
    WriteExecutable(mScript, kEchoScript);
  }

  static void WriteExecutable(const std::string& path, const std::string& text) {
    WriteNative(path, text);
    // The execute bits are needed for the launch; a script written without them is one of the
    // programs that cannot start in a test further down.
    chmod(path.c_str(), 0755);
  }

  /// Runs program to the end with the output file first, then arguments;
  /// returns what the child received after the output file.
  std::vector<std::string> Run(const std::string& program, const std::vector<WString>& arguments) {
    // The script takes its first argument as the output path and echoes only those after it, so
    // this entry never shows up in the result.
    std::vector<WString> all{Wide(Native("received"))};
    all.insert(all.end(), arguments.begin(), arguments.end());
    Reference<Task> task = Task::Create(Wide(program), {all.data(), static_cast<unsigned int>(all.size())});
    task->Wait();
    EXPECT_FALSE(task->IsBusy());
    std::vector<std::string> received;
    const std::string text = ReadNative(Native("received"));
    // Each zero byte ends one argument, so empty ones survive: the bytes a, 0, 0 give "a" and "".
    // Text after the last zero would be dropped.
    for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
      received.push_back(text.substr(start, end - start));
    return received;
  }

  std::string mScript;
};

TEST_F(ProcessTest, ArgumentsReachTheChildAsGivenWithOneEnclosingPairOfQuotesRemoved) {
  const std::string marker = Native("marker");
  struct Case {
    const wchar_t* given;
    std::string received;
  };
  // Quotes are removed only when the first and last characters are two different quotes. A lone
  // quote therefore stays, two quotes give an empty argument, and three give one quote. Inner
  // quotes, blanks, backslashes and the star pass unchanged, and wide characters arrive as UTF-8.
  const std::vector<Case> cases = {
      {L"plain", "plain"},
      {L"with  two spaces", "with  two spaces"},
      {L"it's \"quoted\" inside", "it's \"quoted\" inside"},
      {L"\"/a folder/a file.wav\"", "/a folder/a file.wav"},
      {L"\"only at the start", "\"only at the start"},
      {L"only at the end\"", "only at the end\""},
      {L"\"", "\""},
      {L"\"\"", ""},
      {L"\"\"\"", "\""},
      {L"", ""},
      {L"*", "*"},
      {L"\u00e9t\u00e9 \u65e5\u672c", "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"},
      {L"back\\slash\\", "back\\slash\\"},
  };
  std::vector<WString> arguments;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    arguments.emplace_back(c.given);
    expected.push_back(c.received);
  }
  // What a shell would run, were one involved.
  for (const std::string& attack : {"$(touch " + marker + ")", "; touch " + marker, "`touch " + marker + "`"}) {
    arguments.push_back(Wide(attack));
    expected.push_back(attack);
  }
  EXPECT_EQ(Run(mScript, arguments), expected);
  // Complements the echoed text: had any of the three strings been run as a command, touch would
  // have made this file.
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(ProcessTest, OutputOfTheChildGoesToTheNullDevice) {
  const std::string captured = Native("captured");
  // Text still buffered would otherwise be written after the redirection, land in the captured
  // file and make it look as if the child had printed it.
  std::fflush(stdout);
  std::fflush(stderr);
  // Copies of the real descriptors, needed to undo the redirection, since dup2 closes what it
  // replaces.
  const int savedOutput = dup(STDOUT_FILENO), savedError = dup(STDERR_FILENO);
  const int capture = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(capture, STDOUT_FILENO);
  dup2(capture, STDERR_FILENO);
  const std::vector<std::string> received = Run(mScript, {WString(L"ran")});
  // Restored before the expectations, so that their failure messages reach the real output and not
  // the captured file.
  dup2(savedOutput, STDOUT_FILENO);
  dup2(savedError, STDERR_FILENO);
  close(capture);
  close(savedOutput);
  close(savedError);
  EXPECT_EQ(received, std::vector<std::string>{"ran"});
  EXPECT_EQ(ReadNative(captured), "");
}

TEST_F(ProcessTest, AnErrorFileTakesTheChildsStandardErrorAloneAndStartsEmpty) {
  const std::string errors = Native("errors.txt");
  const std::vector<WString> arguments{Wide(Native("received")), WString(L"ran")};
  const auto start = [&](const std::string& path) {
    return Task::Create(Wide(mScript), {arguments.data(), static_cast<unsigned int>(arguments.size())}, kPriorityNormal,
                        Wide(path));
  };
  // The second round starts from a file longer than the 18 bytes the script writes to standard
  // error. Were the file opened without being emptied, the tail of the old text would still follow
  // them.
  for (const bool earlier : {false, true}) {
    if (earlier) WriteNative(errors, "what an earlier, longer run said on its standard error\n");
    Reference<Task> task = start(errors);
    task->Wait();
    EXPECT_EQ(task->GetExitCode(), 0);
    EXPECT_EQ(ReadNative(errors), "to standard error\n") << earlier << ": the output goes to the null device";
    // The length is given because a string built from the literal alone would stop at its zero
    // byte and hold 3 characters, not 4.
    EXPECT_EQ(ReadNative(Native("received")), std::string("ran\0", 4));
  }
  EXPECT_EQ(std::filesystem::status(errors).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
      << "made for the user alone";

  // A file that cannot be made starts nothing.
  std::filesystem::remove(Native("received"));
  EXPECT_EQ(start(Native("no folder/errors.txt")).Get(), Vantor::Detail::NullInstance<Task>::instance);
  // The file left by the earlier rounds was removed above, so it could be here only if the script
  // had run.
  EXPECT_FALSE(std::filesystem::exists(Native("received")));
}

TEST_F(ProcessTest, FolderIsRunAsABundleThroughItsExecutable) {
  std::filesystem::create_directories(Native("Tool.app/Contents/MacOS"));
  WriteExecutable(Native("Tool.app/Contents/MacOS/Tool"), kEchoScript);
  EXPECT_EQ(Run(Native("Tool.app"), {WString(L"from the bundle")}), std::vector<std::string>{"from the bundle"});
}

TEST_F(ProcessTest, TerminateEndsTheChildEvenWhenTheLauncherBlocksTheSignal) {
  // The App blocks SIGTERM in its threads; a child used to inherit the mask
  // and sleep on through Terminate.
  sigset_t terminate, previous;
  sigemptyset(&terminate);
  sigaddset(&terminate, SIGTERM);
  // A new process takes over the signal mask of the thread that launches it unless the launch
  // resets it, so the block has to be in force around Create.
  pthread_sigmask(SIG_BLOCK, &terminate, &previous);
  const WString arguments[] = {WString(L"30")};
  Reference<Task> task = Task::Create(WStringView(L"/bin/sleep"), {arguments, 1});
  // Restored at once, since the mask matters only at the launch and the thread goes on to run
  // other tests.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  EXPECT_TRUE(task->IsBusy());
  const auto start = Clock::now();
  task->Terminate();
  task->Wait();
  // Left alone, the child would sleep for 30 s, so an end within 5 s shows that the signal got
  // through.
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_FALSE(task->IsBusy());
}

/// How many children of this process have exited and wait to be reaped.
int CountZombieChildren() {
  int zombies = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string line;
    // Entries of /proc that are not processes, and processes that vanish during the walk, yield no
    // line and are passed over.
    if (!std::getline(in, line)) continue;
    // pid (name) state ppid ...: the name may hold blanks, the state follows its last ")".
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    // For a line such as "812 (my tool) Z 640 ...", the scan starts after the bracket and reads
    // state Z and parent 640. Both fields must be read, and only children of this very process
    // count.
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && state == 'Z' && parent == getpid())
      ++zombies;
  }
  return zombies;
}

// Releasing a task used to block until its child had exited, so a script
// that dropped a running process froze its thread.
TEST_F(ProcessTest, ReleasingTheTaskOfARunningChildReturnsAtOnceAndTheChildIsReapedWhenItEnds) {
  WriteExecutable(Native("slow"), "#!/bin/sh\nsleep 0.4\necho done > \"$1\"\n");
  const WString arguments[] = {Path("finished")};
  Reference<Task> task = Task::Create(Path("slow"), {arguments, 1});
  EXPECT_TRUE(task->IsBusy());
  const auto start = Clock::now();
  task = Reference<Task>();
  // The child sleeps for 400 ms, so a release that waited for it could not stay below 200 ms.
  EXPECT_LT(Clock::now() - start, 200ms);
  EXPECT_TRUE(Eventually([&] { return ReadNative(Native("finished")) == "done\n"; })) << "the child runs on";
  EXPECT_TRUE(Eventually([] { return CountZombieChildren() == 0; })) << "and is reaped once it has exited";
}

TEST_F(ProcessTest, ReleasingTheTaskOfAnEndedChildReapsIt) {
  const WString arguments[] = {Path("received")};
  Reference<Task> task = Task::Create(Wide(mScript), {arguments, 1});
  task->Wait();
  // Wait notices the exit without collecting the child, which stays a zombie while the task is
  // held.
  EXPECT_EQ(CountZombieChildren(), 1) << "Wait leaves the child to the task";
  task = Reference<Task>();
  // Checked without polling: for a child that has already ended, the release itself must do the
  // reaping before it returns.
  EXPECT_EQ(CountZombieChildren(), 0);
}

TEST_F(ProcessTest, ProgramThatCannotStartGivesATaskThatIsNeverBusy) {
  std::filesystem::create_directories(Native("Empty.app/Contents/MacOS"));
  WriteNative(Native("not-executable"), "#!/bin/sh\n");
  // Three ways to fail: no such file, a bundle folder with nothing to run in it, and a file
  // without execute permission.
  for (const std::string& program : {Native("missing"), Native("Empty.app"), Native("not-executable")}) {
    Reference<Task> task = Task::Create(Wide(program), {});
    EXPECT_FALSE(task->IsBusy()) << program;
    task->Wait();
  }
}

TEST_F(ProcessTest, ArgumentHoldingAZeroCharacterIsNotCutShort) {
  // The system would end the argument at the zero; the launch is refused.
  const wchar_t withZero[] = {L'a', 0, L'b'};
  // The size of 3 keeps the zero and the b behind it; a string built from the bare pointer would
  // end after the a.
  const WString arguments[] = {Path("received"), WString(WStringView(withZero, 3))};
  Reference<Task> task = Task::Create(Wide(mScript), {arguments, 2});
  task->Wait();
  // The script opens its output file before it looks at the other arguments, so a missing file
  // means that it never started.
  EXPECT_FALSE(std::filesystem::exists(Native("received")));
}

}  // namespace
}  // namespace Vantor::System
