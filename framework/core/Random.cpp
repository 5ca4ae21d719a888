#include "framework/core/Random.h"

namespace Vantor {

void SetRandomSeed(int seed) noexcept { g_rnd_state = static_cast<unsigned int>(seed); }

int Random() noexcept {
  g_rnd_state = g_rnd_state * 0xC2A29A69u + 0xD3DC167Eu;
  return static_cast<int>(g_rnd_state);
}

}  // namespace Vantor
