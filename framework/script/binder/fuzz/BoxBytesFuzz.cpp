// Box bytes over any input, decoded into each native box of the core library
// and into the context's null box of Int32. Too few bytes change and consume
// nothing; enough are read in place into a box of its own, into a fresh box
// for the shared null one, and encode back to the bytes taken.

#include "framework/script/binder/ObjectOf.h"
#include "framework/script/binder/fuzz/CheckBoxBytes.h"
#include "framework/script/binder/fuzz/FuzzProgram.h"

#include <cstddef>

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
  VM::Fuzz::CheckBoxBytes<T>(*setup.context, setup.Box(name), data, size, intoNull);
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
