#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/script/Context.h"
#include "framework/script/binder/ObjectOf.h"

#include <cstddef>
#include <cstring>

namespace Vantor::VM::Fuzz {

/// Decodes data into a box of T of type, into its own fresh box or, with
/// intoNull, into the context's shared null box, and checks the decode: the
/// null box never changes; fewer bytes than T consume nothing and give the
/// target back; enough take sizeof(T) bytes, land in the own box or in a new
/// one for the null box, and encode back to the bytes taken.
template <class T>
void CheckBoxBytes(Context& context, const Detail::Type& type, const unsigned char* data, std::size_t size,
                   bool intoNull) {
  Object& null = *context.GetNull(&type);
  unsigned char nullBytes[sizeof(T)];
  std::memcpy(nullBytes, &static_cast<ObjectOf<T>&>(null).GetValue(), sizeof(T));
  Reference<Object> own(new (Heap{}) ObjectOf<T>());
  Object& target = intoNull ? null : *own;
  Data::Decoder decoder(ArrayViewOfType<const unsigned char>(data, static_cast<unsigned int>(size)));
  Reference<Object> decoded = type.decode(context, type, target, decoder);
  const std::size_t consumed = static_cast<std::size_t>(decoder.GetCursor() - data);
  Vantor::Fuzz::Check(std::memcmp(&static_cast<ObjectOf<T>&>(null).GetValue(), nullBytes, sizeof(T)) == 0,
                      "the shared null box changed");
  if (size < sizeof(T)) {
    Vantor::Fuzz::Check(consumed == 0 && decoded.Get() == &target, "a short box was read");
    return;
  }
  Vantor::Fuzz::Check(consumed == sizeof(T), "a box took other than its value's bytes");
  Vantor::Fuzz::Check(intoNull ? decoded.Get() != &null : decoded.Get() == own.Get(),
                      "the box decoded into the wrong object");
  Array<unsigned char> encoded;
  Data::Encoder encoder(encoded);
  type.encode(type, *decoded, encoder);
  Vantor::Fuzz::Check(encoded.GetSize() == sizeof(T) && std::memcmp(encoded.GetData(), data, sizeof(T)) == 0,
                      "a decoded box encodes to other bytes");
}

}  // namespace Vantor::VM::Fuzz
