#pragma once

#include "audio/dsp/Sample.h"

#include <array>

// The sample decoders: interleaved frames of one encoding and byte order,
// frame by frame and channel by channel, into the sample's float planes.
// One template over (encoding, byte order, channel layout) makes them all;
// kLoadFns holds every combination at
//
//   index = big-endian x kLoadFnsHalf + encoding x kMaxChannels + (channels - 1)
//
//   encoding     word  to float (f(x): the float nearest x)          used by
//   ----------   ----  ------------------------------------------   --------------
//   kUnsigned8   1     (b - 128) x f(1/127), in float              WAV 8-bit
//   kSigned8     1     b x f(1/127), in float                       AIFF 8-bit
//   kInteger16   2     v x f(1/32767), in float                     WAV, AIFF
//   kInteger24   3     the bytes in the top 24 bits of an int32,    WAV, AIFF
//                      x 1/2147483647 in double, rounded to float
//                      (computed as the int32 x 2^-31 in float,
//                      which is that float for every word)
//   kInteger32   4     f(v) x 2^-31                                 WAV, AIFF
//   kFloat32     4     the bits as they are                         WAV, AIFC "fl32"
//   kFloat64     8     rounded to float                             WAV
//
// One and two channels get loops of their own; three to eight share the
// general one, which computes the same.

namespace DSP::Detail {

enum Encoding : unsigned int {
  kUnsigned8,
  kSigned8,
  kInteger16,
  kInteger24,
  kInteger32,
  kFloat32,
  kFloat64,
  kEncodingCount
};

/// Bytes per sample word of each encoding.
inline constexpr unsigned int kWordSize[kEncodingCount] = {1, 1, 2, 3, 4, 4, 8};

/// Writes frame i of channel c to planes[c][i]; data holds frames x channels words.
using LoadFn = void (*)(const unsigned char* data, float* const* planes, unsigned int frames,
                        unsigned int channels) noexcept;

inline constexpr unsigned int kLoadFnsHalf = kEncodingCount * Sample::kMaxChannels;

/// Little-endian decoders, then big-endian ones.
extern const std::array<LoadFn, 2 * kLoadFnsHalf> kLoadFns;
/// The big-endian half of kLoadFns.
extern const LoadFn* const kLoadBigEndianFns;

/// The decoder of 1 to kMaxChannels channels.
inline LoadFn GetLoadFn(Encoding encoding, bool bigEndian, unsigned int channels) noexcept {
  return kLoadFns[(bigEndian ? kLoadFnsHalf : 0) + encoding * Sample::kMaxChannels + channels - 1];
}

}  // namespace DSP::Detail
