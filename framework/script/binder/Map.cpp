/*
 * Adds the script template Map to a binding registry and builds a concrete map type for each
 * accepted pair of key and value types. BindMap registers the template with InstantiateMap::Call
 * as its callback; Call checks the two types and picks a registrar by key width and value kind.
 * RegisterInstance then creates the type, its natives and, where values allow it, its serializer.
 * The two entry count functions write and read the 2-byte count that precedes serialized entries.
 */
#include "framework/script/binder/Map.h"

#include <array>
#include <cstdint>

namespace Vantor::VM::Detail {

namespace {

/// What a map's values are, which picks its native class.
enum class Values : unsigned char { kTrackedObjects, kObjects, kPlain };

// Both object kinds use ObjectMap and differ in its tracking argument; plain values take the
// specialisation below.
template <class K, Values kValues>
struct MapClass {
  using Type = ObjectMap<K, kValues == Values::kTrackedObjects>;
};
template <class K>
struct MapClass<K, Values::kPlain> {
  using Type = ValueMap<K>;
};

constexpr Description kGet{"key", "map[key]: the value of key, the value type's null without one."};
constexpr Description kSet{"key, value", "map[key] = value: stores value under key."};

/// Registers the instance type over key and value and its four natives.
template <class K, Values kValues>
void RegisterInstance(TBindings& environment, CStringView name, const Type& key, const Type& value) {
  using Map = typename MapClass<K, kValues>::Type;
  constexpr bool kPlain = kValues == Values::kPlain;
  Bindings& registry = environment;
  const ObjectClass& record = registry.AquireObjectRTTI(Object::kObjectType, 0, kGlobalNamespace, name);
  // The type's default bytes carry what a map must know about its values: the default value itself
  // for plain ones, the value type's address for objects.
  Array<unsigned char> defaults;
  if constexpr (kPlain) {
    // The default value's bytes, as many as the value size.
    defaults.Append(value.defaultValue.GetView());
    // The length doubles as the entries' value size, so a 4-byte default with a data size of 1
    // keeps just its first byte.
    if (defaults.GetSize() > value.dataSize) defaults.SetSize(value.dataSize);
  } else {
    // Only the address is stored, so the value type must outlive the map type.
    const Type* pointer = &value;
    defaults.SetSizeForOverwrite(sizeof(pointer));
    std::memcpy(defaults.GetData(), &pointer, sizeof(pointer));
  }
  // Plain values cannot refer back to the map; a map of objects can be part of a cycle unless its
  // value type rules that out.
  const bool nonCircular = kPlain || (value.flags & Type::kNonCircular) != 0;
  const Type* type = registry.RegisterObjectType(record, kGlobalNamespace, name, nonCircular, false, &Map::Create,
                                                 defaults.GetView(), {});
  const Argument self(type);
  const Argument keyArgument(&key);
  const Argument valueArgument(&value);
  const Argument none(registry.GetVoid());
  // Registers a native and marks it as a method. The registry hands the function back as const,
  // hence the cast to set the flag.
  const auto method = [&](BinderEntry binder, const char* native, const Argument& result,
                          ArrayViewOfType<const Argument> parameters, const Description& description) {
    const ExternalFunction& function = registry.RegisterFunction(true, binder, type->nameSpace, native,
                                                                 ExternalFunction::Standard, result, parameters, {}, {});
    const_cast<ExternalFunction&>(function).flags |= ExternalFunction::kMethod;
    Describe(function, description);
  };
  const Argument whole[] = {self};
  const Argument keyed[] = {self, keyArgument};
  const Argument stored[] = {self, keyArgument, valueArgument};
  // Both natives are called Clear and are told apart by their parameters: the map alone, or the
  // map and a key.
  method(reinterpret_cast<BinderEntry>(&FastBinder<&Map::ClearAll>::Call), "Clear", none, ViewOf(whole),
         {"", "Removes every entry."});
  method(reinterpret_cast<BinderEntry>(&FastBinder<&Map::Clear>::Call), "Clear", none, ViewOf(keyed),
         {"key", "Removes the entry of key."});
  if constexpr (kPlain) {
    // One ValueMap class serves plain values of different sizes, so opGet and opSet receive the
    // size as payload bytes.
    const std::uint32_t size = value.dataSize;
    unsigned char payload[sizeof(size)];
    std::memcpy(payload, &size, sizeof(size));
    const ExternalFunction& get = Describe(
        registry.RegisterFunction(false, reinterpret_cast<BinderEntry>(&Map::opGet), type->nameSpace, "opGet",
                                  ExternalFunction::Standard, valueArgument, ViewOf(keyed), {}, ViewOf(payload)),
        kGet);
    const ExternalFunction& set =
        Describe(registry.RegisterFunction(false, reinterpret_cast<BinderEntry>(&Map::opSet), type->nameSpace, "opSet",
                                           ExternalFunction::Standard, none, ViewOf(stored), {}, ViewOf(payload)),
                 kSet);
    // The word entries move the whole slot: the entries' value size (the default's length) must fill it.
    const bool word = value.dataSize == value.size && defaults.GetSize() == value.size &&
                      (value.size == 4 || value.size == 8);
    // A 4-byte value filling a 4-byte slot gets GetWord<4>, while a 1-byte value in such a slot
    // falls back to the general Get. The setter is chosen the same way.
    const_cast<ExternalFunction&>(get).direct =
        !word ? &Map::Get : value.size == 4 ? &Map::template GetWord<4> : &Map::template GetWord<8>;
    const_cast<ExternalFunction&>(set).direct =
        !word ? &Map::Set : value.size == 4 ? &Map::template SetWord<4> : &Map::template SetWord<8>;
  } else {
    method(reinterpret_cast<BinderEntry>(&FastBinder<&Map::opGet>::Call), "opGet", valueArgument, ViewOf(keyed), kGet);
    method(reinterpret_cast<BinderEntry>(&FastBinder<&Map::opSet>::Call), "opSet", none, ViewOf(stored), kSet);
  }
  // Decided once, at registration, so the value type must already have its encoder. A map of
  // plain-valued maps qualifies, because the inner type received one here.
  if (kPlain || value.encode) {
    Type& writable = const_cast<Type&>(*type);
    writable.encode = &Map::Serializer::Encode;
    writable.decode = &Map::Serializer::Decode;
  }
}

using Registrar = void (*)(TBindings&, CStringView, const Type&, const Type&);

/// The six kinds: by key width (32, 64 bits), then by values.
constexpr std::array<std::array<Registrar, 3>, 2> kRegistrars = {{
    {&RegisterInstance<unsigned int, Values::kTrackedObjects>, &RegisterInstance<unsigned int, Values::kObjects>,
     &RegisterInstance<unsigned int, Values::kPlain>},
    {&RegisterInstance<unsigned long long, Values::kTrackedObjects>,
     &RegisterInstance<unsigned long long, Values::kObjects>, &RegisterInstance<unsigned long long, Values::kPlain>},
}};

Values ValuesOf(const Type& value) noexcept {
  if (!value.IsObjectType()) return Values::kPlain;
  return (value.flags & Type::kNonCircular) ? Values::kObjects : Values::kTrackedObjects;
}

}  // namespace

// A false result means the encoder is already marked as failed and the caller should write no
// entries. The low byte goes first, so 300 becomes 44, 1.
bool EncodeEntryCount(unsigned int count, Data::Encoder& encoder) {
  if (count > 0xFFFF) {
    encoder.Fail();
    return false;
  }
  const unsigned char bytes[2] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8)};
  encoder.Write(bytes, 2);
  return true;
}

bool DecodeEntryCount(Data::Decoder& decoder, unsigned int& count) noexcept {
  // Entries need at least one byte after the count. With less left, nothing is read and count
  // stays unset, so callers must test the result first.
  if (decoder.GetRemaining() < 3) return false;
  unsigned char bytes[2];
  decoder.Read(bytes, 2);
  count = bytes[0] | (bytes[1] << 8);
  return true;
}

void InstantiateMap::Call(TBindings& environment, Key32, CStringView name, TBindings::TypeList arguments) {
  // Unsuitable arguments end the call without registering a type; the same goes for object keys
  // and keys that are not 4 or 8 bytes wide below.
  if (arguments.GetSize() != 2 || !arguments[0] || !arguments[1]) return;
  const Type& key = *arguments[0];
  const Type& value = *arguments[1];
  if (key.IsObjectType() || (key.size != 4 && key.size != 8)) return;
  const unsigned int width = key.size == 4 ? 0 : 1;
  // The enumerator's value is the column, so Values and the table rows must keep the same order:
  // an 8-byte key with plain values picks row 1, column 2.
  kRegistrars[width][static_cast<unsigned int>(ValuesOf(value))](environment, name, key, value);
}

void BindMap(TBindings& environment) {
  Bindings& registry = environment;
  registry.SetStaticString(Key32("Map"), CStringView("Map"));
  // The 2 is the number of type arguments, which Call checks again.
  Describe(environment.RegisterTemplateType(kGlobalNamespace, "Map", 2, &InstantiateMap::Call),
           "Values of TYPE2 by keys of TYPE1 (a Key32 or another 4- or 8-byte value).");
}

}  // namespace Vantor::VM::Detail
