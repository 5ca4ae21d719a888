#pragma once

#include "framework/core/Array.h"

namespace Nodal {

/// The voice pool of an instrument: blocks of four voices (lanes) made once,
/// in one piece, when the instrument is built, so that voice creation on the
/// audio thread never allocates. Block must be default-constructible and
/// take its position in the pool through SetIndex.
template <class Block>
class VoiceManager {
 public:
  /// Four voices per block.
  static constexpr unsigned int kLanes = 4;

  /// A pool of blocks numbered from 0.
  explicit VoiceManager(unsigned int blocks) : mPool(blocks) {
    for (unsigned int i = 0; i < blocks; ++i) mPool[i].SetIndex(i);
  }

  VoiceManager(const VoiceManager&) = delete;
  VoiceManager& operator=(const VoiceManager&) = delete;

  unsigned int GetNumBlock() const noexcept { return mPool.GetSize(); }
  /// The voices the pool holds.
  unsigned int GetSlotCapacity() const noexcept { return kLanes * mPool.GetSize(); }
  Block& operator[](unsigned int index) noexcept { return mPool[index]; }
  const Block& operator[](unsigned int index) const noexcept { return mPool[index]; }
  Block* begin() noexcept { return mPool.begin(); }
  Block* end() noexcept { return mPool.end(); }

 private:
  Vantor::Array<Block> mPool;
};

}  // namespace Nodal
