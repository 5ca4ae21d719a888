#pragma once

#include <string>

namespace Vantor::Testing {

/// The environment variable CTest sets on a test that talks to an X server:
/// "private" asks for a virtual X server of the test process's own, which
/// the process starts before main and which ends with the process, however
/// it ends. Once it listens, the
/// variable says "started" and DISPLAY names the server.
constexpr const char* kTestDisplayVariable = "KERF_TEST_DISPLAY";

/// Starts Xvfb (screen 0 of 1280 x 800 x 24) and returns its display number,
/// empty when it cannot start. The server ends with the process or, when
/// inherited, once the programs the process starts or becomes have ended too.
std::string StartPrivateDisplay(bool inherited);

/// The line a starting server writes on fd (Xvfb's -displayfd); empty when
/// the writer ends first or stays silent for 20 seconds.
std::string ReadServerLine(int fd);

}  // namespace Vantor::Testing
