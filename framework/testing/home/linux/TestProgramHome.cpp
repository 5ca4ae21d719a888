// Every test program (kerf_unit_tests) starts in a home of its own, made before any other static
// object is built, so that no folder the program finds is the user's, and removed as the program ends.

#include "framework/testing/home/PrivateHome.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Plain data, as a std::string here would be built, and so emptied, after the constructor below.
char gHome[PATH_MAX];
pid_t gMaker = 0;

void RemoveAtExit() {
  // A forked child that ends with exit() runs this too; the folder is its parent's.
  if (getpid() == gMaker) Vantor::Testing::RemovePrivateHome(gHome);
}

// Priority 101, the first a program may take: before the C++ static objects of default priority.
__attribute__((constructor(101))) void MakeTestProgramHome() {
  if (std::getenv(Vantor::Testing::kTestHomeVariable)) return;
  const std::string home = Vantor::Testing::MakePrivateHome();
  if (home.empty() || home.size() >= sizeof gHome) std::_Exit(1);
  std::memcpy(gHome, home.c_str(), home.size() + 1);
  gMaker = getpid();
  std::atexit(RemoveAtExit);
}

}  // namespace

// Asked for by every test program (kerf_unit_registrations), which links this file and its constructor.
extern "C" {
extern const bool kerf_private_home;
const bool kerf_private_home = true;
}
