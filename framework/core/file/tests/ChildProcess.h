#pragma once

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Vantor::File::Testing {

/// A forked child for tests of what processes share. The body runs in the
/// child, reports bytes with Send and may hold what it took until the parent
/// calls Finish (AwaitParent). A body that calls _exit ends like a crash:
/// nothing it holds is released by its own code.
class ChildProcess {
 public:
  template <class Body>
  explicit ChildProcess(Body&& body) {
    if (pipe(mUp) != 0 || pipe(mDown) != 0) return;
    mPid = fork();
    if (mPid == 0) {
      close(mUp[0]);
      close(mDown[1]);
      body(*this);
      _exit(0);
    }
    close(mUp[1]);
    close(mDown[0]);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Finish(); }

  /// In the child: one byte for the parent.
  void Send(unsigned char byte) {
    while (write(mUp[1], &byte, 1) < 0 && errno == EINTR) {
    }
  }
  /// In the child: blocks until the parent calls Finish.
  void AwaitParent() {
    unsigned char byte;
    while (read(mDown[0], &byte, 1) < 0 && errno == EINTR) {
    }
  }

  bool Started() const { return mPid > 0; }
  /// In the parent: the child's next byte, or -1 once it has ended.
  int Receive() {
    unsigned char byte;
    return read(mUp[0], &byte, 1) == 1 ? byte : -1;
  }
  /// In the parent: lets the child go on and waits for it to end; its exit status.
  int Finish() {
    if (mPid <= 0) return -1;
    // The child reads the end of the pipe; a write could meet a child that is gone.
    close(mDown[1]);
    close(mUp[0]);
    int status = 0;
    waitpid(mPid, &status, 0);
    mPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int mUp[2] = {-1, -1};
  int mDown[2] = {-1, -1};
  int mPid = -1;
};

}  // namespace Vantor::File::Testing
