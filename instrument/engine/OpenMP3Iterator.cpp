/*
 * Scans a buffer from front to back, at each position first stepping over a tag, then trying a
 * frame header, and moving one byte on when neither fits. The position never passes the end, so
 * the unsigned remainders can't wrap.
 */
#include "instrument/engine/OpenMP3Iterator.h"

#include <cstdint>

namespace OpenMP3 {

namespace {

constexpr unsigned int kHeaderSize = 4;
/// ID3v2: "ID3", version (2), flags (1), size as four 7-bit bytes, then a
/// 10-byte footer when flag bit 4 is set.
constexpr unsigned int kTagHeaderSize = 10;
constexpr unsigned char kTagFooterFlag = 0x10;

}  // namespace

Iterator::Iterator(const Library&, const unsigned char* bytes, unsigned int size) noexcept
    : mBytes(bytes), mSize(size) {}

bool Iterator::SkipTag() noexcept {
  if (mSize - mPosition < 3) return true;
  const unsigned char* at = mBytes + mPosition;
  if (at[0] != 'I' || at[1] != 'D' || at[2] != '3') return true;
  if (mSize - mPosition < kTagHeaderSize) return false;
  std::uint64_t size = kTagHeaderSize + ((at[5] & kTagFooterFlag) ? kTagHeaderSize : 0);
  // Size bytes 0, 0, 2, 1 give 2 x 128 + 1 = 257, so a tag without a footer spans 267 bytes.
  for (unsigned int i = 6; i < kTagHeaderSize; ++i) size += std::uint64_t{at[i] & 0x7Fu} << (7 * (9 - i));
  if (size > mSize - mPosition) return false;
  mPosition += static_cast<unsigned int>(size);
  return true;
}

bool Iterator::GetNext(Frame& frame) noexcept {
  while (SkipTag() && mSize - mPosition >= kHeaderSize) {
    if (!Frame::Parse(mBytes + mPosition, frame)) {
      ++mPosition;
      continue;
    }
    // The position stays at the header, so GetRemainder still counts the partial frame.
    if (frame.GetSize() > mSize - mPosition) return false;
    mPosition += frame.GetSize();
    return true;
  }
  return false;
}

}  // namespace OpenMP3
