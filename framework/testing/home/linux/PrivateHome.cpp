#include "framework/testing/home/PrivateHome.h"

#include <ftw.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vantor::Testing {
namespace {

/// The folders a user's environment may place outside the home, and the application's overrides of
/// them: unset, each folder lies where its default puts it below the home, also for a test that moves
/// HOME to a folder of its own. A test that wants one sets it itself.
constexpr const char* kOverrides[] = {
    "XDG_CONFIG_HOME",         "XDG_DATA_HOME",         "XDG_CACHE_HOME",        "XDG_STATE_HOME",
    "XDG_DESKTOP_DIR",         "XDG_DOCUMENTS_DIR",     "KERF_FOLDER_CACHES",    "KERF_FOLDER_DESKTOP",
    "KERF_FOLDER_APPLICATION", "KERF_FOLDER_SHARED_DATA", "KERF_FOLDER_USER_DATA", "KERF_FOLDER_DOCUMENTS",
};

int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return remove(path) == 0 ? 0 : -1; }

}  // namespace

std::string MakePrivateHome() {
  const char* temporary = std::getenv("TMPDIR");
  std::string folder = std::string(temporary && temporary[0] == '/' ? temporary : "/tmp") + "/kerf-home-XXXXXX";
  if (!mkdtemp(folder.data())) {
    std::fprintf(stderr, "private home: making %s: %s\n", folder.c_str(), std::strerror(errno));
    return {};
  }
  setenv("HOME", folder.c_str(), 1);
  for (const char* variable : kOverrides) unsetenv(variable);
  setenv(kTestHomeVariable, folder.c_str(), 1);
  return folder;
}

bool RemovePrivateHome(const std::string& folder) {
  if (nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0) return true;
  std::fprintf(stderr, "private home: removing %s: %s\n", folder.c_str(), std::strerror(errno));
  return false;
}

}  // namespace Vantor::Testing
