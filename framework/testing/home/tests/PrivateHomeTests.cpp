#include "framework/testing/home/PrivateHome.h"
#include "framework/testing/RunTool.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace Vantor::Testing {
namespace {

bool Exists(const std::string& path) {
  struct stat info = {};
  return stat(path.c_str(), &info) == 0;
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Before the home of their own, the tests of a fresh run left stores, sound packs and caches in the
// home of whoever ran them.
TEST(PrivateHomeTest, ATestProgramRunsInAnEmptyHomeOfItsOwn) {
  const std::string home = Variable("HOME");
  EXPECT_EQ(home, Variable(kTestHomeVariable));
  EXPECT_NE(home, getpwuid(getuid())->pw_dir);
  EXPECT_EQ(RunTool("find '" + home + "' -mindepth 1 | wc -l"), "0\n");
}

// Run with these set (the launcher test below), the folders would lie where they point.
TEST(PrivateHomeTest, NoVariableKeepsAFolderOutsideTheHome) {
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                           "XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "KERF_FOLDER_USER_DATA", "KERF_FOLDER_CACHES",
                           "KERF_FOLDER_DOCUMENTS"})
    EXPECT_EQ(std::getenv(name), nullptr) << name;
}

TEST(PrivateHomeTest, RemovingTakesTheWholeTree) {
  const std::string saved = Variable("HOME");
  const std::string folder = MakePrivateHome();
  ASSERT_FALSE(folder.empty());
  RunTool("mkdir -p '" + folder + "/a/b' && touch '" + folder + "/a/b/c' && ln -s / '" + folder + "/root'");
  EXPECT_TRUE(RemovePrivateHome(folder));
  EXPECT_FALSE(Exists(folder));
  EXPECT_TRUE(Exists("/bin"));
  setenv("HOME", saved.c_str(), 1);
  setenv(kTestHomeVariable, saved.c_str(), 1);
}

// A child forked by a test that ends with exit() would have removed its parent's home.
TEST(PrivateHomeTest, AForkedChildsExitLeavesTheHome) {
  const pid_t child = fork();
  if (child == 0) std::exit(0);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(Exists(Variable("HOME")));
}

TEST(PrivateHomeTest, TheLauncherGivesItsCommandAHomeItRemovesAfter) {
  // The launcher started outside any test home: the variable unset for its command line alone.
  const std::string script = "echo $HOME; touch $HOME/written; echo ${XDG_DATA_HOME-unset}; exit 3";
  int status = -1;
  const std::string printed = CommandOutput("env -u " + std::string(kTestHomeVariable) +
                                                " XDG_DATA_HOME=/elsewhere " KERF_WITH_HOME " sh -c '" + script + "'",
                                            &status);
  ASSERT_EQ(printed.substr(printed.size() - 6), "unset\n");
  const std::string home = printed.substr(0, printed.find('\n'));
  EXPECT_NE(home, Variable("HOME"));
  EXPECT_EQ(status, 3);
  EXPECT_FALSE(Exists(home));
}

TEST(PrivateHomeTest, TheLauncherInsideATestHomeKeepsIt) {
  EXPECT_EQ(RunTool(KERF_WITH_HOME " sh -c 'echo $HOME'"), Variable("HOME") + "\n");
}

}  // namespace
}  // namespace Vantor::Testing
