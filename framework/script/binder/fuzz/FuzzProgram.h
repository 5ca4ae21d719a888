#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/binder/CoreLibrary.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <vector>

// What the script fuzz targets decode against: an environment with the core
// bindings and a context of a program of no sources linked against it.

namespace Vantor::VM::Fuzz {

struct FuzzProgram {
  FuzzProgram() { BindCore(*environment); }

  /// Links the program, named by path, against the environment as bound so
  /// far and makes its context.
  void Link(const wchar_t* path = L"main.txt") {
    executable = Executable::Create(*environment);
    executable->GetSourcePaths().Append(WString(path));
    executable->Link({}, {});
    context = executable->CreateContext();
  }

  /// The instance of the global template name over arguments.
  const Detail::Type* Instance(const char* name, std::initializer_list<const Detail::Type*> arguments) {
    return environment->InstantiateTemplateType({Detail::kGlobalNamespace, Key32(name)},
                                                {arguments.begin(), static_cast<unsigned int>(arguments.size())});
  }

  /// A value type of size zero bytes, of which the first dataSize (all
  /// without one) are its value.
  const Detail::Type* ValueType(unsigned int id, const char* name, unsigned int size, unsigned int dataSize = 0) {
    const std::vector<unsigned char> zeros(size);
    Detail::Bindings& registry = *environment;
    auto& type = const_cast<Detail::Type&>(*registry.RegisterValueType(
        id, Detail::kGlobalNamespace, name, ArrayViewOfType<const unsigned char>(zeros.data(), size), {}));
    if (dataSize) type.dataSize = static_cast<unsigned char>(dataSize);
    return &type;
  }

  /// Decodes data as type into target, checking that the decoder stays
  /// inside data; the bytes it took through consumed.
  Reference<Object> Decode(const Detail::Type& type, Object& target, const unsigned char* data, std::size_t size,
                           std::size_t& consumed) const {
    Data::Decoder decoder(ArrayViewOfType<const unsigned char>(data, static_cast<unsigned int>(size)));
    Reference<Object> decoded = type.decode(*context, type, target, decoder);
    Vantor::Fuzz::Check(decoder.GetCursor() >= data && decoder.GetCursor() <= data + size,
                        "the decoder left its bytes");
    consumed = static_cast<std::size_t>(decoder.GetCursor() - data);
    return decoded;
  }

  /// Checks that object encodes to exactly the count bytes at data.
  static void CheckEncodesTo(const Detail::Type& type, const Object& object, const unsigned char* data,
                             std::size_t count, const char* failure) {
    Array<unsigned char> encoded;
    Data::Encoder encoder(encoded);
    type.encode(type, object, encoder);
    Vantor::Fuzz::Check(
        !encoder.IsFailed() && encoded.GetSize() == count && std::memcmp(encoded.GetData(), data, count) == 0, failure);
  }

  Reference<Library> library{&AquireLibrary()};
  Reference<TBindings> environment = TBindings::Create();
  Reference<Detail::ExecutableImpl> executable;
  Reference<Context> context;
};

}  // namespace Vantor::VM::Fuzz
