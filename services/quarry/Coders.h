#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "services/quarry/DataType.h"

// The coders between a value and its byte form (DataType.h), one pair per
// DataType, reached through kEncodeType and kDecodeType:
//
//   DataType  value form in code             encoder's answer
//   --------  -----------------------------  ---------------------------------
//   0 to 6    the number (uint8 ... double)  always true: zero is a value too
//   7         view of bytes                  whether any byte was written
//   8, 9      view of uint32 / uint64        whether any byte was written
//   10, 12    view of narrow characters      whether any byte was written
//   11        view of 16-bit units           whether any byte was written
//   13        view of narrow text views      whether any byte was written
//
// Tag-list bytes (type 13): 1 count n, then n times 1 length L and L bytes.
// The empty list is no bytes. A list of more than 255 tags, or with a tag of
// more than 255 bytes, has no byte form: its encoder writes nothing and
// answers false, where a count of its low 8 bits would garble every tag
// after it.
//
// Every encoder replaces its output, whose size ends exactly at what it
// wrote. Decoders that give views (7 to 13) point into their input, valid
// while it lives unchanged; input shorter than its value needs (a number cut
// short, a tag list whose lengths run past its end) gives the empty value.
// The label argument is the same empty text from every caller; no coder
// reads it.

namespace Quarry::Detail {

using Bytes = Vantor::Array<unsigned char>;
using Tags = Vantor::ArrayViewOfType<const Vantor::CStringView>;

/// A coder with its value behind a pointer to the value form of its type.
using EncodeFunction = bool (*)(const void* value, Bytes& output, Vantor::CStringView label);
using DecodeFunction = void (*)(const Bytes& input, void* output, Vantor::CStringView label);

/// Replaces output with size bytes.
void SetBytes(Bytes& output, const void* bytes, unsigned int size);

template <class T>
bool EncodeIntegral(const T& value, Bytes& output, Vantor::CStringView) {
  SetBytes(output, &value, sizeof value);
  return true;
}

template <class T>
void DecodeIntegral(const Bytes& input, T& output, Vantor::CStringView) {
  // A read past the end gives zeros.
  Vantor::Data::Decoder reader(input.GetView());
  reader.Read(&output, sizeof output);
}

template <class T>
bool EncodeArray(const Vantor::ArrayViewOfType<const T>& value, Bytes& output, Vantor::CStringView) {
  SetBytes(output, value.GetData(), static_cast<unsigned int>(value.GetSize() * sizeof(T)));
  return !output.Empty();
}

template <class T>
void DecodeArray(const Bytes& input, Vantor::ArrayViewOfType<const T>& output, Vantor::CStringView) {
  output = Vantor::ArrayViewOfType<const T>(reinterpret_cast<const T*>(input.GetData()),
                                            static_cast<unsigned int>(input.GetSize() / sizeof(T)));
}

bool EncodeBinary(const Vantor::ArrayViewOfType<const unsigned char>& value, Bytes& output, Vantor::CStringView label);
void DecodeBinary(const Bytes& input, Vantor::ArrayViewOfType<const unsigned char>& output, Vantor::CStringView label);

/// The largest tag count, and the longest tag, the byte form can hold.
inline constexpr unsigned int kMaxTags = 255;
inline constexpr unsigned int kMaxTagLength = 255;

bool EncodeTags(const Tags& tags, Bytes& output, Vantor::CStringView label);
void DecodeTags(const Bytes& input, Vantor::Array<Vantor::CStringView>& output, Vantor::CStringView label);

/// A typed coder behind the pointer form of the tables.
template <class T, bool (*Encode)(const T&, Bytes&, Vantor::CStringView)>
bool EncodeErased(const void* value, Bytes& output, Vantor::CStringView label) {
  return Encode(*static_cast<const T*>(value), output, label);
}
template <class T, void (*Decode)(const Bytes&, T&, Vantor::CStringView)>
void DecodeErased(const Bytes& input, void* output, Vantor::CStringView label) {
  Decode(input, *static_cast<T*>(output), label);
}

template <class T>
inline constexpr EncodeFunction kEncodeIntegral = &EncodeErased<T, &EncodeIntegral<T>>;
template <class T>
inline constexpr DecodeFunction kDecodeIntegral = &DecodeErased<T, &DecodeIntegral<T>>;
template <class T>
inline constexpr EncodeFunction kEncodeArray = &EncodeErased<Vantor::ArrayViewOfType<const T>, &EncodeArray<T>>;
template <class T>
inline constexpr DecodeFunction kDecodeArray = &DecodeErased<Vantor::ArrayViewOfType<const T>, &DecodeArray<T>>;

/// The encoder of each DataType 0 to 13; the value is its type's value form.
inline constexpr EncodeFunction kEncodeType[kDataTypeCount] = {
    kEncodeIntegral<unsigned char>,
    kEncodeIntegral<unsigned short>,
    kEncodeIntegral<unsigned int>,
    kEncodeIntegral<unsigned long long>,
    kEncodeIntegral<float>,
    kEncodeIntegral<double>,
    kEncodeIntegral<unsigned int>,
    &EncodeErased<Vantor::ArrayViewOfType<const unsigned char>, &EncodeBinary>,
    kEncodeArray<unsigned int>,
    kEncodeArray<unsigned long long>,
    kEncodeArray<char>,
    kEncodeArray<unsigned short>,
    kEncodeArray<char>,
    &EncodeErased<Tags, &EncodeTags>,
};

/// The decoder of each DataType 0 to 13; the output is its type's value
/// form (for Tags an array of views).
inline constexpr DecodeFunction kDecodeType[kDataTypeCount] = {
    kDecodeIntegral<unsigned char>,
    kDecodeIntegral<unsigned short>,
    kDecodeIntegral<unsigned int>,
    kDecodeIntegral<unsigned long long>,
    kDecodeIntegral<float>,
    kDecodeIntegral<double>,
    kDecodeIntegral<unsigned int>,
    &DecodeErased<Vantor::ArrayViewOfType<const unsigned char>, &DecodeBinary>,
    kDecodeArray<unsigned int>,
    kDecodeArray<unsigned long long>,
    kDecodeArray<char>,
    kDecodeArray<unsigned short>,
    kDecodeArray<char>,
    &DecodeErased<Vantor::Array<Vantor::CStringView>, &DecodeTags>,
};

}  // namespace Quarry::Detail
