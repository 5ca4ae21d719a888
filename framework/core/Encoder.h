#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// Untagged binary streaming. Writer and reader agree on the order of values:
// the stream holds no tags, versions or padding. Multi-byte values are
// little-endian, the machine order of every supported platform, so plain
// values and arrays of them are copied as raw memory.
//
//   type                                     bytes
//   ---------------------------------------  --------------------------------------------------------------
//   8-bit integer, char                      1
//   bool                                     1: 0 or 1 (kBool_2_Char); read back as bit 0 (kChar_2_Bool)
//   16-bit integer                           2
//   32-bit integer, wchar_t, Key32, float    4 (a float as its IEEE 754 single-precision bits)
//   64-bit integer, Key64, double            8
//   narrow string (CString, CStringView)     16-bit length n, the n bytes; no terminator
//   wide string (WString, WStringView)       16-bit count n of UTF-16 units, the n units; a character
//                                            above U+FFFF takes a surrogate pair and is read back whole
//   array of a plain type above (bytes,      32-bit count n, the n elements back to back
//     keys, floats, ...) or a view of one
//   array of any other type                  32-bit count n, then each element in its own form
//   unsigned char[N] (a digest)              the N bytes, no count
//   Sequence<K, V>                           32-bit count n, n pairs in key order: K's form, then V's
//   Sequence<K, Detail::Null> (a set)        32-bit count n, the n keys
//   Tuple                                    its members' forms in member order, nothing else
//   Reference to ObjectOf<byte array>        as a byte array; read back into a new box
//   Legacy<CString>                          32-bit length n, the n bytes, one zero byte
//   Legacy<WString>                          32-bit count n of UTF-16 units, the n units, one zero unit
//   a class with Encode and Decode members   whatever those members stream
//
// A 16-bit count holds at most 65,535: a longer string is refused (the
// encoder fails) rather than written with a count that disagrees with what
// follows. A BMP-only wide string has as many units as characters, which is
// the form older writers produced.

namespace Vantor::Data {

static_assert(std::endian::native == std::endian::little, "plain values are streamed in machine order");

class Decoder;

/// A bool as its stored byte.
inline constexpr unsigned char kBool_2_Char[2] = {0, 1};

/// A string in the form of the old writer: a 32-bit count and a terminating
/// zero element. Otherwise the string itself, usable as a key or value.
template <class S>
class Legacy : public S {
  static_assert(std::is_same_v<S, CString> || std::is_same_v<S, WString>, "only strings have a legacy form");

 public:
  using S::S;
  using S::operator=;
  Legacy() = default;
  Legacy(const S& source) : S(source) {}
  Legacy(S&& source) noexcept : S(std::move(source)) {}
};

/// Appends values to a byte array the caller owns. The array grows by
/// (length + n) * 2 | 4 when short, so appending stays amortised constant.
/// A value that has no valid form (a string too long for its 16-bit count)
/// fails the encoder: nothing of it is written, later writes are dropped, and
/// the target keeps only the bytes before it. Check IsFailed before using the
/// bytes. Not shared between threads, and nothing else may touch the target
/// meanwhile.
class Encoder {
 public:
  explicit Encoder(Array<unsigned char>& target) noexcept : mTarget(&target) {}

  Array<unsigned char>& GetTarget() const noexcept { return *mTarget; }
  bool IsFailed() const noexcept { return mFailed; }
  void Fail() noexcept { mFailed = true; }

  /// Appends size raw bytes.
  void Write(const void* bytes, std::size_t size);

 private:
  Array<unsigned char>* mTarget;
  bool mFailed = false;
};

namespace Detail {

/// The types streamed as their raw bytes.
template <class T>
inline constexpr bool kIsPlainForm =
    (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) || std::is_same_v<T, Key32> || std::is_same_v<T, Key64>;

template <class T>
concept EncodesItself = requires(const T& value, Encoder& encoder) {
  value.Encode(encoder);
};

/// A 32-bit count; fails the encoder when count does not fit.
void EncodeCount(Encoder& encoder, std::uint64_t count);
void EncodeText(Encoder& encoder, CStringView text);
void EncodeText(Encoder& encoder, WStringView text);
void EncodeLegacyText(Encoder& encoder, CStringView text);
void EncodeLegacyText(Encoder& encoder, WStringView text);

/// The number of UTF-16 units of text.
std::uint64_t CountUnits(WStringView text) noexcept;
/// text as UTF-16 units, no count. A value that is no code point becomes U+FFFD.
void EncodeUnits(Encoder& encoder, WStringView text);

}  // namespace Detail

template <class T>
requires Detail::kIsPlainForm<T>
void Encode(Encoder& encoder, const T& value) { encoder.Write(&value, sizeof(T)); }

template <class T>
requires std::is_same_v<T, bool>
void Encode(Encoder& encoder, const T& value) { encoder.Write(&kBool_2_Char[value ? 1 : 0], 1); }

template <class T>
void Encode(Encoder& encoder, ArrayViewOfType<T> elements) {
  using E = std::remove_const_t<T>;
  const ArrayViewOfType<const E> view = elements;
  if constexpr (Vantor::Detail::kIsCharacter<E>) {
    Detail::EncodeText(encoder, view);
  } else {
    Detail::EncodeCount(encoder, view.GetSize());
    if constexpr (Detail::kIsPlainForm<E>)
      encoder.Write(view.GetData(), sizeof(E) * view.GetSize());
    else
      for (const E& element : view) Encode(encoder, element);
  }
}

template <class T>
void Encode(Encoder& encoder, const Array<T>& elements) {
  Encode(encoder, elements.GetView());
}

template <class S>
void Encode(Encoder& encoder, const Legacy<S>& text) {
  Detail::EncodeLegacyText(encoder, text.GetView());
}

template <std::size_t N>
void Encode(Encoder& encoder, const unsigned char (&bytes)[N]) {
  encoder.Write(bytes, N);
}

template <class K, class V, class C, bool I>
void Encode(Encoder& encoder, const Sequence<K, V, C, I>& sequence) {
  Detail::EncodeCount(encoder, sequence.GetSize());
  for (const auto& item : sequence) {
    Encode(encoder, item.key);
    if constexpr (!std::is_same_v<V, Vantor::Detail::Null>) Encode(encoder, item.value);
  }
}

template <class T>
requires std::is_same_v<T, ObjectOf<Array<unsigned char>>>
void Encode(Encoder& encoder, const Reference<T>& box) {
  if (box.Get())
    Encode(encoder, box->GetValue());
  else
    Detail::EncodeCount(encoder, 0);
}

template <class T>
requires Detail::EncodesItself<T>
void Encode(Encoder& encoder, const T& value) { value.Encode(encoder); }

template <class... T>
void Encode(Encoder& encoder, const Tuple<T...>& tuple);

namespace Detail {

/// Each value in argument order, each in its own form, nothing between them.
template <class... T>
void EncodeArgumentsR(Encoder& encoder, const T&... values) {
  (Encode(encoder, values), ...);
}

/// The members of a tuple from member I on. Decode is in Decoder.h.
template <std::size_t I>
struct TupleStreamer {
  template <class... T>
  static void Encode(Encoder& encoder, const Tuple<T...>& tuple) {
    if constexpr (I < sizeof...(T)) {
      // Finds the free overloads (the name alone would find this member).
      using Data::Encode;
      Encode(encoder, tuple.template Get<I>());
      TupleStreamer<I + 1>::Encode(encoder, tuple);
    }
  }

  template <class... T>
  static void Decode(Decoder& decoder, Tuple<T...>& tuple);
};

}  // namespace Detail

template <class... T>
void Encode(Encoder& encoder, const Tuple<T...>& tuple) {
  Detail::TupleStreamer<0>::Encode(encoder, tuple);
}

}  // namespace Vantor::Data
