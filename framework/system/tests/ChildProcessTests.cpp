/*
 * Starts real programs through StartChild and checks their output, arguments and exit codes, then
 * checks which folders of PATH FindProgram searches. The output tests hand the child the write end
 * of a pipe, close their own copy, wait, and read the other end until end of file. The search
 * tests put an executable and a plain file in the fixture's folder and point PATH at it.
 */
#include "framework/system/linux/ChildProcess.h"

#include "framework/system/Files.h"
#include "framework/system/tests/DiskFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cwchar>
#include <string>

namespace Vantor::System::Linux {
namespace {

// Reads until read returns 0, which happens once no write end is open. The caller must close its
// own write end first, or this blocks forever. A read error also ends the loop and gives the text
// so far.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(count));
  return text;
}

TEST(ChildProcess, OutputIsCapturedWithoutTheErrorsAndTheExitCodeKept) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  const char* argv[] = {"sh", "-c", "printf 'out put'; printf noise >&2; exit 3", nullptr};
  Reference<Task> child = StartChild("/bin/sh", argv, ends[1]);
  close(ends[1]);
  EXPECT_EQ(child->GetExitCode(), -1) << "no code before it has ended";
  // Waiting before reading works because these few bytes fit in the pipe; a child that filled it
  // would block, and Wait with it.
  child->Wait();
  EXPECT_EQ(ReadAll(ends[0]), "out put");
  close(ends[0]);
  EXPECT_EQ(child->GetExitCode(), 3);
}

TEST(ChildProcess, ArgumentsArriveExactlyAsGivenQuotesIncluded) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  // The "sh" after the script becomes $0, so "$@" starts at the quoted word. printf repeats its
  // format for each argument, which puts every one in its own brackets.
  const char* argv[] = {"sh", "-c", "printf '[%s]' \"$@\"", "sh", "\"quoted\"", "two words", "it's", nullptr};
  Reference<Task> child = StartChild("/bin/sh", argv, ends[1]);
  close(ends[1]);
  child->Wait();
  EXPECT_EQ(ReadAll(ends[0]), "[\"quoted\"][two words][it's]");
  close(ends[0]);
}

TEST(ChildProcess, SignalEndsGiveNoExitCodeAndMissingProgramsTheNullTask) {
  const char* argv[] = {"sleep", "30", nullptr};
  Reference<Task> child = StartChild("/bin/sleep", argv);
  child->Terminate();
  child->Wait();
  EXPECT_EQ(child->GetExitCode(), -1);
  const char* missing[] = {"missing", nullptr};
  EXPECT_EQ(StartChild("/nonexistent/missing", missing).Get(), Detail::NullInstance<Task>::instance);
  EXPECT_EQ(Detail::NullInstance<Task>::instance->GetExitCode(), -1);
}

class FindProgramTest : public DiskTest {
 protected:
  void SetUp() override {
    DiskTest::SetUp();
    const char* path = std::getenv("PATH");
    // An unset PATH and an empty one are different states, so the flag records which one TearDown
    // has to bring back.
    mSavedPath = path ? path : "";
    mHadPath = path != nullptr;
    WriteNative(Native("tool"), "#!/bin/sh\n");
    chmod(Native("tool").c_str(), 0755);
    WriteNative(Native("plain"), "not executable\n");
  }
  void TearDown() override {
    if (mHadPath)
      setenv("PATH", mSavedPath.c_str(), 1);
    else
      unsetenv("PATH");
    DiskTest::TearDown();
  }

  std::string mSavedPath;
  bool mHadPath = false;
};

TEST_F(FindProgramTest, TakesTheFirstExecutableInTheAbsoluteFoldersOfThePath) {
  CString found;
  setenv("PATH", ("/nonexistent:" + mFolder + ":/usr/bin").c_str(), 1);
  ASSERT_TRUE(FindProgram("tool", found));
  EXPECT_EQ(std::string(found.GetData()), Native("tool"));
  EXPECT_FALSE(FindProgram("plain", found)) << "a file that cannot run is no program";
  EXPECT_FALSE(FindProgram("missing-program", found));
}

TEST_F(FindProgramTest, ThePublicSearchAnswersThePathOrNothing) {
  setenv("PATH", ("/nonexistent:" + mFolder).c_str(), 1);
  struct Case {
    const wchar_t* name;
    std::string found;
  };
  const Case cases[] = {
      {L"tool", Native("tool")},
      {L"plain", ""},
      {L"missing-program", ""},
      {L"", ""},
      // A folder in the name would step outside the search path.
      {L"../tool", ""},
  };
  for (const Case& c : cases) {
    // Narrowing character by character is enough here as long as the folder and names are ASCII.
    const WString path = System::FindProgram(WStringView(c.name));
    EXPECT_EQ(std::string(path.begin(), path.end()), c.found) << std::string(c.name, c.name + wcslen(c.name));
  }
}

TEST_F(FindProgramTest, RelativeFoldersOfThePathAreNeverSearched) {
  char* previous = getcwd(nullptr, 0);
  // With the fixture's folder as working directory, a search that followed "." or an empty entry
  // would find the tool there.
  ASSERT_EQ(chdir(mFolder.c_str()), 0);
  CString found;
  for (const char* path : {"", ":", ".", "./", "bin:."}) {
    setenv("PATH", path, 1);
    EXPECT_FALSE(FindProgram("tool", found)) << "PATH \"" << path << "\"";
  }
  EXPECT_EQ(chdir(previous), 0);
  std::free(previous);
}

}  // namespace
}  // namespace Vantor::System::Linux
