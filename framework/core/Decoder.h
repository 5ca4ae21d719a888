#pragma once

#include "framework/core/Encoder.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// Reads back the forms Encoder.h lists, in the order they were written.

namespace Vantor::Data {

/// A read cursor over bytes it does not own, with the end of the readable
/// range. Every read is bounds-checked: a read that would pass the end
/// yields zeros (empty strings and arrays), moves the cursor to the end and
/// fails the decoder for good, so later reads yield zeros too. Callers check
/// IsFailed after a run of reads instead of after each one.
class Decoder {
 public:
  constexpr Decoder() noexcept = default;
  Decoder(const unsigned char* cursor, const unsigned char* end) noexcept : mCursor(cursor), mEnd(end) {}
  explicit Decoder(ArrayViewOfType<const unsigned char> bytes) noexcept
      : mCursor(bytes.GetData()), mEnd(bytes.GetData() + bytes.GetSize()) {}

  const unsigned char* GetCursor() const noexcept { return mCursor; }
  const unsigned char* GetEnd() const noexcept { return mEnd; }
  std::size_t GetRemaining() const noexcept { return static_cast<std::size_t>(mEnd - mCursor); }
  bool AtEnd() const noexcept { return mCursor == mEnd; }

  bool IsFailed() const noexcept { return mFailed; }
  /// Marks the stream damaged: the cursor goes to the end.
  void Fail() noexcept {
    mCursor = mEnd;
    mFailed = true;
  }

  /// Copies the next size bytes to out; when fewer remain, zeros out and fails.
  bool Read(void* out, std::size_t size) noexcept;
  /// The next size bytes in place (valid while the underlying bytes are), or
  /// null when fewer remain, which fails the decoder. For size 0 the result
  /// may be null too: test IsFailed, not the pointer.
  const unsigned char* Take(std::size_t size) noexcept;
  bool Skip(std::size_t size) noexcept {
    Take(size);
    return !mFailed;
  }

 private:
  const unsigned char* mCursor = nullptr;
  const unsigned char* mEnd = nullptr;
  bool mFailed = false;
};

namespace Detail {

/// A stored byte back to a bool: only bit 0 counts.
inline constexpr bool kChar_2_Bool[2] = {false, true};

template <class T>
concept DecodesItself = requires(T& value, Decoder& decoder) {
  value.Decode(decoder);
};

/// Reads a 32-bit count of elements that take at least elementSize bytes
/// each. A count above limit, or one the remaining bytes cannot hold, fails
/// the decoder and gives 0, so a damaged count never makes a reader allocate
/// or loop more than the stream could describe.
unsigned int DecodeCount(Decoder& decoder, std::size_t elementSize,
                         unsigned int limit = Vantor::Detail::ArrayCore::kMaxSize);
void DecodeText(Decoder& decoder, CString& text);
void DecodeText(Decoder& decoder, WString& text);
void DecodeLegacyText(Decoder& decoder, CString& text);
void DecodeLegacyText(Decoder& decoder, WString& text);

/// count UTF-16 units at bytes into text, surrogate pairs joined into one
/// character; a lone surrogate is kept as it is.
void DecodeUnits(const unsigned char* bytes, unsigned int count, WString& text);

}  // namespace Detail

template <class T>
requires Detail::kIsPlainForm<T>
void Decode(Decoder& decoder, T& value) { decoder.Read(&value, sizeof(T)); }

template <class T>
requires std::is_same_v<T, bool>
void Decode(Decoder& decoder, T& value) {
  unsigned char byte = 0;
  decoder.Read(&byte, 1);
  value = Detail::kChar_2_Bool[byte & 1];
}

/// Replaces the content; a string stays zero-terminated.
template <class T>
void Decode(Decoder& decoder, Array<T>& elements) {
  if constexpr (Vantor::Detail::kIsCharacter<T>) {
    Detail::DecodeText(decoder, elements);
  } else if constexpr (Detail::kIsPlainForm<T>) {
    const unsigned int count = Detail::DecodeCount(decoder, sizeof(T));
    elements.Clear();
    elements.SetSize(count);
    decoder.Read(elements.GetData(), sizeof(T) * count);
  } else {
    // Every form takes at least one byte, which bounds the count.
    const unsigned int count = Detail::DecodeCount(decoder, 1);
    elements.Clear();
    for (unsigned int i = 0; i < count && !decoder.IsFailed(); ++i) Decode(decoder, *elements.Insert(i));
  }
}

/// A byte array read in place: the view shows the stream's own bytes.
template <class T>
requires std::is_same_v<T, const unsigned char>
void Decode(Decoder& decoder, ArrayViewOfType<T>& bytes) {
  const unsigned int count = Detail::DecodeCount(decoder, 1);
  const unsigned char* data = decoder.Take(count);
  bytes = decoder.IsFailed() ? ArrayViewOfType<T>() : ArrayViewOfType<T>(data, count);
}

template <class S>
void Decode(Decoder& decoder, Legacy<S>& text) {
  Detail::DecodeLegacyText(decoder, static_cast<S&>(text));
}

template <std::size_t N>
void Decode(Decoder& decoder, unsigned char (&bytes)[N]) {
  decoder.Read(bytes, N);
}

/// Empties the sequence, then adds the pairs in stream order. A pair cut
/// short by the end of the stream is not added. Pairs already in order (as
/// Encode writes them) are appended, so equal keys keep their stream order
/// and a decoded sequence encodes to the same bytes; others are inserted.
template <class K, class V, class C, bool I>
void Decode(Decoder& decoder, Sequence<K, V, C, I>& sequence) {
  sequence.Clear();
  // A sequence that outgrows its search would end the program, so a count
  // past that limit is damage, not a request.
  const unsigned int count = Detail::DecodeCount(decoder, 1, Vantor::Detail::SequenceCore::kMaxSize);
  const auto add = [&sequence](K&& key, auto&&... value) {
    const bool inOrder = sequence.Empty() || !C()(key, sequence[sequence.GetSize() - 1].key);
    if (inOrder)
      sequence.Push(std::move(key), std::move(value)...);
    else
      sequence.Insert(std::move(key), std::move(value)...);
  };
  for (unsigned int i = 0; i < count; ++i) {
    K key{};
    Decode(decoder, key);
    if constexpr (std::is_same_v<V, Vantor::Detail::Null>) {
      if (decoder.IsFailed()) return;
      add(std::move(key));
    } else {
      V value{};
      Decode(decoder, value);
      if (decoder.IsFailed()) return;
      add(std::move(key), std::move(value));
    }
  }
}

/// Always a new box (on the standard allocator): other holders of the old one keep their bytes.
template <class T>
requires std::is_same_v<T, ObjectOf<Array<unsigned char>>>
void Decode(Decoder& decoder, Reference<T>& box) {
  Reference<T> fresh(new (Vantor::Heap{}) T());
  Decode(decoder, fresh->GetValue());
  box = std::move(fresh);
}

template <class T>
requires Detail::DecodesItself<T>
void Decode(Decoder& decoder, T& value) { value.Decode(decoder); }

template <class... T>
void Decode(Decoder& decoder, Tuple<T...>& tuple) {
  Detail::TupleStreamer<0>::Decode(decoder, tuple);
}

namespace Detail {

template <std::size_t I>
template <class... T>
void TupleStreamer<I>::Decode(Decoder& decoder, Tuple<T...>& tuple) {
  if constexpr (I < sizeof...(T)) {
    using Data::Decode;
    Decode(decoder, tuple.template Get<I>());
    TupleStreamer<I + 1>::Decode(decoder, tuple);
  }
}

/// Reads each argument in order, each in its own form.
template <class... T>
void DecodeArgumentsR(Decoder& decoder, T&... values) {
  (Decode(decoder, values), ...);
}

/// One value as a standalone byte array: exactly its Encode form (an array of
/// wide strings: 32-bit count, then each string's 16-bit count and units).
/// Both directions report whether the value had a valid form.
template <class T>
struct Packer {
  /// Replaces bytes; left empty when the value has no valid form.
  static bool Pack(const T& value, Array<unsigned char>& bytes) {
    bytes.Clear();
    Encoder encoder(bytes);
    Encode(encoder, value);
    if (encoder.IsFailed()) bytes.Clear();
    return !encoder.IsFailed();
  }
  static bool Unpack(ArrayViewOfType<const unsigned char> bytes, T& value) {
    Decoder decoder(bytes);
    Decode(decoder, value);
    return !decoder.IsFailed();
  }
};

/// A wide string packs as its UTF-16 units alone: the byte size gives the
/// count, so there is no 16-bit limit.
template <>
struct Packer<WString> {
  static bool Pack(WStringView text, Array<unsigned char>& bytes);
  /// An odd last byte is not part of any unit: it is ignored and reported.
  static bool Unpack(ArrayViewOfType<const unsigned char> bytes, WString& text);
};

}  // namespace Detail

}  // namespace Vantor::Data
