#pragma once

#include "audio/network/Network.h"
#include "audio/network/Stream.h"
#include "framework/core/Array.h"

namespace Nodal {

/// One block of audio of kChannels channels in one buffer, channel after
/// channel. Sized by the network variable BufferSize; until then it has 0
/// frames and no channel pointers. The buffer only grows.
template <unsigned int kChannels>
class AudioStream : public Core::Stream {
 public:
  /// Only BufferSize has an effect: the buffer takes kChannels × frames
  /// floats, all zero (reallocated to exactly that when too small).
  void OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) override {
    if (key != Core::kBufferSize) return;
    mFrames = static_cast<unsigned int>(value.GetInt());
    mSamples.SetSize(kChannels * mFrames);
    mSamples.Wipe();
    for (unsigned int channel = 0; channel < kChannels; ++channel) mChannels[channel] = mSamples.GetData() + channel * mFrames;
  }

  unsigned int GetFrames() const noexcept { return mFrames; }
  /// The first sample of a channel; null before the block size is set.
  float* GetChannel(unsigned int channel) const noexcept { return mChannels[channel]; }
  const Vantor::Array<float>& GetSamples() const noexcept { return mSamples; }

 private:
  unsigned int mFrames = 0;
  Vantor::Array<float> mSamples;
  float* mChannels[kChannels] = {};
};

}  // namespace Nodal
