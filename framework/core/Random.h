#pragma once

namespace Vantor {

/// State of the framework's random generator; starts as the low 32 bits of
/// the start-up time. Not synchronised.
extern unsigned int g_rnd_state;

void SetRandomSeed(int seed) noexcept;

/// The generator's step, for generators that keep a state of their own.
constexpr unsigned int RandomStep(unsigned int state) noexcept { return state * 0xC2A29A69u + 0xD3DC167Eu; }

/// Linear congruential step (RandomStep) of the framework's state.
int Random() noexcept;

}  // namespace Vantor
