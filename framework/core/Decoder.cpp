#include "framework/core/Decoder.h"

#include <cstring>

namespace Vantor::Data {

namespace {

unsigned int ReadUnit(const unsigned char* bytes) noexcept {
  return static_cast<unsigned int>(bytes[0]) | static_cast<unsigned int>(bytes[1]) << 8;
}

bool IsHighSurrogate(unsigned int unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(unsigned int unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

unsigned int DecodeShortCount(Decoder& decoder) {
  unsigned short count = 0;
  Decode(decoder, count);
  return count;
}

}  // namespace

bool Decoder::Read(void* out, std::size_t size) noexcept {
  if (size == 0) return !mFailed;
  const unsigned char* bytes = Take(size);
  if (!bytes) {
    std::memset(out, 0, size);
    return false;
  }
  std::memcpy(out, bytes, size);
  return true;
}

const unsigned char* Decoder::Take(std::size_t size) noexcept {
  if (size > GetRemaining()) {
    Fail();
    return nullptr;
  }
  const unsigned char* bytes = mCursor;
  mCursor += size;
  return bytes;
}

namespace Detail {

unsigned int DecodeCount(Decoder& decoder, std::size_t elementSize, unsigned int limit) {
  unsigned int count = 0;
  Decode(decoder, count);
  if (count <= limit && count <= decoder.GetRemaining() / elementSize) return count;
  decoder.Fail();
  return 0;
}

void DecodeText(Decoder& decoder, CString& text) {
  const unsigned int length = DecodeShortCount(decoder);
  text.Clear();
  const unsigned char* bytes = decoder.Take(length);
  if (decoder.IsFailed()) return;
  text.SetSize(length);
  if (length) std::memcpy(text.GetData(), bytes, length);
}

void DecodeText(Decoder& decoder, WString& text) {
  const unsigned int count = DecodeShortCount(decoder);
  const unsigned char* bytes = decoder.Take(std::size_t{2} * count);
  DecodeUnits(bytes, decoder.IsFailed() ? 0 : count, text);
}

void DecodeLegacyText(Decoder& decoder, CString& text) {
  const unsigned int length = DecodeCount(decoder, 1);
  text.Clear();
  // The old writer's terminator follows the bytes.
  const unsigned char* bytes = decoder.Take(std::size_t{length} + 1);
  if (decoder.IsFailed()) return;
  text.SetSize(length);
  if (length) std::memcpy(text.GetData(), bytes, length);
}

void DecodeLegacyText(Decoder& decoder, WString& text) {
  const unsigned int count = DecodeCount(decoder, 2);
  const unsigned char* bytes = decoder.Take(std::size_t{2} * count + 2);
  DecodeUnits(bytes, decoder.IsFailed() ? 0 : count, text);
}

void DecodeUnits(const unsigned char* bytes, unsigned int count, WString& text) {
  text.Clear();
  text.SetSize(count);
  unsigned int length = 0;
  for (unsigned int i = 0; i < count; ++i) {
    unsigned int unit = ReadUnit(bytes + 2 * i);
    if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(ReadUnit(bytes + 2 * (i + 1)))) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (ReadUnit(bytes + 2 * (i + 1)) - 0xDC00);
      ++i;
    }
    text[length++] = static_cast<wchar_t>(unit);
  }
  text.Shrink(count - length);
}

bool Packer<WString>::Pack(WStringView text, Array<unsigned char>& bytes) {
  bytes.Clear();
  Encoder encoder(bytes);
  EncodeUnits(encoder, text);
  if (encoder.IsFailed()) bytes.Clear();
  return !encoder.IsFailed();
}

bool Packer<WString>::Unpack(ArrayViewOfType<const unsigned char> bytes, WString& text) {
  DecodeUnits(bytes.GetData(), bytes.GetSize() / 2, text);
  return bytes.GetSize() % 2 == 0;
}

}  // namespace Detail

}  // namespace Vantor::Data
