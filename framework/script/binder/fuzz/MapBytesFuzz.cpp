// Map bytes over any input, decoded by both families and both key widths:
// Int32 to Int32 and 64-bit keys to UInt8 (value maps), Int32 to Int32 boxes
// and 64-bit keys to String (object maps). The decoder never reads past the
// end, keys come out strictly ascending, a value map is all or nothing, and
// a map that read every announced entry whole encodes to the bytes it took.

#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/script/binder/Map.h"
#include "framework/script/binder/fuzz/FuzzProgram.h"

#include <cstddef>

namespace {

using namespace Vantor;
using namespace Vantor::VM::Detail;

struct Setup : VM::Fuzz::FuzzProgram {
  Setup() {
    Bindings& registry = *environment;
    const Type* wide = ValueType(0x7F2E, "Wide", 8);
    const Type* box = registry.GetTypes({kGlobalNamespace, Key32("ObjectOf@Int32")}, 1)[0].Get();
    ints = Instance("Map", {registry.GetInt32(), registry.GetInt32()});
    bytes = Instance("Map", {wide, registry.GetUInt8()});
    boxes = Instance("Map", {registry.GetInt32(), box});
    strings = Instance("Map", {wide, registry.GetString()});
    Link();
  }

  const Type* ints = nullptr;
  const Type* bytes = nullptr;
  const Type* boxes = nullptr;
  const Type* strings = nullptr;
};

template <class Map>
void CheckAscending(const Map& map) {
  const auto& entries = map.GetEntries();
  for (unsigned int i = 1; i < entries.GetSize(); ++i)
    Fuzz::Check(entries[i - 1].key < entries[i].key, "decoded keys are not strictly ascending");
}

/// Decodes data as type into a map of its own and checks the keys ascend;
/// the bytes taken through consumed.
template <class Map>
const Map& DecodeMap(Setup& setup, const Type& type, const unsigned char* data, std::size_t size,
                     Reference<Object>& decoded, std::size_t& consumed) {
  Reference<Object> made = type.factory(*setup.context, type);
  decoded = setup.Decode(type, *made, data, size, consumed);
  Fuzz::Check(decoded.Get() == made.Get(), "a map decoded into another object");
  const auto& map = static_cast<const Map&>(*decoded);
  CheckAscending(map);
  return map;
}

void CheckEncodesBack(const Type& type, const Object& map, const unsigned char* data, std::size_t consumed) {
  Setup::CheckEncodesTo(type, map, data, consumed, "a fully decoded map encodes to other bytes");
}

template <class K>
void Values(Setup& setup, const Type& type, const unsigned char* data, std::size_t size) {
  Reference<Object> decoded;
  std::size_t consumed = 0;
  const auto& map = DecodeMap<ValueMap<K>>(setup, type, data, size, decoded, consumed);
  if (size < 3) {
    Fuzz::Check(consumed == 0 && map.GetEntries().Empty(), "short data was read");
    return;
  }
  const unsigned int count = data[0] | (data[1] << 8);
  const unsigned int read = map.GetEntries().GetSize();
  Fuzz::Check(read == 0 || read == count, "a value map kept part of its entries");
  if (read == count) CheckEncodesBack(type, map, data, consumed);
}

template <class K>
void Objects(Setup& setup, const Type& type, const unsigned char* data, std::size_t size, std::size_t entrySize) {
  Reference<Object> decoded;
  std::size_t consumed = 0;
  const auto& map = DecodeMap<ObjectMap<K, false>>(setup, type, data, size, decoded, consumed);
  if (size < 3) {
    Fuzz::Check(consumed == 0 && map.GetEntries().Empty(), "short data was read");
    return;
  }
  const unsigned int count = data[0] | (data[1] << 8);
  Fuzz::Check(map.GetEntries().GetSize() <= count, "more entries than announced");
  // A value cut short stays as made, so only whole entries encode back.
  if (entrySize && map.GetEntries().GetSize() == count && consumed == 2 + count * entrySize)
    CheckEncodesBack(type, map, data, consumed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static Setup& setup = *new Setup();
  if (size > (1u << 20)) return 0;
  Values<unsigned int>(setup, *setup.ints, data, size);
  Values<unsigned long long>(setup, *setup.bytes, data, size);
  Objects<unsigned int>(setup, *setup.boxes, data, size, 8);
  // A decoded string may encode in another form (a lone surrogate), so only the reading is checked.
  Objects<unsigned long long>(setup, *setup.strings, data, size, 0);
  return 0;
}
