#pragma once

#include <cstdint>

namespace Sampler {

/// The start values of one voice, as a map hands them to CreateVoice with
/// the sample reference to play: the lane keeps the tag and the three
/// source values, the group's note-trigger routine reads the rest.
struct Trigger {
  /// Kept with the lane; no caller gives it a meaning.
  std::uint64_t tag = 0;
  /// Semitones added to the group's pitch (ChangePitchRt may replace it).
  float pitch = 0.0f;
  /// Linear; maps give 1.
  float gain = 1.0f;
  /// -1 (left) to 1 (right).
  float pan = 0.0f;
  /// The values of the sources "Velocity" (0 to 1), "Note" and "Unison".
  float velocity = 1.0f;
  float note = 0.0f;
  float unison = 0.0f;
};

}  // namespace Sampler
