// Box bytes over any input, decoded into each native box of the core library
// and into the context's null box of Int32. Too few bytes change and consume
// nothing; enough are read in place into a box of its own, into a fresh box
// for the shared null one, and encode back to the bytes taken.

#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/script/binder/ObjectOf.h"
#include "framework/script/binder/fuzz/FuzzProgram.h"

#include <cstddef>
#include <cstring>

namespace {

using namespace Vantor;
using namespace Vantor::VM::Detail;

struct Setup : VM::Fuzz::FuzzProgram {
  Setup() { Link(); }

  const Type& Box(const char* name) const {
    const Bindings& registry = *environment;
    return *registry.GetTypes({kGlobalNamespace, Key32(name)}, 1)[0].Get();
  }
};

template <class T>
void Decode(Setup& setup, const char* name, const unsigned char* data, std::size_t size, bool intoNull) {
  const Type& type = setup.Box(name);
  Object& null = *setup.context->GetNull(&type);
  T nullValue = static_cast<ObjectOf<T>&>(null).GetValue();
  Reference<Object> own(new (Heap{}) ObjectOf<T>());
  Object& target = intoNull ? null : *own;
  Data::Decoder decoder(ArrayViewOfType<const unsigned char>(data, static_cast<unsigned int>(size)));
  Reference<Object> decoded = type.decode(*setup.context, type, target, decoder);
  const std::size_t consumed = static_cast<std::size_t>(decoder.GetCursor() - data);
  Fuzz::Check(std::memcmp(&static_cast<ObjectOf<T>&>(null).GetValue(), &nullValue, sizeof(T)) == 0,
              "the shared null box changed");
  if (size < sizeof(T)) {
    Fuzz::Check(consumed == 0 && decoded.Get() == &target, "a short box was read");
    return;
  }
  Fuzz::Check(consumed == sizeof(T), "a box took other than its value's bytes");
  Fuzz::Check(intoNull ? decoded.Get() != &null : decoded.Get() == own.Get(), "the box decoded into the wrong object");
  Array<unsigned char> encoded;
  Data::Encoder encoder(encoded);
  type.encode(type, *decoded, encoder);
  Fuzz::Check(encoded.GetSize() == sizeof(T) && std::memcmp(encoded.GetData(), data, sizeof(T)) == 0,
              "a decoded box encodes to other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static Setup& setup = *new Setup();
  if (size > 64) return 0;
  Decode<unsigned char>(setup, "ObjectOf@UInt8", data, size, false);
  Decode<float>(setup, "ObjectOf@Float32", data, size, false);
  Decode<int>(setup, "ObjectOf@Int32", data, size, false);
  Decode<Key32>(setup, "ObjectOf@Key32", data, size, false);
  Decode<int>(setup, "ObjectOf@Int32", data, size, true);
  return 0;
}
