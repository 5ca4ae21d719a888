#include "framework/script/String.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/ObjectOf.h"

#include <cstdint>

namespace Vantor::VM {

void String::SetText(WStringView text) {
  mText = text;
  mKey = Key32(text);
}

void String::SetText(WStringView text, Key32 key) {
  mText = text;
  mKey = key;
}

void EncodeString(Data::Encoder& encoder, WStringView text) {
  if (text.GetSize() > String::kMaxEncodedLength) {
    encoder.Fail();
    return;
  }
  Array<unsigned char> bytes(2 + 2 * text.GetSize());
  bytes[0] = static_cast<unsigned char>(text.GetSize());
  bytes[1] = static_cast<unsigned char>(text.GetSize() >> 8);
  for (unsigned int i = 0; i < text.GetSize(); ++i) {
    const auto unit = static_cast<std::uint32_t>(text[i]);
    bytes[2 + 2 * i] = static_cast<unsigned char>(unit);
    bytes[3 + 2 * i] = static_cast<unsigned char>(unit >> 8);
  }
  encoder.Write(bytes.GetData(), bytes.GetSize());
}

Reference<String> DecodeString(Data::Decoder& decoder) {
  const std::size_t left = decoder.GetRemaining();
  if (left < 2) return Reference<String>();
  const unsigned char* at = decoder.GetCursor();
  const unsigned int count = at[0] | (at[1] << 8);
  if (left < 2 + 2 * static_cast<std::size_t>(count)) return Reference<String>();
  const unsigned char* units = decoder.Take(2 + 2 * static_cast<std::size_t>(count)) + 2;
  WString text(count);
  for (unsigned int i = 0; i < count; ++i) text[i] = static_cast<wchar_t>(units[2 * i] | (units[2 * i + 1] << 8));
  return Reference<String>(new (Heap{}) String(text.GetView()));
}

const WString* CastString(const Object& object) noexcept {
  return object.IsA<String>() ? &static_cast<const String&>(object).GetText() : nullptr;
}

const unsigned char* CastBool(const Object& object) noexcept {
  using Box = ObjectOf<unsigned char>;
  return object.IsA<Box>() ? &static_cast<const Box&>(object).GetValue() : nullptr;
}

}  // namespace Vantor::VM
