#pragma once

#include <poll.h>
#include <unistd.h>

namespace Vantor::Testing {

/// A host's run loop while a plug-in's editor shows, for the test hosts:
/// idle() every 25 ms until standard input ends, which is how a test closes
/// the editor (it closes the pipe, or gives /dev/null to close at once).
template <class Idle>
void IdleUntilInputEnds(Idle idle) {
  constexpr int kPeriodMs = 25;
  for (;;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, kPeriodMs);
    if (ready < 0) return;
    char bytes[256];
    if (ready > 0 && read(STDIN_FILENO, bytes, sizeof bytes) <= 0) return;
    idle();
  }
}

}  // namespace Vantor::Testing
