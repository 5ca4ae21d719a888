// "DecodeFormat" over any bytes, the first byte choosing the format: the
// decode always gives a store (empty when the format refuses the bytes),
// and the store it gives converts and packs again with the same format.

#include "framework/core/Library.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/RIFF.h"
#include "framework/core/file/XML.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/script/Context.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/Log.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/bindings/FileNamespace.h"
#include "framework/script/bindings/FormatConversion.h"

namespace {

using namespace Vantor;

/// An environment with the core, Data and File bindings, and a context of it.
struct Setup {
  Setup() {
    VM::log.SetOutput(&Debug::Namespace::Discard);
    VM::BindCore(*environment);
    DataVM::Bind(*environment);
    FileVM::BindFileNamespace(*environment, environment->RegisterNamespace(CString("File")));
    const VM::Detail::Bindings& registry = *environment;
    arrayOfDynamic = registry.GetTypeByRTTID(RunTimeTypeIndex<VM::DynamicArray<Data::Dynamic>>::value);
    arrayOfString = registry.GetTypeByRTTID(RunTimeTypeIndex<VM::DynamicArray<VM::String>>::value);
    executable = VM::Executable::Create(registry);
    executable->Link({}, {});
    context = executable->CreateContext();
  }

  Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Reference<Object, false> files{&File::AquireLibrary(*core)};
  Reference<VM::Library> library{&VM::AquireLibrary()};
  Reference<VM::TBindings> environment = VM::TBindings::Create();
  const VM::Detail::Type* arrayOfDynamic = nullptr;
  const VM::Detail::Type* arrayOfString = nullptr;
  Reference<VM::Detail::ExecutableImpl> executable;
  Reference<VM::Context> context;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  static Setup setup;
  if (size == 0) return 0;
  const File::Format* const formats[] = {&File::PropertySheet::kStandardFormat, &File::PropertySheet::kStringFormat,
                                         &File::kXML, &File::ibinary, &File::kRIFF};
  const File::Format& format = *formats[data[0] % 5];
  const Reference<Data::Dynamic> decoded =
      FileVM::DecodeData(format, {data + 1, static_cast<unsigned int>(size - 1)}, *setup.context,
                         setup.arrayOfDynamic, setup.arrayOfString);
  Fuzz::Check(decoded.Get() != nullptr, "a store always comes back");
  FileVM::EncodeData(format, *decoded, setup.arrayOfDynamic->id, setup.arrayOfString->id);
  return 0;
}
