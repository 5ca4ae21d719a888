#pragma once

#include "audio/network/AudioStream.h"

namespace Nodal {

extern template class AudioStream<2>;

/// One block of two-channel audio: channel 0 (left) at the start of the
/// buffer, channel 1 (right) frames floats further on.
class StereoStream : public AudioStream<2> {
  VANTOR_OBJECT_CLASS(StereoStream, Core::Stream, "Nodal::StereoStream")
 public:
};

}  // namespace Nodal
