#include "instrument/engine/OpenMP3Frame.h"

namespace OpenMP3 {

namespace {

constexpr unsigned int kMpeg1 = 3;
constexpr unsigned int kReservedVersion = 1;
constexpr unsigned int kLayerThree = 1;
constexpr unsigned int kFreeFormat = 0;
constexpr unsigned int kBadBitRate = 15;
constexpr unsigned int kReservedRate = 3;

/// Layer III bit rates in kbit/s by index: MPEG-1, then MPEG-2 and 2.5.
constexpr unsigned int kBitRates[2][15] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
                                           {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
/// Sample rates of MPEG-1 by index; MPEG-2 halves them, MPEG-2.5 quarters them.
constexpr unsigned int kRates[3] = {44100, 48000, 32000};

}  // namespace

bool Frame::Parse(const unsigned char* bytes, Frame& frame) noexcept {
  const std::uint32_t header =
      (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
  if ((header >> 21) != 0x7FFu) return false;
  const unsigned int version = (header >> 19) & 3u;
  const unsigned int layer = (header >> 17) & 3u;
  const unsigned int bitRateIndex = (header >> 12) & 15u;
  const unsigned int rateIndex = (header >> 10) & 3u;
  if (version == kReservedVersion || layer != kLayerThree || bitRateIndex == kFreeFormat ||
      bitRateIndex == kBadBitRate || rateIndex == kReservedRate)
    return false;
  const bool mpeg1 = version == kMpeg1;
  const unsigned int rateShift = mpeg1 ? 0 : version == 2 ? 1 : 2;
  frame.mData = bytes;
  frame.mHeader = header;
  frame.mRate = kRates[rateIndex] >> rateShift;
  frame.mBitRate = kBitRates[mpeg1 ? 0 : 1][bitRateIndex] * 1000;
  frame.mSamples = mpeg1 ? kMaxSamples : kMaxSamples / 2;
  // Bytes = samples / 8 x bit rate / rate, plus the padding slot (one byte in Layer III).
  const unsigned int padding = (header >> 9) & 1u;
  frame.mSize = frame.mSamples / 8 * frame.mBitRate / frame.mRate + padding;
  return true;
}

}  // namespace OpenMP3
