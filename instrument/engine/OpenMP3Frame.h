#pragma once

#include <cstdint>

namespace OpenMP3 {

/// One whole MPEG audio Layer III frame inside a caller's buffer, as an
/// Iterator found it: its header's fields and its bytes. Valid only while
/// the buffer is.
///
/// The header (four bytes, most significant bit first):
///
/// | bits  | field                                                       |
/// |-------|-------------------------------------------------------------|
/// | 31-21 | sync, all ones                                              |
/// | 20-19 | version: 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1         |
/// | 18-17 | layer: 1 Layer III (the only one taken)                     |
/// | 16    | no CRC                                                      |
/// | 15-12 | bit-rate index (0 free format and 15 refused)               |
/// | 11-10 | sample-rate index (3 reserved)                              |
/// | 9     | padding slot                                                |
/// | 8     | private                                                     |
/// | 7-6   | mode: 0 stereo, 1 joint stereo, 2 dual channel, 3 single    |
/// | 5-0   | mode extension, copyright, original, emphasis               |
class Frame {
 public:
  static constexpr unsigned int kSingleChannel = 3;
  /// The most samples per channel a frame holds (MPEG-1).
  static constexpr unsigned int kMaxSamples = 1152;

  Frame() = default;

  /// The frame whose header starts bytes, when the four bytes are a Layer III
  /// header this kit decodes; its size follows from the header.
  static bool Parse(const unsigned char* bytes, Frame& frame) noexcept;

  unsigned int GetSampleRate() const noexcept { return mRate; }
  unsigned int GetMode() const noexcept { return (mHeader >> 6) & 3u; }
  /// Bits per second.
  unsigned int GetBitRate() const noexcept { return mBitRate; }
  /// Samples per channel: 1152 for MPEG-1, 576 for MPEG-2 and 2.5.
  unsigned int GetSamples() const noexcept { return mSamples; }
  const unsigned char* GetData() const noexcept { return mData; }
  /// Bytes of the whole frame, header included.
  unsigned int GetSize() const noexcept { return mSize; }

 private:
  const unsigned char* mData = nullptr;
  std::uint32_t mHeader = 0;
  unsigned int mRate = 0;
  unsigned int mBitRate = 0;
  unsigned int mSamples = 0;
  unsigned int mSize = 0;
};

}  // namespace OpenMP3
