#include "framework/core/Encoder.h"

namespace Vantor::Data {

namespace {

/// The largest count a 16-bit count field can state.
constexpr std::uint64_t kMaxShortCount = 0xFFFF;
constexpr std::uint64_t kMaxCount = 0xFFFFFFFF;
/// What a value that is no code point is written as.
constexpr unsigned int kReplacement = 0xFFFD;

bool NeedsPair(unsigned int codePoint) noexcept { return codePoint >= 0x10000 && codePoint <= 0x10FFFF; }

void EncodeShortCount(Encoder& encoder, std::uint64_t count) { Encode(encoder, static_cast<unsigned short>(count)); }

void EncodeUnit(unsigned char*& at, unsigned int unit) noexcept {
  *at++ = static_cast<unsigned char>(unit);
  *at++ = static_cast<unsigned char>(unit >> 8);
}

}  // namespace

void Encoder::Write(const void* bytes, std::size_t size) {
  if (mFailed || size == 0) return;
  if (size > Vantor::Detail::ArrayCore::kMaxSize) return Fail();
  mTarget->Append(
      ArrayViewOfType<const unsigned char>(static_cast<const unsigned char*>(bytes), static_cast<unsigned int>(size)));
}

namespace Detail {

void EncodeCount(Encoder& encoder, std::uint64_t count) {
  if (count > kMaxCount) return encoder.Fail();
  Encode(encoder, static_cast<unsigned int>(count));
}

void EncodeText(Encoder& encoder, CStringView text) {
  if (text.GetSize() > kMaxShortCount) return encoder.Fail();
  EncodeShortCount(encoder, text.GetSize());
  encoder.Write(text.GetData(), text.GetSize());
}

void EncodeText(Encoder& encoder, WStringView text) {
  const std::uint64_t units = CountUnits(text);
  if (units > kMaxShortCount) return encoder.Fail();
  EncodeShortCount(encoder, units);
  EncodeUnits(encoder, text);
}

void EncodeLegacyText(Encoder& encoder, CStringView text) {
  EncodeCount(encoder, text.GetSize());
  encoder.Write(text.GetData(), text.GetSize());
  Encode(encoder, static_cast<unsigned char>(0));
}

void EncodeLegacyText(Encoder& encoder, WStringView text) {
  EncodeCount(encoder, CountUnits(text));
  EncodeUnits(encoder, text);
  Encode(encoder, static_cast<unsigned short>(0));
}

std::uint64_t CountUnits(WStringView text) noexcept {
  std::uint64_t units = 0;
  for (wchar_t c : text) units += NeedsPair(static_cast<unsigned int>(c)) ? 2 : 1;
  return units;
}

void EncodeUnits(Encoder& encoder, WStringView text) {
  // Staged through a small buffer so a long string is appended in a few block copies.
  unsigned char chunk[512];
  unsigned char* at = chunk;
  for (wchar_t c : text) {
    unsigned int codePoint = static_cast<unsigned int>(c);
    if (codePoint > 0x10FFFF) codePoint = kReplacement;
    if (NeedsPair(codePoint)) {
      codePoint -= 0x10000;
      EncodeUnit(at, 0xD800 | (codePoint >> 10));
      EncodeUnit(at, 0xDC00 | (codePoint & 0x3FF));
    } else {
      EncodeUnit(at, codePoint);
    }
    if (at > chunk + sizeof(chunk) - 4) {
      encoder.Write(chunk, static_cast<std::size_t>(at - chunk));
      at = chunk;
    }
  }
  encoder.Write(chunk, static_cast<std::size_t>(at - chunk));
}

}  // namespace Detail

}  // namespace Vantor::Data
