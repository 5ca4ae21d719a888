#pragma once

namespace Vantor {

/// State of the framework's random generator; starts as the low 32 bits of
/// the start-up time. Not synchronised.
extern unsigned int g_rnd_state;

void SetRandomSeed(int seed) noexcept;

/// Linear congruential step: state = state * 0xC2A29A69 + 0xD3DC167E.
int Random() noexcept;

}  // namespace Vantor
