#pragma once

#include <signal.h>
#include <spawn.h>

namespace Vantor::System::Linux {

/// Spawn attributes under which a program starts with no signal blocked. A
/// running App blocks its quit signals in the test's thread; a program that
/// inherited that block could not be stopped with SIGTERM.
class UnblockedSpawn {
 public:
  UnblockedSpawn() noexcept {
    posix_spawnattr_init(&mAttributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&mAttributes, &none);
    posix_spawnattr_setflags(&mAttributes, POSIX_SPAWN_SETSIGMASK);
  }
  ~UnblockedSpawn() { posix_spawnattr_destroy(&mAttributes); }
  UnblockedSpawn(const UnblockedSpawn&) = delete;
  UnblockedSpawn& operator=(const UnblockedSpawn&) = delete;

  const posix_spawnattr_t* Get() const noexcept { return &mAttributes; }

 private:
  posix_spawnattr_t mAttributes;
};

}  // namespace Vantor::System::Linux
