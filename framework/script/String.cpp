/*
 * Keeps a script text in step with its 32-bit key, joins texts, and turns text into bytes and
 * back. A flag records whether the key is the hash of the text. While it is, appending hashes just
 * the new characters; otherwise the old text is hashed first. Join relies on this for both of its
 * paths.
 */
#include "framework/script/String.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/ObjectOf.h"
#include "framework/script/RequestLimit.h"

#include <cstdint>

namespace Vantor::VM {

void String::SetText(WStringView text) {
  mText = text;
  mKey = Key32(text);
  mKeyOfText = true;
}

void String::SetText(WStringView text, Key32 key) {
  mText = text;
  mKey = key;
  // A given key is no hash state to continue from, so the next Append hashes the whole text and
  // drops it.
  mKeyOfText = false;
}

Key32 String::GetKeyFollowedBy(WStringView more) const noexcept {
  const unsigned int start = mKeyOfText ? mKey.GetValue() : Key32(mText.GetView()).GetValue();
  return Key32(Vantor::Detail::KeyHash::Of(more.GetData(), more.GetSize(), start));
}

void String::Append(WStringView text) {
  // Must run before the text grows: after a given key it hashes mText, and "ab" plus "c" would
  // otherwise hash as "abcc".
  mKey = GetKeyFollowedBy(text);
  mKeyOfText = true;
  mText.Append(text);
}

Reference<String> String::Join(ArrayViewOfType<Object* const> parts, bool building) {
  // Summed wide and checked first: the script asks for this much text.
  std::uint64_t length = 0;
  for (Object* part : parts) length += static_cast<String*>(part)->mText.GetSize();
  if (parts.Empty()) return Reference<String>(new (Heap{}) String(WString()));
  auto& first = static_cast<String&>(*parts[0]);
  const ArrayViewOfType<Object* const> rest(parts.GetData() + 1, parts.GetSize() - 1);
  // Only a String of this very class: a derived one may keep more than its text.
  const bool inPlace = building && first.GetRetainCount() == 1 && &first.GetClass() == &kObjectType;
  // Appended in place, the first part is not copied again (but as the text
  // grows, which doubles its room).
  const std::uint64_t copied = inPlace ? length - first.mText.GetSize() : length;
  VM::Detail::CheckRequest(length, sizeof(wchar_t), copied * sizeof(wchar_t));
  if (inPlace) {
    for (Object* part : rest) first.Append(static_cast<String*>(part)->GetText().GetView());
    return Reference<String>(first);
  }
  Reference<String> made(new (Heap{}) String());
  made->mText.Reserve(static_cast<unsigned int>(length));
  made->mText.Append(first.mText.GetView());
  // An empty continuation yields the hash of the first text even if that part carries a given key,
  // so the Appends below can extend it.
  made->mKey = first.GetKeyFollowedBy(WStringView());
  for (Object* part : rest) made->Append(static_cast<String*>(part)->mText.GetView());
  return made;
}

void EncodeString(Data::Encoder& encoder, WStringView text) {
  if (text.GetSize() > String::kMaxEncodedLength) {
    encoder.Fail();
    return;
  }
  Array<unsigned char> bytes(2 + 2 * text.GetSize());
  bytes[0] = static_cast<unsigned char>(text.GetSize());
  // Low byte first: 300 characters give 0x2C, 0x01.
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
  // Tested on the cursor before Take, so a short input stays unread; a count of 3 needs 8 bytes.
  if (left < 2 + 2 * static_cast<std::size_t>(count)) return Reference<String>();
  const unsigned char* units = decoder.Take(2 + 2 * static_cast<std::size_t>(count)) + 2;
  WString text(count);
  for (unsigned int i = 0; i < count; ++i) text[i] = static_cast<wchar_t>(units[2 * i] | (units[2 * i + 1] << 8));
  // The key is hashed anew, since the bytes carry none: a key given to the encoded String does not
  // survive.
  return Reference<String>(new (Heap{}) String(text.GetView()));
}

// The pointer leads into the object itself, so it is good only while the object lives.
const WString* CastString(const Object& object) noexcept {
  return object.IsA<String>() ? &static_cast<const String&>(object).GetText() : nullptr;
}

const unsigned char* CastBool(const Object& object) noexcept {
  using Box = ObjectOf<unsigned char>;
  return object.IsA<Box>() ? &static_cast<const Box&>(object).GetValue() : nullptr;
}

}  // namespace Vantor::VM
