#pragma once

namespace DSP {

/// The four-lane sample player of the sampler's voices.
struct SamplePlayerV4 {
  /// Sixteen zero floats: a free voice lane points both its planes four
  /// floats into it, so any read of the lane from frame -4 to 11 is silence.
  alignas(16) static const float st_null[16];
};

}  // namespace DSP
