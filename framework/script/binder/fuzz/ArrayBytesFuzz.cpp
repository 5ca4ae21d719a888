// Script array bytes over any input: decoded as an array of Int32, of
// String, of arrays of Int32 and of arrays of String. The decoder never
// reads past the end; an Int32 array takes nothing, its count, or its count
// and elements; the encoding of a decoded array decodes to an array of the
// same encoding.

#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/binder/fuzz/FuzzProgram.h"

#include <cstddef>
#include <cstring>

namespace {

using namespace Vantor;
using namespace Vantor::VM::Detail;

struct Setup : VM::Fuzz::FuzzProgram {
  Setup() {
    Bindings& registry = *environment;
    ints = Instance("Array", {registry.GetInt32()});
    strings = Instance("Array", {registry.GetString()});
    nestedInts = Instance("Array", {ints});
    nestedStrings = Instance("Array", {strings});
    Link();
  }

  const Type* ints = nullptr;
  const Type* strings = nullptr;
  const Type* nestedInts = nullptr;
  const Type* nestedStrings = nullptr;
};

/// The decoded array and the bytes it took.
Reference<Object> Decode(Setup& setup, const Type& type, const unsigned char* data, std::size_t size,
                         std::size_t& consumed) {
  Reference<Object> decoded = setup.Decode(type, *setup.context->GetNull(&type), data, size, consumed);
  Fuzz::Check(decoded->GetClass().Is(*type.objectClass), "a decoded array is not of its type");
  return decoded;
}

Array<unsigned char> Encode(const Type& type, const Object& array) {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  type.encode(type, array, encoder);
  Fuzz::Check(!encoder.IsFailed(), "a decoded array does not encode");
  return bytes;
}

void RoundTrip(Setup& setup, const Type& type, const unsigned char* data, std::size_t size) {
  std::size_t consumed = 0;
  Reference<Object> decoded = Decode(setup, type, data, size, consumed);
  const Array<unsigned char> once = Encode(type, *decoded);
  std::size_t again = 0;
  Reference<Object> redecoded = Decode(setup, type, once.GetData(), once.GetSize(), again);
  const Array<unsigned char> twice = Encode(type, *redecoded);
  Fuzz::Check(once.GetSize() == twice.GetSize() && std::memcmp(once.GetData(), twice.GetData(), once.GetSize()) == 0,
              "an encoded array decodes to another encoding");
}

void Ints(Setup& setup, const unsigned char* data, std::size_t size) {
  std::size_t consumed = 0;
  Reference<Object> decoded = Decode(setup, *setup.ints, data, size, consumed);
  const auto& array = static_cast<ArrayOfKind<VM::IntegralOfSize<4>>&>(*decoded);
  if (size < 3) {
    Fuzz::Check(consumed == 0 && array.GetSize() == 0, "a short input was read");
    return;
  }
  const unsigned int count = data[0] | (data[1] << 8);
  const bool whole = std::size_t{count} * 4 <= size - 2;
  Fuzz::Check(consumed == (whole ? 2 + std::size_t{count} * 4 : 2), "the bytes read are not the count's");
  Fuzz::Check(array.GetSize() == (whole ? count : 0), "the size is not the count");
  if (!whole) return;
  Setup::CheckEncodesTo(*setup.ints, array, data, consumed, "a decoded array encodes to other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static Setup& setup = *new Setup();
  if (size > (1u << 16)) return 0;
  Ints(setup, data, size);
  RoundTrip(setup, *setup.ints, data, size);
  RoundTrip(setup, *setup.strings, data, size);
  RoundTrip(setup, *setup.nestedInts, data, size);
  RoundTrip(setup, *setup.nestedStrings, data, size);
  return 0;
}
