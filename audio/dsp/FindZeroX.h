#pragma once

#include "audio/dsp/Sample.h"

#include "framework/core/Tuple.h"

namespace DSP {

/// The zero crossing nearest to position among data[0 .. count) (count at
/// least 1), looked for from position - before to position + after: the
/// index i of a sign change between data[i - 1] and data[i], 0.0 counting as
/// positive; on a tie the left one. position, clamped to the data, when the
/// window holds none. The transient detector, the slice edits and the REX
/// loader snap positions with it.
int FindZeroX(const float* data, unsigned int count, int position, int before, int after) noexcept;

/// The same on channel 0 of sample inside range (start frame, length), with
/// radius on both sides; a position within radius of either end of the range
/// gives that end.
int FindZeroX(const Sample& sample, Vantor::Tuple<int, int> range, int position, int radius) noexcept;

}  // namespace DSP
