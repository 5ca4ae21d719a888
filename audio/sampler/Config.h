#pragma once

#include "framework/core/ArrayView.h"

#include <cstdint>

namespace Nodal {
namespace Core {
class Access;
}
namespace Param {
class Allocation;
class Component;
}  // namespace Param
}  // namespace Nodal

namespace Sampler {

/// What a product's kind of sampler engine holds: the size of its voice pool
/// and which modulation sources, envelopes and LFOs its groups have. The
/// class's configuration function fills it once, from all zeros.
struct Config {
  /// What a group hands customParameters while it lays out its parameters.
  struct CustomContext {
    Nodal::Core::Access& access;
    Nodal::Param::Component& parameters;
    Nodal::Param::Allocation& allocation;
  };
  /// Adds the product's own parameters to a group's Main page, right after
  /// its first six, under the page bit it is given (1).
  using CustomParameters = void (*)(CustomContext& context, unsigned int pageBit);

  CustomParameters customParameters = nullptr;
  /// The display name of one group ("Slice"), for default group labels.
  Vantor::WStringView groupName;
  /// Voices in the pool, at least 1: ceil(maxVoices / 4) blocks of four.
  std::uint16_t maxVoices = 0;
  /// The polyphony a reset component takes.
  std::uint16_t defaultPolyphony = 0;
  /// A group without stored envelope switches has every envelope and
  /// sustain on; else only the amplitude sustain.
  std::uint8_t envelopesOnByDefault = 0;
  std::uint8_t hasXyPad = 0;
  /// How many of the per-note sources "Note" and "Unison" exist (0 to 2).
  std::uint8_t noteSourceCount = 0;
  /// How many of "Random 1" and "Random 2" exist (0 to 2).
  std::uint8_t randomSourceCount = 0;
  /// Modulation envelopes per group, at most 3.
  std::uint8_t modEnvCount = 0;
  /// LFOs per group, at most 3.
  std::uint8_t lfoCount = 0;
  std::uint8_t tableSourceCount = 0;

  /// The voice blocks of the pool.
  unsigned int GetNumVoiceBlocks() const noexcept { return (maxVoices + 3u) / 4u; }
};

/// Fills the config of a class, once, when the class is constructed.
using ConfigFn = void (*)(Config& config);

}  // namespace Sampler
