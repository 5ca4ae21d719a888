#pragma once

#include "audio/sampler/VoiceBlock.h"

#include <cstdint>

namespace Kerf {

/// The newest voice of the ring: the slot before the write count; none
/// without slots. Before the first voice the slot names a free block, which
/// has no group. Allocates nothing.
inline const Sampler::VoiceManager::VoiceRef* NewestVoice(const Sampler::VoiceManager& voices) noexcept {
  const std::int64_t slots = voices.GetSlotCapacity();
  if (slots == 0) return nullptr;
  const std::int64_t newest = ((static_cast<std::int64_t>(voices.GetSerial()) - 1) % slots + slots) % slots;
  return &voices.GetSlot(static_cast<unsigned int>(newest));
}

}  // namespace Kerf
