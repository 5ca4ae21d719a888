#pragma once

#include "audio/timestretch/FftAnalysis.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"

#include <array>
#include <cstdint>

namespace Chrona {

/// A cache file opens with these 16 bytes: the magic, frameEnd and the
/// checksums of the working planes.
using CacheHeader = std::array<std::uint32_t, 4>;

/// The file image of analysis's packed result: the header, the payload's
/// length and the LZO block of the payload (the reset rows, the gain rows,
/// then per record a flag byte and its last full reset). Empty when the
/// payload cannot be encoded or compressed.
Vantor::Array<unsigned char> MakeCacheImage(const FftAnalysis& analysis, const CacheHeader& header);

/// Writes the image under path and records its size. A failed save goes
/// unnoticed: nothing reads the file back, so the analysis is whole without it.
void WriteCacheFile(FftAnalysis& analysis, const CacheHeader& header, Vantor::WStringView path);

/// Set in a record's flag byte: it starts the next reset row.
inline constexpr std::uint8_t kNewResetRow = 1;
/// Set in a record's flag byte: it owns the next gain row.
inline constexpr std::uint8_t kOwnGains = 2;

/// A cache file read back, to check one.
struct CacheContents {
  struct Record {
    std::uint8_t flags;
    std::uint16_t lastFullReset;
  };
  CacheHeader header = {};
  std::uint32_t payloadSize = 0;
  Vantor::Array<std::uint16_t> resetRows;
  Vantor::Array<float> gainRows;
  Vantor::Array<Record> records;
};

/// Reads image into contents; false when it is no whole cache file: a wrong
/// magic, a damaged block, counts the payload cannot hold, flag bits other
/// than the two, or flags that name other row counts than the arrays hold.
bool ReadCacheImage(Vantor::ArrayViewOfType<const unsigned char> image, CacheContents& contents);

}  // namespace Chrona
