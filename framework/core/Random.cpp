#include "framework/core/Random.h"

namespace Vantor {

void SetRandomSeed(int seed) noexcept { g_rnd_state = static_cast<unsigned int>(seed); }

int Random() noexcept {
  g_rnd_state = RandomStep(g_rnd_state);
  return static_cast<int>(g_rnd_state);
}

}  // namespace Vantor
