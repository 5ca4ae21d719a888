#pragma once

#include "framework/system/Vec.h"

namespace Sampler {

/// What one group renders into over one span (the frames between two
/// events): the tempo, the component's voice buffer, and its main output
/// and two sends, each pointer already at the span's first frame. Render
/// routines add into the channels, never overwrite them.
struct BufferInfo {
  enum Channel : unsigned int { kLeft, kRight, kAux1Left, kAux1Right, kAux2Left, kAux2Right, kChannels };

  /// Beats per second in every lane.
  Vantor::Vec::TypeV4 tempo;
  /// 64 four-lane vectors: the frames of a block with voice effects or an
  /// engine of its own are rendered there first.
  Vantor::Vec::TypeV4* voiceBuffer;
  float* channels[kChannels];
};

}  // namespace Sampler
