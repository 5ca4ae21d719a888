// Bytes of any input decoded into the boxed Margin, Size and Point of the
// "GLX" bindings, into a box of its own and into the context's shared null
// box. Fewer bytes than the value change and consume nothing; enough are
// read once, never into the shared null box, and encode back to the bytes
// taken.

#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/render/Geometry.h"
#include "framework/script/binder/ObjectOf.h"
#include "framework/script/binder/fuzz/FuzzProgram.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/bindings/GLXVM.h"

#include <cstddef>
#include <cstring>

namespace {

using namespace Vantor;
using namespace Vantor::VM::Detail;

struct Setup : VM::Fuzz::FuzzProgram {
  Setup() {
    DataVM::Bind(*environment);
    GLXVM::Bind(*environment);
    Link();
  }

  template <class T>
  const Type& Box() const {
    const Bindings& registry = *environment;
    return *registry.GetTypeByRTTID(RunTimeTypeIndex<ObjectOf<T>>::value);
  }

  GLX::Testing::HeadlessLibrary gui;
};

template <class T>
void Decode(Setup& setup, const unsigned char* data, std::size_t size, bool intoNull) {
  const Type& type = setup.Box<T>();
  Object& null = *setup.context->GetNull(&type);
  unsigned char nullBytes[sizeof(T)];
  std::memcpy(nullBytes, &static_cast<ObjectOf<T>&>(null).GetValue(), sizeof(T));
  Reference<Object> own(new (Heap{}) ObjectOf<T>());
  Object& target = intoNull ? null : *own;
  Data::Decoder decoder(ArrayViewOfType<const unsigned char>(data, static_cast<unsigned int>(size)));
  Reference<Object> decoded = type.decode(*setup.context, type, target, decoder);
  const std::size_t consumed = static_cast<std::size_t>(decoder.GetCursor() - data);
  Fuzz::Check(std::memcmp(&static_cast<ObjectOf<T>&>(null).GetValue(), nullBytes, sizeof(T)) == 0,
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
  for (bool intoNull : {false, true}) {
    Decode<GLX::Margin>(setup, data, size, intoNull);
    Decode<GLX::Size>(setup, data, size, intoNull);
    Decode<GLX::Point>(setup, data, size, intoNull);
  }
  return 0;
}
