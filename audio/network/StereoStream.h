#pragma once

#include "audio/network/AudioStream.h"

#include <cstdint>

namespace Nodal {

extern template class AudioStream<2>;

/// One block of two-channel audio: channel 0 (left) at the start of the
/// buffer, channel 1 (right) frames floats further on.
class StereoStream : public AudioStream<2> {
  VANTOR_OBJECT_CLASS(StereoStream, Core::Stream, "Nodal::StereoStream")
 public:

  /// Frames by which the audio lags the block: the processing delay of the
  /// modules it passed, which readers compensate. Set by the writer while it
  /// connects (main thread).
  std::uint32_t GetDelay() const noexcept { return mDelay; }
  void SetDelay(std::uint32_t frames) noexcept { mDelay = frames; }

 private:
  std::uint32_t mDelay = 0;
};

}  // namespace Nodal
