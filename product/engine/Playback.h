#pragma once

#include "product/engine/RenderCache.h"

#include <atomic>

namespace Sampler {
class Group;
}

namespace Kerf {

/// What the engine's key maps share with the engine beyond the slices: the
/// renderings they made, and the group a map started last, which the audio
/// thread writes and the editor reads without a lock.
struct Playback {
  RenderCache renderings;
  std::atomic<Sampler::Group*> lastPlayed{nullptr};
};

}  // namespace Kerf
