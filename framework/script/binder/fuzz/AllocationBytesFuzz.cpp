// Allocation bytes over any input: decoded as an allocation of Int32 and of a
// structure of three Int32 in 16-byte slots. The decoder never reads past the
// end; a decode that read all its elements encodes back to the bytes it took.

#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/script/binder/Allocation.h"
#include "framework/script/binder/fuzz/FuzzProgram.h"

#include <cstddef>

namespace {

using namespace Vantor;
using namespace Vantor::VM::Detail;

struct Setup : VM::Fuzz::FuzzProgram {
  Setup() {
    Bindings& registry = *environment;
    ints = Instance("Allocation", {registry.GetInt32()});
    triples = Instance("Allocation", {ValueType(0x7F1E, "Triple", 16, 12)});
    Link();
  }

  const Type* ints = nullptr;
  const Type* triples = nullptr;
};

void RoundTrip(Setup& setup, const Type& type, unsigned int valueSize, const unsigned char* data, std::size_t size) {
  Object& current = *setup.context->GetNull(&type);
  std::size_t consumed = 0;
  Reference<Object> decoded = setup.Decode(type, current, data, size, consumed);
  if (decoded.Get() == &current) {
    Fuzz::Check(consumed == 0, "a kept allocation consumed bytes");
    return;
  }
  Fuzz::Check(decoded->GetClass().Is(*type.objectClass), "a decoded allocation is not of its type");
  const unsigned int count = data[0] | (data[1] << 8);
  // A count of 0 makes one zero element; short elements leave all zero.
  if (consumed == 2 && (count == 0 || std::size_t{count} * valueSize > size - 2)) return;
  Fuzz::Check(consumed == 2 + std::size_t{count} * valueSize, "the elements read are not the count's");
  Setup::CheckEncodesTo(type, *decoded, data, consumed, "a decoded allocation encodes to other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static Setup& setup = *new Setup();
  if (size > (1u << 20)) return 0;
  RoundTrip(setup, *setup.ints, 4, data, size);
  RoundTrip(setup, *setup.triples, 12, data, size);
  return 0;
}
