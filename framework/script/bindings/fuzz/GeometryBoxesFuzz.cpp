// Bytes of any input decoded into the boxed Margin, Size and Point of the
// "GLX" bindings, into a box of its own and into the context's shared null
// box. Fewer bytes than the value change and consume nothing; enough are
// read once, never into the shared null box, and encode back to the bytes
// taken.

#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/render/Geometry.h"
#include "framework/script/binder/ObjectOf.h"
#include "framework/script/binder/fuzz/CheckBoxBytes.h"
#include "framework/script/binder/fuzz/FuzzProgram.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/bindings/GLXVM.h"

#include <cstddef>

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
  VM::Fuzz::CheckBoxBytes<T>(*setup.context, setup.Box<T>(), data, size, intoNull);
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
