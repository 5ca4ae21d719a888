#include "framework/testing/display/PrivateDisplay.h"
#include "framework/testing/RunTool.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// Each test here talks to its own X servers (Xvfb, DISPLAY), as xdpyinfo's
// client.

namespace Vantor::Testing {
namespace {

bool Listens(const std::string& number) {
  int status = -1;
  CommandOutput("xdpyinfo -display :" + number + " >/dev/null 2>&1", &status);
  return status == 0;
}

/// Waits until the server's socket is gone, which it removes as it ends.
bool Ends(const std::string& number) {
  const std::string socket = "/tmp/.X11-unix/X" + number;
  struct stat info = {};
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       std::chrono::steady_clock::now() < deadline; std::this_thread::yield())
    if (stat(socket.c_str(), &info) != 0) return true;
  return false;
}

TEST(PrivateDisplayTest, TheServerListensAndEndsWithItsProcessHoweverItEnds) {
  struct Case {
    const char* name;
    void (*end)();
  };
  const Case cases[] = {
      {"exit", [] { std::exit(0); }},
      {"abort", [] { std::abort(); }},
      {"killed", [] { kill(getpid(), SIGKILL); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int numbers[2];
    ASSERT_EQ(pipe(numbers), 0);
    // The child reports the number and waits for the parent's look before ending.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(numbers[0]);
      close(go[1]);
      const std::string number = StartPrivateDisplay(false);
      if (write(numbers[1], (number + "\n").data(), number.size() + 1) < 0) _exit(1);
      char byte = 0;
      if (read(go[0], &byte, 1) < 0) _exit(1);
      c.end();
      _exit(0);
    }
    close(numbers[1]);
    close(go[0]);
    std::string number;
    for (char byte = 0; read(numbers[0], &byte, 1) == 1 && byte != '\n';) number += byte;
    close(numbers[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb started";
    EXPECT_TRUE(Listens(number));
    close(go[1]);
    waitpid(child, nullptr, 0);
    // Its socket goes as it ends; the number may be another test's server's soon after.
    EXPECT_TRUE(Ends(number));
  }
}

TEST(PrivateDisplayTest, ACommandRunsOnItsOwnServerWhichEndsAfterIt) {
  const std::string printed = RunTool(std::string(KERF_WITH_DISPLAY) +
                                      " sh -c 'echo $DISPLAY $KERF_TEST_DISPLAY; xdpyinfo >/dev/null && echo listens'");
  ASSERT_EQ(printed.rfind(':', 0), 0u) << printed;
  const std::string number = printed.substr(1, printed.find(' ') - 1);
  EXPECT_EQ(printed, ":" + number + " started\nlistens\n");
  EXPECT_TRUE(Ends(number));
}

TEST(PrivateDisplayTest, ATestThatTalksToXStartsOnAServerOfItsOwn) {
  const char* asked = std::getenv(kTestDisplayVariable);
  if (!asked) GTEST_SKIP() << "CTest asks for the server (KERF_TEST_DISPLAY)";
  EXPECT_STREQ(asked, "started");
  const char* display = std::getenv("DISPLAY");
  ASSERT_NE(display, nullptr);
  ASSERT_EQ(display[0], ':');
  EXPECT_TRUE(Listens(display + 1));
}

}  // namespace
}  // namespace Vantor::Testing
