/*
 * Finds an MP3 file's first frame, walks to the encoder's extension inside it and unpacks the two
 * gap lengths. Each step advances an offset that depends on the header or flags before it, and
 * each read is preceded by a check that its bytes exist.
 */
#include "instrument/engine/GaplessInfo.h"

#include "instrument/engine/OpenMP3Frame.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Plexa::Engine::Detail {

namespace {

constexpr std::size_t kId3Header = 10;
constexpr std::size_t kId3Footer = 10;
constexpr unsigned char kId3FooterFlag = 0x10;
constexpr std::size_t kFrameHeader = 4;
constexpr std::size_t kCrc = 2;
constexpr std::size_t kMonoSideInfo = 17;
constexpr std::size_t kStereoSideInfo = 32;
constexpr std::size_t kTag = 4;
constexpr std::size_t kFlags = 4;
/// The optional fields the flags announce, in flag order: frame count, byte
/// count, seek table, quality.
constexpr std::size_t kFieldSizes[] = {4, 4, 100, 4};
constexpr std::size_t kEncoderName = 4;
// Counted from the first byte of the encoder name.
constexpr std::size_t kGapOffset = 21;
constexpr std::size_t kGapBytes = 3;

std::uint32_t BigEndian32(const unsigned char* bytes) noexcept {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

/// Where the first frame starts: behind an ID3v2 tag, or at 0.
std::size_t FirstFrame(Vantor::ArrayViewOfType<const unsigned char> file) noexcept {
  const unsigned char* bytes = file.GetData();
  if (file.GetSize() < kId3Header || std::memcmp(bytes, "ID3", 3) != 0) return 0;
  std::size_t size = 0;
  // Seven bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257, so the frame starts at 267, or at 277
  // with a footer.
  for (std::size_t i = 6; i < kId3Header; ++i) size = size << 7 | (bytes[i] & 0x7Fu);
  return kId3Header + size + ((bytes[5] & kId3FooterFlag) ? kId3Footer : 0);
}

/// Encoders that write LAME's layout.
constexpr const char* kEncoderNames[] = {"LAME", "Lavc", "Lavf"};

// Compares four bytes only, so the version behind the name does not matter; the caller ensures
// they are there.
bool IsEncoderName(const unsigned char* name) noexcept {
  for (const char* known : kEncoderNames)
    if (std::memcmp(name, known, kEncoderName) == 0) return true;
  return false;
}

}  // namespace

bool ReadGaplessInfo(Vantor::ArrayViewOfType<const unsigned char> file, GaplessInfo& info) noexcept {
  const std::size_t start = FirstFrame(file);
  // The first test keeps the unsigned subtraction from wrapping when a tag claims more than the
  // file holds.
  if (start > file.GetSize() || file.GetSize() - start < kFrameHeader) return false;
  const unsigned char* frame = file.GetData() + start;
  OpenMP3::Frame header;
  // Only MPEG-1 frames are decoded, so only theirs can describe the audio.
  if (!OpenMP3::Frame::Parse(frame, header) || header.GetSamples() != OpenMP3::Frame::kMaxSamples) return false;
  const std::size_t size = header.GetSize();
  // Once the whole frame is known to lie in the file, the later checks need only compare against
  // size.
  if (size > file.GetSize() - start) return false;
  const bool protectedByCrc = (frame[1] & 1u) == 0;
  // Without a CRC the tag is at 36 for stereo and 21 for mono; a CRC adds 2.
  std::size_t at = kFrameHeader + (protectedByCrc ? kCrc : 0) +
                   (header.GetMode() == OpenMP3::Frame::kSingleChannel ? kMonoSideInfo : kStereoSideInfo);
  if (at + kTag + kFlags > size) return false;
  if (std::memcmp(frame + at, "Xing", kTag) != 0 && std::memcmp(frame + at, "Info", kTag) != 0) return false;
  const std::uint32_t flags = BigEndian32(frame + at + kTag);
  at += kTag + kFlags;
  // With all four flags set this skips 112 bytes; higher flag bits are ignored.
  for (unsigned int field = 0; field < 4; ++field)
    if (flags & (1u << field)) at += kFieldSizes[field];
  // The bounds test must come first, as it also covers the name that IsEncoderName reads.
  if (at + kGapOffset + kGapBytes > size || !IsEncoderName(frame + at)) return false;
  const unsigned char* gap = frame + at + kGapOffset;
  // Bytes 24 04 8C (hex) give delay 0x240 = 576 and padding 0x48C = 1164.
  info.delay = static_cast<unsigned int>(gap[0]) << 4 | gap[1] >> 4;
  info.padding = static_cast<unsigned int>(gap[1] & 0x0Fu) << 8 | gap[2];
  return true;
}

}  // namespace Plexa::Engine::Detail
