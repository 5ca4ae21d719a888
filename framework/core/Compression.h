#pragma once

#include "framework/core/Array.h"

// Framed block compression over two interchangeable algorithms.
//
// Frame written by Compress and read by Decompress:
//
//   offset  size  field
//   0       4     uncompressed size n, unsigned 32-bit little-endian
//   4       c     raw block of the algorithm (LZO1X-1 or LZ4), nothing after it
//
// The frame names no algorithm: the reader must use the one that wrote it.

namespace Vantor::Data {

/// A block compressor. The two instances are kLZO (every stored document and
/// cache) and kLZ4 (the screen recorder's frames).
class CompressionAlgorithm {
 public:
  /// Worst-case size of the compressed block of size input bytes; 0 when the
  /// algorithm cannot take an input that large.
  virtual unsigned int GetMaxCompressedSize(unsigned int size) const noexcept = 0;
  /// Compresses input into output, which holds at least
  /// GetMaxCompressedSize(input size) bytes; returns the bytes written.
  virtual unsigned int Compress(ArrayViewOfType<const unsigned char> input, unsigned char* output) const noexcept = 0;
  /// Decodes a raw block into output, whose size is the expected uncompressed
  /// size. Never reads or writes out of bounds; false unless the block is
  /// intact and fills output exactly.
  virtual bool Decompress(ArrayViewOfType<const unsigned char> input, Array<unsigned char>& output) const noexcept = 0;

 protected:
  constexpr CompressionAlgorithm() = default;
  ~CompressionAlgorithm() = default;
};

/// LZO1X-1. Its compressor shares one work memory, so compressions through it
/// are serialised; decompressions run in parallel.
extern const CompressionAlgorithm& kLZO;
/// LZ4 block format, acceleration 1. Keeps no shared state.
extern const CompressionAlgorithm& kLZ4;

/// No frame claims more than this: a damaged or forged size must not make
/// Decompress take gigabytes.
inline constexpr unsigned int kMaxDecompressedSize = 1u << 30;
/// Neither LZO1X nor LZ4 can turn one block byte into more than 255 output
/// bytes, so a stored size beyond that ratio is a damaged frame.
inline constexpr unsigned int kMaxExpansion = 255;

/// The frame of input; empty when input is too large for the algorithm.
Array<unsigned char> Compress(const CompressionAlgorithm& algorithm, ArrayViewOfType<const unsigned char> input);

/// The bytes of a frame written with the same algorithm; empty when the frame
/// is shorter than its 4-byte size, holds no data, claims more than its block
/// or kMaxDecompressedSize can hold, or does not decode.
Array<unsigned char> Decompress(const CompressionAlgorithm& algorithm, ArrayViewOfType<const unsigned char> frame);

/// The same into output, whose buffer is reused: a caller decoding frame
/// after frame allocates only when a frame is larger than any before, and
/// nothing is copied. False, leaving output empty (its buffer kept), where
/// the form above gives an empty array.
bool Decompress(const CompressionAlgorithm& algorithm, ArrayViewOfType<const unsigned char> frame,
                Array<unsigned char>& output);

}  // namespace Vantor::Data
