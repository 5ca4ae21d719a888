#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

namespace Vantor::Data {
class Encoder;
class Decoder;
}  // namespace Vantor::Data

namespace Vantor::VM {

/// The script language's text: a shared, reference-counted wide string that
/// keeps the key of its characters beside them. Scripts compare Strings and
/// look them up by key alone, so every change of the text goes through
/// SetText or Append, which keep the key right. Native code stores Strings
/// where a script will read them (a module's "type", a parameter set's name).
///
/// Serialized form, little-endian:
///
///   bytes   content
///   2       character count n (unsigned 16-bit)
///   2 * n   the characters, the low 16 bits of each
///
/// So a character above U+FFFF comes back as its low 16 bits.
class String : public Object {
  VANTOR_OBJECT_CLASS(String, Object, "VM::String")
 public:
  /// The most characters the 16-bit count of the serialized form describes.
  static constexpr unsigned int kMaxEncodedLength = 0xFFFF;

  /// Empty text (room for 16 characters), the empty key.
  String() = default;
  explicit String(WStringView text) { SetText(text); }
  explicit String(const wchar_t* text) : String(WStringView(text)) {}
  /// Takes the text over as it is (its capacity too); the key computed from it.
  explicit String(WString&& text) : mText(std::move(text)), mKey(mText.GetView()) {}
  /// Takes the text over and keeps the key given.
  String(WString&& text, Key32 key) : mText(std::move(text)), mKey(key), mKeyOfText(false) {}

  /// Replaces the text; the key becomes the djb2 key of its characters.
  void SetText(WStringView text);
  /// Replaces the text and sets the key as given, for a text that stands for
  /// a key it is not the hash of.
  void SetText(WStringView text, Key32 key);

  /// Appends text; the room grows as an array's does (doubling), so a text
  /// appended to again and again is copied a few times only. The key
  /// becomes the djb2 key of the whole text, from the key it had when that
  /// was its text's own (djb2 runs left to right).
  void Append(WStringView text);
  /// The djb2 key of the text followed by more.
  Key32 GetKeyFollowedBy(WStringView more) const noexcept;

  /// "Join": the texts of parts (Strings) one after the other, in a new
  /// String with room for their sum. With building, when nothing but the
  /// caller's count holds the first part, that String is appended to in
  /// place and given back instead. Either way the key comes from the first
  /// part's own key, where it is its text's, over the other parts alone.
  static Reference<String> Join(ArrayViewOfType<Object* const> parts, bool building);

  const WString& GetText() const noexcept { return mText; }
  Key32 GetKey() const noexcept { return mKey; }

 private:
  WString mText;
  Key32 mKey;
  /// The key is the djb2 key of the text, not one given for it.
  bool mKeyOfText = true;
};


/// Appends text in the serialized form. A text longer than kMaxEncodedLength
/// fails the encoder and writes nothing, so the count always matches.
void EncodeString(Data::Encoder& encoder, WStringView text);
/// Reads one String. When the bytes left cannot hold the count and its
/// characters, gives the null String and consumes nothing.
Reference<String> DecodeString(Data::Decoder& decoder);

/// The text of a String (or of a class derived from it), otherwise null.
const WString* CastString(const Object& object) noexcept;
/// The value of a boxed unsigned 8-bit value, otherwise null.
const unsigned char* CastBool(const Object& object) noexcept;

}  // namespace Vantor::VM
