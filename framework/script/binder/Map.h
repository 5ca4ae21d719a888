#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/HashIndexedMap.h"
#include "framework/core/HashIndexedMapCore.h"
#include "framework/script/Circular.h"
#include "framework/script/Unaligned.h"
#include "framework/script/binder/Bind.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

// "Map": entries sorted by an unsigned 32- or 64-bit key, the raw bits of a
// key value of size class 4 or 8 (Int32 -1 sorts after 5; 0.0 and -0.0 are
// two keys). Object maps hold counted references, value maps the value's
// bytes, value size bytes each inside the entries. Both belong to the
// context that made them and never cross to another.
//
// Byte form, little-endian, without tag, version or length:
//
//   field   bytes    meaning
//   count   2        the number of entries; more than 65,535 fail the encoder
//   then per entry, in ascending key order:
//   key     4 or 8   the key's bits
//   value   varies   object map: the value type's own form
//                    value map: the value's value-size bytes
//
// Decoding empties the map first and reads nothing when fewer than 3 bytes
// remain. It takes keys in strictly ascending order only: at the first
// other one it stops, the cursor on that key, so lookups stay sound.

namespace Vantor::VM::Detail {

/// Writes the count of the byte form; false (the encoder failed, nothing
/// written) when it does not fit 16 bits.
bool EncodeEntryCount(unsigned int count, Data::Encoder& encoder);
/// Reads the count of the byte form; false, reading nothing, when fewer
/// than 3 bytes remain.
bool DecodeEntryCount(Data::Decoder& decoder, unsigned int& count) noexcept;

/// The entries (E, a HashIndexedMap or its byte-valued core, keyed by K)
/// and the parts every map shares: its own class record, the creating
/// context's id and, when kTracked, the link into that context's tracking
/// list.
template <class K, class E, bool kTracked>
class AbstractMap : public Object, public std::conditional_t<kTracked, Circular, Untracked> {
 public:
  using Key = K;
  using Entries = E;
  /// Counted on the thread of its context alone.
  static constexpr bool kPlainCounting = true;
  static constexpr unsigned int kKeySize = sizeof(K);
  static_assert(kKeySize == 4 || kKeySize == 8);

  /// entries: what the entries are made from.
  template <class... EntriesArg>
  AbstractMap(Context& context, const ObjectClass& objectClass, EntriesArg&&... entries)
      : Tracking(context, *this), mClass(&objectClass), mEntries(std::forward<EntriesArg>(entries)...) {
    SetOwner(context.GetId());
  }

  const ObjectClass& GetClass() const noexcept override { return *mClass; }

  Entries& GetEntries() noexcept { return mEntries; }
  const Entries& GetEntries() const noexcept { return mEntries; }

  /// "Clear": every entry goes, the values released in ascending key order;
  /// the entries' room stays.
  static void ClearAll(AbstractMap& map) noexcept { map.mEntries.Clear(); }
  /// "Clear" of a key: its entry goes, if it has one.
  static void Clear(AbstractMap& map, K key) noexcept { map.mEntries.Erase(key); }

 protected:
  /// The key at the decoder's cursor, not consumed; false when it is not
  /// after the map's last key, so appending it would break the order.
  static bool PeekKey(const AbstractMap& map, const Data::Decoder& decoder, K& key) noexcept {
    std::memcpy(&key, decoder.GetCursor(), sizeof(K));
    const Entries& entries = map.GetEntries();
    return entries.Empty() || entries.GetLast().key < key;
  }

 private:
  using Tracking = std::conditional_t<kTracked, Circular, Untracked>;

  const ObjectClass* mClass;
  Entries mEntries;
};

/// A map to objects of one type: a missing key reads as that type's null
/// instance in the creating context, which the map holds a count on. The
/// tracked kind (values of a type not flagged non-circular) drops its
/// entries when its context ends, which breaks cycles through it.
template <class K, bool kTracked>
class ObjectMap final : public AbstractMap<K, HashIndexedMap<K, Reference<Object, true>>, kTracked> {
  using Base = AbstractMap<K, HashIndexedMap<K, Reference<Object, true>>, kTracked>;

 public:
  /// The map type's default bytes: the value type record's address.
  ObjectMap(Context& context, const Type& mapType)
      : Base(context, *mapType.objectClass), mContext(context), mValueType(ValueTypeOf(mapType)),
        mNull(context.GetNull(mValueType)) {}

  /// The tracked kind passes the visit on to every value, then releases
  /// them all; true. The other keeps its entries; false.
  bool OnReleaseData(void*) override {
    if constexpr (kTracked) {
      // Taken out first: a value visited may be this map, whose visit
      // empties it while the loop runs.
      typename Base::Entries dropped;
      dropped.Swap(this->GetEntries());
      for (const auto& entry : dropped) VisitForRelease(*entry.value);
      return true;
    } else {
      return false;
    }
  }

  Context& GetContext() const noexcept { return mContext; }
  const Type& GetValueType() const noexcept { return *mValueType; }
  Object& GetNullValue() const noexcept { return *mNull; }

  static const Type* ValueTypeOf(const Type& mapType) noexcept {
    const Type* value = nullptr;
    std::memcpy(&value, mapType.defaultValue.GetData(), sizeof(value));
    return value;
  }

  /// The creation function of the map types of this class: an empty map.
  static Reference<Object> Create(Context& context, const Type& mapType) {
    return Reference<Object>(new (Heap{}) ObjectMap(context, mapType));
  }

  /// "opGet": the key's value, or the null instance; never adds an entry.
  static Object& opGet(ObjectMap& map, K key) noexcept {
    const Reference<Object, true>* found = map.GetEntries().SearchValue(key, nullptr);
    return found ? **found : *map.mNull;
  }

  /// "opSet": the key's entry (made holding the framework null object when
  /// absent) takes a count on value, then gives its old value's back.
  static void opSet(ObjectMap& map, K key, Object& value) {
    Reference<Object, true>& entry = map.GetEntries().Retrieve(key);
    entry = Reference<Object, true>(value);
  }

  struct Serializer {
    /// Fails the encoder for more entries than the count holds.
    static void Encode(const Type& type, const Object& object, Data::Encoder& encoder);
    /// Empties the map, then reads entries while a key and one byte remain;
    /// those read stay when the data runs short.
    static Reference<Object> Decode(Context& context, const Type& type, Object& object, Data::Decoder& decoder);
  };

 private:
  Context& mContext;
  const Type* mValueType;
  Reference<Object, true> mNull;
};

template <class K, bool kTracked>
void ObjectMap<K, kTracked>::Serializer::Encode(const Type&, const Object& object, Data::Encoder& encoder) {
  const auto& map = static_cast<const ObjectMap&>(object);
  if (!EncodeEntryCount(map.GetEntries().GetSize(), encoder)) return;
  const Type& valueType = *map.mValueType;
  for (const auto& entry : map.GetEntries()) {
    encoder.Write(&entry.key, sizeof(K));
    valueType.encode(valueType, *entry.value, encoder);
  }
}

template <class K, bool kTracked>
Reference<Object> ObjectMap<K, kTracked>::Serializer::Decode(Context& context, const Type&, Object& object,
                                                             Data::Decoder& decoder) {
  auto& map = static_cast<ObjectMap&>(object);
  Base::ClearAll(map);
  Reference<Object> result(&map);
  unsigned int count = 0;
  if (!DecodeEntryCount(decoder, count)) return result;
  const Type& valueType = *map.mValueType;
  if (!valueType.factory || !valueType.decode) return result;
  for (unsigned int i = 0; i < count; ++i) {
    K key;
    if (decoder.GetRemaining() < sizeof(K) + 1 || !Base::PeekKey(map, decoder, key)) break;
    decoder.Skip(sizeof(K));
    Reference<Object> fresh = valueType.factory(context, valueType);
    Reference<Object> decoded = valueType.decode(context, valueType, *fresh, decoder);
    map.GetEntries().Push(key, Reference<Object, true>(decoded.Get()));
  }
  return result;
}

/// A map to plain values of one value size: a missing key reads as the
/// type's default value. Each entry holds the value-size bytes (the length
/// of the default); the stack carries a value in its type's size class,
/// which is larger for a script structure, so the natives pad and drop the
/// bytes between the two.
template <class K>
class ValueMap final : public AbstractMap<K, Vantor::Detail::HashIndexedMapCore<K>, false> {
  using Base = AbstractMap<K, Vantor::Detail::HashIndexedMapCore<K>, false>;

 public:
  /// The default value: a copy of the map type's default bytes.
  ValueMap(Context& context, const Type& mapType)
      : Base(context, *mapType.objectClass, mapType.defaultValue.GetSize()) {
    mDefault.Reserve(mapType.defaultValue.GetSize());
    mDefault.Append(mapType.defaultValue.GetView());
  }

  const Array<unsigned char>& GetDefault() const noexcept { return mDefault; }

  static Reference<Object> Create(Context& context, const Type& mapType) {
    return Reference<Object>(new (Heap{}) ValueMap(context, mapType));
  }

  /// "opGet" (raw): map and key off the stack, the value pushed within the
  /// room the interpreter keeps for a native's result, then the map's count
  /// given back.
  static void opGet(const ExternalFunction& function, Context& context) {
    ValueStack& stack = context.GetStack();
    constexpr unsigned int kArguments = sizeof(Object*) + sizeof(K);
    unsigned char* top = stack.GetData() + stack.GetSize();
    stack.Shrink(kArguments);
    AssertResultRoom(stack, function.result.type->size);
    stack.SetSizeForOverwrite(static_cast<unsigned int>(Get(function, top) - stack.GetData()));
  }
  /// "opSet" (raw): value, key and map off the stack; the entry holds the
  /// value's first value-size bytes.
  static void opSet(const ExternalFunction& function, Context& context) {
    ValueStack& stack = context.GetStack();
    stack.SetSizeForOverwrite(static_cast<unsigned int>(Set(function, stack.GetData() + stack.GetSize()) - stack.GetData()));
  }

  /// The direct entries of "opGet" and "opSet": the same on the stack's top.
  /// A map released there frees only its entries' bytes.
  static unsigned char* Get(const ExternalFunction& function, unsigned char* top) noexcept {
    return Fetch(top, function.result.type->size);
  }
  static unsigned char* Set(const ExternalFunction& function, unsigned char* top) noexcept {
    return Store(top, function.parameters[2].type->size);
  }

  /// Get and Set for values whose value size fills their stack slot of
  /// kSize (4 or 8) bytes, Int32 and Float32 among them: the same bytes
  /// moved, the sizes known before the function records are read.
  template <unsigned int kSize>
  static unsigned char* GetWord(const ExternalFunction&, unsigned char* top) noexcept {
    const K key = Load<K>(top - sizeof(K));
    unsigned char* at = top - sizeof(K) - sizeof(Object*);
    Object* object = Load<Object*>(at);
    const auto& map = static_cast<const ValueMap&>(*object);
    VANTOR_ASSERT(map.GetEntries().GetValueSize() == kSize);
    std::memcpy(at, map.GetEntries().SearchValue(key, map.mDefault.GetData()), kSize);
    object->ReleaseSingleThread();
    return at + kSize;
  }
  template <unsigned int kSize>
  static unsigned char* SetWord(const ExternalFunction&, unsigned char* top) noexcept {
    const unsigned char* value = top - kSize;
    const K key = Load<K>(value - sizeof(K));
    unsigned char* at = top - kSize - sizeof(K) - sizeof(Object*);
    Object* object = Load<Object*>(at);
    auto& entries = static_cast<ValueMap&>(*object).GetEntries();
    VANTOR_ASSERT(entries.GetValueSize() == kSize);
    std::memcpy(entries.Retrieve(key), value, kSize);
    object->ReleaseSingleThread();
    return at;
  }

  struct Serializer {
    static void Encode(const Type& type, const Object& object, Data::Encoder& encoder);
    /// All or nothing: the map ends empty when the announced entries do not
    /// fit the bytes left, or when a key is out of order.
    static Reference<Object> Decode(Context& context, const Type& type, Object& object, Data::Decoder& decoder);
  };

 private:
  /// The value of the key on top (the map below it) in a stack slot of
  /// slot bytes where the map was, padded with zeros; the map's count given
  /// back.
  static unsigned char* Fetch(unsigned char* top, unsigned int slot) noexcept {
    const K key = Load<K>(top - sizeof(K));
    unsigned char* at = top - sizeof(K) - sizeof(Object*);
    Object* object = Load<Object*>(at);
    const auto& map = static_cast<const ValueMap&>(*object);
    const unsigned int size = std::min(map.GetEntries().GetValueSize(), slot);
    if (size) std::memcpy(at, map.GetEntries().SearchValue(key, map.mDefault.GetData()), size);
    if (slot > size) std::memset(at + size, 0, slot - size);
    object->ReleaseSingleThread();
    return at + slot;
  }
  /// The value in the top slot of slot bytes (key and map below it) stored
  /// as its first value-size bytes; the map's count given back.
  static unsigned char* Store(unsigned char* top, unsigned int slot) noexcept {
    const unsigned char* value = top - slot;
    const K key = Load<K>(value - sizeof(K));
    unsigned char* at = top - slot - sizeof(K) - sizeof(Object*);
    Object* object = Load<Object*>(at);
    auto& entries = static_cast<ValueMap&>(*object).GetEntries();
    const unsigned int size = entries.GetValueSize();
    unsigned char* entry = entries.Retrieve(key);
    // A slot is never narrower than its value; zeros keep an entry whole if one were.
    const unsigned int copied = std::min(size, slot);
    if (copied) std::memcpy(entry, value, copied);
    if (size > copied) std::memset(entry + copied, 0, size - copied);
    object->ReleaseSingleThread();
    return at;
  }

  Array<unsigned char> mDefault;
};

template <class K>
void ValueMap<K>::Serializer::Encode(const Type&, const Object& object, Data::Encoder& encoder) {
  const auto& entries = static_cast<const ValueMap&>(object).GetEntries();
  if (!EncodeEntryCount(entries.GetSize(), encoder)) return;
  for (const auto& entry : entries) {
    encoder.Write(&entry.key, sizeof(K));
    encoder.Write(entry.value, entries.GetValueSize());
  }
}

template <class K>
Reference<Object> ValueMap<K>::Serializer::Decode(Context&, const Type&, Object& object, Data::Decoder& decoder) {
  auto& map = static_cast<ValueMap&>(object);
  Base::ClearAll(map);
  Reference<Object> result(&map);
  unsigned int count = 0;
  if (!DecodeEntryCount(decoder, count)) return result;
  const std::size_t size = map.GetEntries().GetValueSize();
  if (count * (sizeof(K) + size) > decoder.GetRemaining()) return result;
  for (unsigned int i = 0; i < count; ++i) {
    K key;
    if (!Base::PeekKey(map, decoder, key)) {
      Base::ClearAll(map);
      return result;
    }
    decoder.Skip(sizeof(K));
    decoder.Read(map.GetEntries().Push(key), size);
  }
  return result;
}

/// Registers the template "Map" (key type, value type).
void BindMap(TBindings& environment);

/// The instantiation of "Map": a type and its four natives for a key type
/// of size class 4 or 8 that is no object type, else nothing.
struct InstantiateMap {
  static void Call(TBindings& environment, Key32 nameSpace, CStringView name, TBindings::TypeList arguments);
};

}  // namespace Vantor::VM::Detail
