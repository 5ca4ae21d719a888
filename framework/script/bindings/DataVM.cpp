/*
 * Gives scripts a store of objects addressed by type and key, along with functions that pack
 * values into byte arrays and convert bytes to and from hex text. Bind registers the store type
 * first and then templates; when a script uses one, its instantiator checks the argument types and
 * registers a concrete function whose payload carries the types its binder will need. Binders then
 * pop their arguments from the context's stack in reverse order, work on the store and push a
 * result. Plain values are kept in boxes, so that the store holds nothing but objects. Two further
 * functions copy objects and whole stores into another context.
 */
#include "framework/script/bindings/DataVM.h"

#include "framework/core/ByteTables.h"
#include "framework/core/Conversions.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Hex.h"
#include "framework/script/Context.h"
#include "framework/script/Executable.h"
#include "framework/script/Log.h"
#include "framework/script/ThreadCrossing.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/system/DebugPrint.h"

#include <cstdint>
#include <cstring>

namespace Vantor::DataVM {

using VM::Context;
using VM::Detail::Argument;
using VM::Detail::BinderEntry;
using VM::Detail::Bindings;
using VM::Detail::ExternalFunction;
using VM::Detail::kGlobalNamespace;
using VM::Detail::Type;
using VM::Detail::ValueStack;
using Bytes = VM::DynamicArray<unsigned char>;

namespace {

constexpr Key32 kValueMember{"value"};
constexpr const char kCopyFailed[] = "cross-context copy failed";

// The cast only serves to reach lookup functions; both callers here search for a type and change
// nothing in the registry.
Bindings& RegistryOf(const Context& context) { return const_cast<Bindings&>(context.GetExecutable().GetBindings()); }

/// The entries of one stored type: [index × 2^32, (index + 1) × 2^32).
Vantor::RangeImpl<const Data::Dynamic::Entries> EntriesOf(const Data::Dynamic& store, unsigned int index) {
  // The type index fills the upper 32 bits of an address and the key the lower, so one type's
  // entries lie side by side. Index 5 gives the range from 5 * 2^32 up to, but not including, 6 *
  // 2^32. The 1ull makes the sum 64 bits wide before the shift.
  return {store.GetEntries(), Address(index, Key32(0u)), Address(static_cast<std::uint64_t>(index + 1ull) << 32)};
}

/// What a function's binder reads from its record: pointers and numbers
/// written one after the other.
template <class T>
T PayloadAt(const ExternalFunction& function, unsigned int at) noexcept {
  // Copied bytewise because a payload gives no alignment for T. Type and offset have to match what
  // MakePayload wrote, as nothing checks them here.
  T value;
  std::memcpy(&value, function.payload.GetData() + at, sizeof(T));
  return value;
}

template <class... T>
Array<unsigned char> MakePayload(const T&... values) {
  // Values are appended in argument order at their exact sizes with no padding, so two pointers
  // land at offsets 0 and 8. The argument's static type decides the width: a number read back as
  // 16 bits has to be cast to 16 bits before it is passed in.
  Array<unsigned char> bytes;
  (bytes.Append(ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(&values), sizeof(T))), ...);
  return bytes;
}

void PushObject(ValueStack& stack, Object& object) {
  // This count belongs to the stack slot. Callers keep the counts they hold themselves and must
  // push before giving up whatever keeps the object alive.
  object.Retain();
  VM::Detail::AssertResultRoom(stack, sizeof(Object*));
  VM::Detail::Push(stack, &object);
}

/// The value of a box at the offset its "value" member names.
unsigned char* BoxValue(Object& box, const Type& boxType) noexcept {
  // Member offsets count from the start of the object, header included, so the offset is added to
  // the box's own address. The box type must have a "value" member.
  unsigned int offset = 0;
  for (const VM::Detail::Member& member : boxType.members)
    if (member.name == kValueMember) offset = static_cast<unsigned int>(member.variable.GetOffset());
  return reinterpret_cast<unsigned char*>(&box) + offset;
}

/// The stored type of a value of type: the type itself for an object type,
/// else its "ObjectOf" box; null when there is none.
const Type* StoredTypeOf(VM::TBindings& environment, const Type* type) {
  // A null type passes through as null, so instantiators can test the result once for both a
  // missing type and a missing box.
  if (!type) return nullptr;
  if (type->IsObjectType()) return type;
  const Type* const arguments[] = {type};
  return environment.InstantiateTemplateType({kGlobalNamespace, Key32("ObjectOf")}, VM::Detail::ViewOf(arguments));
}

// Finds the type that Bind registers for the store's class. Instantiators register nothing when it
// is null.
const Type* DynamicTypeOf(const Bindings& registry) {
  return registry.GetTypeByRTTID(Data::Dynamic::kObjectType.GetTypeIndex());
}

const Type* ByteArrayTypeOf(VM::TBindings& environment) {
  Bindings& registry = environment;
  const Type* const arguments[] = {registry.GetUInt8()};
  return VM::Detail::InstantiateTemplateContainer<Bytes>(environment, "Array", VM::Detail::ViewOf(arguments));
}

/// A new box of boxType for the context holding size bytes from value.
Reference<Object> MakeBox(Context& context, const Type& boxType, const unsigned char* value, unsigned int size) {
  // The box type must have a creation function. Callers pass the value type's dataSize, which
  // leaves out any padding of its stack slot.
  Reference<Object> box = boxType.factory(context, boxType);
  box->SetOwner(context.GetId());
  std::memcpy(BoxValue(*box, boxType), value, size);
  return box;
}

void Log(CStringView text) { Debug::Detail::Print(VM::log, Debug::kLogFailure, text); }

// --- Entry access -----------------------------------------------------------
//
// Stacks on entry, the last argument on top:
//   Clear      store [key]                         payload: index of S (4)
//   opSet      store key value-or-address          payload: box, value type (16), or none
//   opGet      store key                           payload: box, value type (16), or none
//   Query      store key [fallback]                payload: element type (8)

void ClearAll(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  // Popping hands the stack's count on the object to this binder, which must release it exactly
  // once, after the last use of the store. The other binders follow the same rule.
  Object* store = VM::Detail::Pop<Object*>(stack);
  static_cast<Data::Dynamic&>(*store).RemoveAll(PayloadAt<unsigned int>(function, 0));
  store->Release();
}

void ClearOne(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  const Key32 key = VM::Detail::Pop<Key32>(stack);
  Object* store = VM::Detail::Pop<Object*>(stack);
  // The payload holds the id of the stored type, so for a plain value this is the id of its box,
  // the same one SetValue stores under.
  static_cast<Data::Dynamic&>(*store).OnRemoveObject(Address(PayloadAt<unsigned int>(function, 0), key));
  store->Release();
}

void SetObject(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  Object* value = VM::Detail::Pop<Object*>(stack);
  const Key32 key = VM::Detail::Pop<Key32>(stack);
  Object* store = VM::Detail::Pop<Object*>(stack);
  // This takes a count of its own, separate from the one popped off the stack, which is given back
  // below once the store call is done.
  Reference<Object> stored(value);
  // The entry is filed under the declared type of the parameter and not under the class of the
  // object passed, so reading it back takes the same declared type.
  static_cast<Data::Dynamic&>(*store).OnStoreObject(Address(function.parameters[2].type->id, key), stored);
  value->Release();
  store->Release();
}

void SetValue(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  // A plain value comes as an address, since InstantiateSet declares the parameter that way; there
  // is no count to release for it.
  const auto* value = VM::Detail::Pop<const unsigned char*>(stack);
  const Key32 key = VM::Detail::Pop<Key32>(stack);
  Object* store = VM::Detail::Pop<Object*>(stack);
  const Type& box = *PayloadAt<const Type*>(function, 0);
  const Type& valueType = *PayloadAt<const Type*>(function, 8);
  // Every assignment makes a new box instead of writing into the present one, so a holder of the
  // earlier box keeps its old value.
  Reference<Object> stored = MakeBox(context, box, value, valueType.dataSize);
  static_cast<Data::Dynamic&>(*store).OnStoreObject(Address(box.id, key), stored);
  store->Release();
}

/// The entry at address, made by type's creation function and stored
/// there when there is none.
Object& Aquire(Data::Dynamic& store, Address address, Context& context, const Type& type) {
  // Stays null unless the query finds an entry, which is how an absent one is told apart.
  Object* found = nullptr;
  store.OnQueryObject(address, found);
  if (found) return *found;
  Reference<Object> made = type.factory(context, type);
  made->SetOwner(context.GetId());
  // After the return only the store keeps a new object alive, because the local reference is
  // dropped. Callers have to push or copy the result before they release the store.
  Object& object = *made;
  store.OnStoreObject(address, made);
  return object;
}

void GetObject(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  const Key32 key = VM::Detail::Pop<Key32>(stack);
  Object* store = VM::Detail::Pop<Object*>(stack);
  // The declared result names the entry's type, so nothing is read from the payload.
  const Type& type = *function.result.type;
  // Pushed before the store is released: that release may drop the last count on the store and
  // with it the entry's.
  PushObject(stack, Aquire(static_cast<Data::Dynamic&>(*store), Address(type.id, key), context, type));
  store->Release();
}

void GetValue(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  const Key32 key = VM::Detail::Pop<Key32>(stack);
  Object* store = VM::Detail::Pop<Object*>(stack);
  const Type& box = *PayloadAt<const Type*>(function, 0);
  const Type& valueType = *PayloadAt<const Type*>(function, 8);
  Object* entry = &Aquire(static_cast<Data::Dynamic&>(*store), Address(box.id, key), context, box);
  const unsigned int top = stack.GetSize();
  VM::Detail::AssertResultRoom(stack, valueType.size);
  // Growing the stack leaves the new bytes undefined, so the whole slot is cleared first and then
  // only the data bytes are copied in. With size 8 and dataSize 5, bytes 5 to 7 come out as zero.
  stack.SetSizeForOverwrite(top + valueType.size);
  std::memset(stack.GetData() + top, 0, valueType.size);
  std::memcpy(stack.GetData() + top, BoxValue(*entry, box), valueType.dataSize);
  store->Release();
}

void Query(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  // Only the form with three parameters has a fallback on the stack; popping one in the shorter
  // form would take the key's bytes for a pointer.
  Object* fallback = function.parameters.GetSize() == 3 ? VM::Detail::Pop<Object*>(stack) : nullptr;
  const Key32 key = VM::Detail::Pop<Key32>(stack);
  Object* store = VM::Detail::Pop<Object*>(stack);
  const Type& type = *PayloadAt<const Type*>(function, 0);
  // The query replaces this only when there is an entry, so the fallback or the type's null object
  // becomes the result without anything being stored.
  Object* found = fallback ? fallback : context.GetNull(&type);
  static_cast<Data::Dynamic&>(*store).OnQueryObject(Address(type.id, key), found);
  // The result may be the fallback itself, so it gets its new count before the fallback's old one
  // is given up.
  PushObject(stack, *found);
  if (fallback) fallback->Release();
  store->Release();
}

// --- Instantiators -------------------------------------------------------------

void RegisterRaw(Bindings& registry, void (*binder)(const ExternalFunction&, Context&), Key32 nameSpace,
                 CStringView name, const Argument& result, ArrayViewOfType<const Argument> parameters,
                 ArrayViewOfType<const Argument> templateArguments, const Array<unsigned char>& payload) {
  // The cast drops the binder's own signature, and such a binder handles the stack by itself. The
  // result, parameters and payload passed here therefore have to agree with what it pops, pushes
  // and reads.
  registry.RegisterFunction(false, reinterpret_cast<BinderEntry>(binder), nameSpace, name, ExternalFunction::Standard,
                            result, parameters, templateArguments, payload.GetView());
}

void InstantiateClear(VM::TBindings& environment, Key32 nameSpace, CStringView name,
                      VM::TBindings::ArgumentList templateArguments, VM::TBindings::ArgumentList argumentTypes) {
  // Returning early registers no function, which is how the instantiators here turn a call down.
  if (templateArguments.GetSize() != 1 || argumentTypes.Empty() || argumentTypes.GetSize() > 2) return;
  Bindings& registry = environment;
  const Type* stored = StoredTypeOf(environment, templateArguments[0].type);
  const Type* store = DynamicTypeOf(registry);
  if (!stored || !store) return;
  // Both parameters are written down, but the view below takes only as many as the call has: one
  // for ClearAll, two for ClearOne.
  const Argument parameters[] = {Argument(store), Argument(registry.GetKey32())};
  RegisterRaw(registry, argumentTypes.GetSize() == 1 ? &ClearAll : &ClearOne, nameSpace, name,
              Argument(registry.GetVoid()), {parameters, argumentTypes.GetSize()}, templateArguments,
              MakePayload(stored->id));
}

void InstantiateSet(VM::TBindings& environment, Key32 nameSpace, CStringView name, VM::TBindings::ArgumentList,
                    VM::TBindings::ArgumentList argumentTypes) {
  if (argumentTypes.GetSize() != 3) return;
  Bindings& registry = environment;
  const Type* value = argumentTypes[2].type;
  const Type* stored = StoredTypeOf(environment, value);
  const Type* store = DynamicTypeOf(registry);
  if (!stored || !store) return;
  const bool object = value->IsObjectType();
  // The 1 marks a parameter passed by address, which SetValue pops as a pointer; with 0 the object
  // itself is on the stack, as SetObject expects.
  const Argument parameters[] = {Argument(store), Argument(registry.GetKey32()), Argument(value, object ? 0 : 1)};
  RegisterRaw(registry, object ? &SetObject : &SetValue, nameSpace, name, Argument(registry.GetVoid()),
              VM::Detail::ViewOf(parameters), {}, object ? Array<unsigned char>() : MakePayload(stored, value));
}

void InstantiateGet(VM::TBindings& environment, Key32 nameSpace, CStringView name,
                    VM::TBindings::ArgumentList templateArguments, VM::TBindings::ArgumentList argumentTypes) {
  if (argumentTypes.GetSize() != 2 || templateArguments.GetSize() != 1) return;
  Bindings& registry = environment;
  const Type* type = templateArguments[0].type;
  const Type* stored = StoredTypeOf(environment, type);
  const Type* store = DynamicTypeOf(registry);
  // Reading an absent entry creates it, so a type without a creation function cannot be read this
  // way. Query has no such condition, because it never creates.
  if (!stored || !store || !stored->factory) return;
  const bool object = type->IsObjectType();
  const Argument parameters[] = {Argument(store), Argument(registry.GetKey32())};
  const std::uint32_t none = 0;
  // A script sees the plain type as the result even when a box is stored; GetValue finds the box
  // type at payload offset 0 and the plain type at 8.
  RegisterRaw(registry, object ? &GetObject : &GetValue, nameSpace, name, Argument(type),
              VM::Detail::ViewOf(parameters), templateArguments,
              object ? MakePayload(none) : MakePayload(stored, type));
}

void InstantiateQuery(VM::TBindings& environment, Key32 nameSpace, CStringView name,
                      VM::TBindings::ArgumentList templateArguments, VM::TBindings::ArgumentList argumentTypes) {
  // Without a fallback the type must be given as a template argument. With one, the fallback's
  // type decides, even if a template argument is present.
  const Type* type = nullptr;
  if (argumentTypes.GetSize() == 2 && templateArguments.GetSize() == 1)
    type = templateArguments[0].type;
  else if (argumentTypes.GetSize() == 3 && templateArguments.GetSize() <= 1)
    type = argumentTypes[2].type;
  // The result is a reference to an object, possibly the type's null, so plain value types are
  // turned down.
  if (!type || !type->IsObjectType()) return;
  Bindings& registry = environment;
  const Type* store = DynamicTypeOf(registry);
  if (!store) return;
  const Argument parameters[] = {Argument(store), Argument(registry.GetKey32()), Argument(type)};
  RegisterRaw(registry, &Query, nameSpace, name, Argument(type), {parameters, argumentTypes.GetSize()},
              templateArguments, MakePayload(type));
}

// --- Iteration -------------------------------------------------------------

/// A walk over the entries of one stored type as they were at "opBegin",
/// ascending by key; an entry removed meanwhile shows as the null value.
class Iterator final : public Object {
 public:
  // The current value starts as the null object, so Next has something to retain even for a store
  // with no matching entries.
  Iterator(const ObjectClass& objectClass, Data::Dynamic& store, Object& nullValue, unsigned int index)
      : mClass(&objectClass), mStore(&store), mNull(&nullValue), mCurrent(&nullValue) {
    // Only the addresses are copied, not the values. The walk no longer touches the store's range
    // afterwards, so a loop body may add or remove entries; added ones are not visited.
    for (const auto& entry : EntriesOf(store, index)) mAddresses.Append(entry.key);
    if (!mAddresses.Empty()) Fetch();
  }

  const ObjectClass& GetClass() const noexcept override { return *mClass; }

  /// The current entry into key and value; whether there was one. Then the
  /// next entry becomes current.
  bool Next(Key32& key, Object*& value) {
    key = mKey;
    // The caller's variable owns a count: the new object gains one for it and the old object gives
    // one up. That is why value must refer to an object and may not be null on entry.
    mCurrent->Retain();
    value->Release();
    value = mCurrent.Get();
    const bool had = mHasCurrent;
    // Reading runs one entry ahead. With entries A and B, the constructor fetches A, the first
    // call returns A and fetches B, the second returns B and clears the flag, and the third
    // returns false. At that point key and value still receive B, so only the result tells that
    // the walk is over.
    if (mCursor < mAddresses.GetSize())
      Fetch();
    else
      mHasCurrent = false;
    return had;
  }

 private:
  void Fetch() {
    const Address address = mAddresses[mCursor++];
    mKey = address.GetKey();
    // The query leaves this untouched when the entry has been removed, so the null value shows up
    // in its place.
    Object* value = mNull.Get();
    mStore->OnQueryObject(address, value);
    mCurrent = Reference<Object>(value);
    mHasCurrent = true;
  }

  const ObjectClass* mClass;
  // Counted, so the store outlives the variable it came from for as long as the walk lasts.
  Reference<Data::Dynamic> mStore;
  Reference<Object> mNull;
  Array<Address> mAddresses;
  unsigned int mCursor = 0;
  Key32 mKey;
  Reference<Object> mCurrent;
  bool mHasCurrent = false;
};

Reference<Object> CreateNullIterator(Context& context, const Type& type) {
  // The constructor needs a store and a null object to refer to, so an iterator made without
  // "opBegin" gets the shared null instances.
  auto* iterator = new (Heap{}) Iterator(*type.objectClass, *Vantor::Detail::NullInstance<Data::Dynamic>::instance,
                                         Vantor::Detail::gNullObject, 0);
  iterator->SetOwner(context.GetId());
  return Reference<Object>(iterator);
}

/// "opBegin"(store), element type in the payload, iterator type as result.
void Begin(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  Object* store = VM::Detail::Pop<Object*>(stack);
  const Type& element = *PayloadAt<const Type*>(function, 0);
  // The iterator takes its own count on the store, so the one from the stack can be released at
  // the end. The element type supplies both the id to walk over and the null object for removed
  // entries.
  auto* iterator = new (Heap{}) Iterator(*function.result.type->objectClass, static_cast<Data::Dynamic&>(*store),
                                         *context.GetNull(&element), element.id);
  iterator->SetOwner(context.GetId());
  PushObject(stack, *iterator);
  store->Release();
}

/// "opNext"(iterator, key by address, value variable by address) → UInt8.
void NextObject(const ExternalFunction&, Context& context) {
  ValueStack& stack = context.GetStack();
  auto** value = VM::Detail::Pop<Object**>(stack);
  auto* key = VM::Detail::Pop<Key32*>(stack);
  Object* iterator = VM::Detail::Pop<Object*>(stack);
  Key32 found;
  Object* held;
  // Next works on a local copy of the variable's pointer and swaps the counts, so writing the
  // pointer back needs no further retain or release.
  std::memcpy(&held, value, sizeof(held));
  const bool had = static_cast<Iterator&>(*iterator).Next(found, held);
  std::memcpy(value, &held, sizeof(held));
  // The key variable is written even when the walk has ended.
  std::memcpy(key, &found, sizeof(found));
  VM::Detail::Push(stack, static_cast<unsigned char>(had ? 1 : 0));
  iterator->Release();
}

void InstantiateIterator(VM::TBindings& environment, Key32 nameSpace, CStringView name,
                         VM::TBindings::TypeList arguments) {
  // Restricted to object types because NextObject treats the value variable as a counted object
  // pointer; writing one into a plain value's variable would corrupt it.
  if (arguments.GetSize() != 1 || !arguments[0] || !arguments[0]->IsObjectType()) return;
  Bindings& registry = environment;
  const Type* element = arguments[0];
  const Type* store = DynamicTypeOf(registry);
  if (!store) return;
  const ObjectClass& record = registry.AquireObjectRTTI(Object::kObjectType, 0, nameSpace, name);
  const Type* iterator =
      registry.RegisterObjectType(record, nameSpace, name, false, false, &CreateNullIterator, {}, {});
  const Argument begin[] = {Argument(store)};
  const Argument templateArguments[] = {Argument(element)};
  // The store's type says nothing about the elements, so "opBegin" carries the element type as a
  // template argument. "opNext" needs none, as it is told apart by the type of its iterator.
  RegisterRaw(registry, &Begin, kGlobalNamespace, "opBegin", Argument(iterator), VM::Detail::ViewOf(begin),
              VM::Detail::ViewOf(templateArguments), MakePayload(element));
  const Argument next[] = {Argument(iterator), Argument(registry.GetKey32(), 1), Argument(element, 1)};
  RegisterRaw(registry, &NextObject, kGlobalNamespace, "opNext", Argument(registry.GetUInt8()),
              VM::Detail::ViewOf(next), {}, {});
}

// --- Map literals -------------------------------------------------------------

/// Pairs (Key32, value) on the stack, the last on top; payload: per pair the
/// declared type and the stored type. The last pair is stored first, so the
/// first of equal keys stays.
void CreateMap(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  Reference<Object> made = Dynamic::Create(context, *function.result.type);
  auto& store = static_cast<Data::Dynamic&>(*made);
  // Each pair takes two 8-byte pointers in the payload, so 32 bytes mean two pairs.
  const unsigned int pairs = function.payload.GetSize() / 16;
  // Going backwards lets each pair be taken off the top of the stack. For {'a': 1, 'a': 2} the 2
  // is stored first and the 1 then takes its place.
  for (unsigned int i = pairs; i-- > 0;) {
    const Type& value = *PayloadAt<const Type*>(function, 16 * i);
    const Type& stored = *PayloadAt<const Type*>(function, 16 * i + 8);
    // The last value ends at the top of the stack and its key lies right below. With 24 bytes on
    // the stack, an 8-byte value and a 4-byte key, the value starts at 16 and the key at 12, and
    // 12 bytes are left for the pairs before.
    const unsigned int top = stack.GetSize() - value.size;
    Key32 key;
    std::memcpy(&key, stack.GetData() + top - sizeof(Key32), sizeof(Key32));
    if (value.IsObjectType()) {
      Object* object = VM::Detail::LoadObject<Object>(stack.GetData() + top);
      // As in SetObject, the entry has its own count and the stack's count is released after
      // storing.
      Reference<Object> entry(object);
      store.OnStoreObject(Address(stored.id, key), entry);
      object->Release();
    } else {
      Reference<Object> box = MakeBox(context, stored, stack.GetData() + top, value.dataSize);
      store.OnStoreObject(Address(stored.id, key), box);
    }
    stack.SetSizeForOverwrite(top - sizeof(Key32));
  }
  // The stack gets its own count here; the local reference gives up its count on return.
  PushObject(stack, store);
}

void InstantiateCreateMap(VM::TBindings& environment, Key32 nameSpace, CStringView name,
                          VM::TBindings::ArgumentList templateArguments, VM::TBindings::ArgumentList argumentTypes) {
  // Arguments come as key and value in turn, so an odd number cannot be a map, and a literal
  // without pairs gets no function from here.
  if (argumentTypes.Empty() || argumentTypes.GetSize() % 2 != 0) return;
  Bindings& registry = environment;
  const Type* store = DynamicTypeOf(registry);
  if (!store) return;
  Array<Argument> parameters;
  Array<unsigned char> payload;
  for (unsigned int i = 0; i < argumentTypes.GetSize(); i += 2) {
    const Type* value = argumentTypes[i + 1].type;
    const Type* stored = StoredTypeOf(environment, value);
    // Objects are stored as they are, but plain values need a box made at run time, hence the
    // creation function. One unfit pair turns the whole literal down.
    if (!stored || (!value->IsObjectType() && !stored->factory)) return;
    parameters.Append(Argument(registry.GetKey32()));
    parameters.Append(Argument(value));
    // The order is the declared type and then the stored one, which CreateMap reads at 16 * i and
    // 16 * i + 8.
    payload.Append(MakePayload(value, stored).GetView());
  }
  RegisterRaw(registry, &CreateMap, nameSpace, name, Argument(store), parameters.GetView(), templateArguments, payload);
}

// --- Packing ---------------------------------------------------------------
//
// "Store": the byte array, then the values in their slots (the payload holds
// the slots' total). "Restore": the byte array, then one address per value
// (the payload holds 8 × the argument count).

/// The arguments of a "Store" call on the stack: the byte array, then the
/// values in their slots, total bytes.
struct StoreArguments {
  // Each initializer uses the one before it, so the fields must stay declared in the order total,
  // values, array. With 40 bytes on the stack and a total of 12, the values start at 28 and the
  // array's pointer is read at 20.
  StoreArguments(const ExternalFunction& function, const ValueStack& stack) noexcept
      : total(PayloadAt<std::uint16_t>(function, 0)),
        values(stack.GetSize() - total),
        array(static_cast<Bytes&>(*VM::Detail::LoadObject<Object>(stack.GetData() + values - sizeof(Object*)))) {}
  /// Takes the arguments off the stack with the array's count.
  void Pop(ValueStack& stack) const noexcept {
    // Shrinking the stack releases no objects among the values, so StoreGeneric has to do that
    // beforehand. The array must not be used after this call, since its last count may be gone.
    stack.SetSizeForOverwrite(values - sizeof(Object*));
    array.Release();
  }

  unsigned int total;
  /// Where the values start.
  unsigned int values;
  Bytes& array;
};

void StoreFast(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  const StoreArguments arguments(function, stack);
  // Whole slots can be copied in one go because InstantiateStore picks this binder only when no
  // value is an object and no slot has padding.
  if (arguments.total)
    std::memcpy(arguments.array.Extend(arguments.total), stack.GetData() + arguments.values, arguments.total);
  arguments.Pop(stack);
}

void StoreGeneric(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  const StoreArguments arguments(function, stack);
  const unsigned int values = arguments.values;
  // Values are first encoded into a separate buffer, so the array does not grow while its own
  // content may still be read, as when the array is also passed as a value.
  Array<unsigned char> encoded;
  Data::Encoder encoder(encoded);
  unsigned int at = values;
  // Parameter 0 is the array itself, so the values begin at 1.
  for (unsigned int i = 1; i < function.parameters.GetSize(); ++i) {
    const Type& type = *function.parameters[i].type;
    if (type.IsObjectType())
      type.encode(type, *VM::Detail::LoadObject<Object>(stack.GetData() + at), encoder);
    else
      encoder.Write(stack.GetData() + at, type.dataSize);
    // The position moves by the full slot even though only dataSize bytes were written, so padding
    // is skipped on the stack and never reaches the array.
    at += type.size;
  }
  if (!encoded.Empty()) std::memcpy(arguments.array.Extend(encoded.GetSize()), encoded.GetData(), encoded.GetSize());
  // A second pass gives back the counts of the object arguments, now that all of them have been
  // encoded.
  at = values;
  for (unsigned int i = 1; i < function.parameters.GetSize(); ++i) {
    const Type& type = *function.parameters[i].type;
    if (type.IsObjectType()) VM::Detail::LoadObject<Object>(stack.GetData() + at)->Release();
    at += type.size;
  }
  arguments.Pop(stack);
}

void Restore(const ExternalFunction& function, Context& context) {
  ValueStack& stack = context.GetStack();
  const unsigned int total = PayloadAt<std::uint16_t>(function, 0);
  // Each argument is an 8-byte pointer, the array included. Two values give 3 * 8 = 24 bytes, with
  // the array at the base and value i at base + 8 * i.
  const unsigned int base = stack.GetSize() - total;
  Object* object = VM::Detail::LoadObject<Object>(stack.GetData() + base);
  auto& array = static_cast<Bytes&>(*object);
  // An empty array is given to the decoder as a null range, so nothing remains to be read.
  const unsigned char* first = array.GetSize() ? array.GetView() : nullptr;
  Data::Decoder decoder(first, first + array.GetSize());
  for (unsigned int i = 1; i < function.parameters.GetSize(); ++i) {
    const Type& type = *function.parameters[i].type;
    unsigned char* variable;
    std::memcpy(&variable, stack.GetData() + base + 8 * i, sizeof(variable));
    if (type.IsObjectType()) {
      Object* current;
      std::memcpy(&current, variable, sizeof(current));
      Reference<Object> kept = type.decode(context, type, *current, decoder);
      Object* next = kept.Get();
      // Retained for the variable before the old object is released, which matters when decode
      // hands back the very object it was given.
      next->Retain();
      std::memcpy(variable, &next, sizeof(next));
      current->Release();
    } else if (decoder.GetRemaining() >= type.dataSize) {
      // When too few bytes remain, the variable stays as it was and the cursor does not move, so a
      // smaller value later on can still be read. With 2 bytes left, an Int32 is skipped and a
      // UInt8 after it takes the next byte.
      decoder.Read(variable, type.dataSize);
    }
  }
  // Only the bytes consumed are removed, and only after the last read, because the decoder points
  // straight into the array's memory.
  if (first) array.DropFront(static_cast<unsigned int>(decoder.GetCursor() - first));
  stack.SetSizeForOverwrite(base);
  object->Release();
}

/// The byte array parameter that opens a "Store" or "Restore" over
/// argumentTypes (the array and at least one value, no template arguments);
/// none for any other call or without the byte array type.
Array<Argument> PackingParameters(VM::TBindings& environment, VM::TBindings::ArgumentList templateArguments,
                                  VM::TBindings::ArgumentList argumentTypes) {
  Array<Argument> parameters;
  if (!templateArguments.Empty() || argumentTypes.GetSize() < 2) return parameters;
  // The declared parameter is the byte array type whatever the first argument's type is;
  // argumentTypes[0] is not looked at.
  if (const Type* bytes = ByteArrayTypeOf(environment)) parameters.Append(Argument(bytes));
  return parameters;
}

void InstantiateStore(VM::TBindings& environment, Key32 nameSpace, CStringView name,
                      VM::TBindings::ArgumentList templateArguments, VM::TBindings::ArgumentList argumentTypes) {
  Array<Argument> parameters = PackingParameters(environment, templateArguments, argumentTypes);
  if (parameters.Empty()) return;
  Bindings& registry = environment;
  unsigned int total = 0;
  bool fast = true;
  for (unsigned int i = 1; i < argumentTypes.GetSize(); ++i) {
    const Type* type = argumentTypes[i].type;
    if (type->IsObjectType() && !type->encode) return;
    // A single object or padded value switches the whole call to the generic binder, since the
    // slots can then no longer be copied as one block.
    fast = fast && !type->IsObjectType() && type->dataSize == type->size;
    total += type->size;
    parameters.Append(Argument(type));
  }
  // The total is written as 16 bits because StoreArguments reads it that way; both places have to
  // change together.
  RegisterRaw(registry, fast ? &StoreFast : &StoreGeneric, nameSpace, name, Argument(registry.GetVoid()),
              parameters.GetView(), {}, MakePayload(static_cast<std::uint16_t>(total)));
}

void InstantiateRestore(VM::TBindings& environment, Key32 nameSpace, CStringView name,
                        VM::TBindings::ArgumentList templateArguments, VM::TBindings::ArgumentList argumentTypes) {
  Array<Argument> parameters = PackingParameters(environment, templateArguments, argumentTypes);
  if (parameters.Empty()) return;
  Bindings& registry = environment;
  for (unsigned int i = 1; i < argumentTypes.GetSize(); ++i) {
    const Type* type = argumentTypes[i].type;
    if (type->IsObjectType() && (!type->decode || !type->factory)) return;
    // Values are passed by address so that Restore can write to the script's variables, which also
    // makes every argument 8 bytes, whatever its type.
    parameters.Append(Argument(type, 1));
  }
  // The count includes the array, as Restore steps back over all the arguments to find it.
  RegisterRaw(registry, &Restore, nameSpace, name, Argument(registry.GetVoid()), parameters.GetView(), {},
              MakePayload(static_cast<std::uint16_t>(8 * argumentTypes.GetSize())));
}

// --- Hexadecimal text ----------------------------------------------------------

unsigned int HexDigit(unsigned char character) noexcept {
  // After folding, '0' to '9' are codes 48 to 57 and 'a' to 'f' are 97 to 102. So '7' gives 55 -
  // 48 = 7, and 'F' becomes 'f' and gives 102 - 87 = 15.
  const unsigned int code = Vantor::Detail::kLowerCase[character];
  return code < 58 ? code - 48 : code - 87;
}

/// Two characters a byte, folded to lower case; nothing is rejected, so a
/// non-digit gives whatever its code makes of it.
Bytes& HexToBytes(const ExternalFunction& function, Context& context, const VM::String& text) {
  const CString narrow = ToCString(text.GetText().GetView());
  // A last character without a partner is dropped: "abc" gives the single byte 0xAB.
  const unsigned int count = narrow.GetSize() / 2;
  Bytes& bytes = Bytes::CreateWithSize(context, *function.result.type, count);
  for (unsigned int i = 0; i < count; ++i) {
    // Converted to unsigned before the call, because HexDigit uses the character as a table index
    // and a negative one would read outside the table.
    const auto high = static_cast<unsigned char>(narrow[2 * i]);
    const auto low = static_cast<unsigned char>(narrow[2 * i + 1]);
    *bytes.At(i, 1) = static_cast<unsigned char>((HexDigit(high) * 16) | HexDigit(low));
  }
  return bytes;
}

VM::String& BytesToHex(Bytes& bytes, unsigned char upper) {
  // An empty array is passed as a null pointer with size 0, so its view is not asked for.
  const CString text = Data::BytesToHex({bytes.GetSize() ? bytes.GetView() : nullptr, bytes.GetSize()}, upper != 0);
  return *new (Heap{}) VM::String(ToWString(text.GetView()).GetView());
}

}  // namespace

// The owner is set in the constructor, so stores made by Create and by CopyStore both belong to
// their context from the start.
Dynamic::Dynamic(Context& context) : Data::Dynamic(Vantor::Detail::GetGlobalAllocator()), Circular(context, *this) {
  SetOwner(context.GetId());
}

// Has the form of a type's creation function, so Bind can install it as the store's factory; the
// type argument is not needed because the class is fixed.
Reference<Object> Dynamic::Create(Context& context, const Type&) {
  return Reference<Object>(new (Heap{}) Dynamic(context));
}

Reference<Object> CopyToContext(Context& target, Object& object) {
  // Looked up in the target's registry, since the copy has to live under the target's types. A
  // class that is not registered there counts as a failed copy.
  const Type* type = RegistryOf(target).GetTypeByRTTID(object.GetClass().GetTypeIndex());
  const Reference<Object, false> copy = type ? VM::Detail::CopyForContext(target, object, *type) : nullptr;
  if (copy.Get()) return Reference<Object>(copy.Get());
  Log(kCopyFailed);
  // On failure the caller gets the shared null object and a log line, never a null reference.
  return Reference<Object>(&Vantor::Detail::gNullObject);
}

Object* CopyStore(Context& target, Object& source, const Type&) {
  // Handed back uncounted, as every copy gives its object.
  auto* copy = new (Heap{}) Dynamic(target);
  const Bindings& registry = RegistryOf(target);
  for (const auto& entry : static_cast<const Data::Dynamic&>(source).GetEntries()) {
    Object& object = *entry.value;
    // The type comes from the object's own class, not from the address it is stored under; the
    // address is carried over unchanged below.
    const Type* entryType = registry.GetTypeByRTTID(object.GetClass().GetTypeIndex());
    const Reference<Object, false> crossed =
        entryType ? VM::Detail::CopyForContext(target, object, *entryType) : nullptr;
    if (!crossed.Get()) {
      Log(kCopyFailed);
      // A value that cannot be copied is logged and left out, so the copy may have fewer entries
      // than the source, but the rest still cross.
      continue;
    }
    Reference<Object> stored(crossed.Get());
    copy->OnStoreObject(entry.key, stored);
  }
  return copy;
}

const Type* Bind(VM::TBindings& environment) {
  Bindings& registry = environment;
  const Type* store = VM::Detail::Describe(
      registry.RegisterObjectType(Data::Dynamic::kObjectType, kGlobalNamespace, "Dynamic", false, false,
                                  &VM::Detail::Ctr<Data::Dynamic, true>::Create, {}, {}),
      "A store of values by key and type: store['io'] = io sets one, a foreach visits them; a module is one.");
  // The creation function given at registration is replaced, so stores made through the type are
  // of the context-aware class here. The copy function is set in the same step, before any
  // template can use the type.
  Type& writable = const_cast<Type&>(*store);
  writable.factory = &Dynamic::Create;
  writable.threadSafeCopy = &CopyStore;

  // An argument without a type leaves the parameter open: the call decides it, and the
  // instantiator finds the actual type in its argument list.
  const Argument open;
  const Argument self(store);
  const Argument key(registry.GetKey32());
  const auto templated = [&](CStringView name, unsigned int typeArguments, std::initializer_list<Argument> parameters,
                             VM::TBindings::FunctionInstantiator call, const VM::Detail::Description& description,
                             ExternalFunction::SubType subType = ExternalFunction::Standard,
                             Key32 nameSpace = kGlobalNamespace) {
    VM::Detail::Describe(environment.RegisterTemplateFunction(
                             nameSpace, name, typeArguments,
                             {parameters.begin(), static_cast<unsigned int>(parameters.size())}, call, subType),
                         description);
  };
  templated("Clear", 1, {self}, &InstantiateClear, {"store", "Removes every value of TYPE from store."});
  templated("Clear", 1, {self, key}, &InstantiateClear, {"store, key", "Removes the value of TYPE under key."});
  templated("opSet", 0, {self, key, open}, &InstantiateSet, {"store, key, value", "store[key] = value."});
  templated("opSet", 0, {self, open}, &InstantiateSet, {"store, value", "Stores value under the empty key."});
  templated("opGet", 1, {self, key}, &InstantiateGet,
            {"store, key", "store[key]: the value of TYPE under key, made when absent."});
  templated("opGet", 1, {self}, &InstantiateGet, {"store", "The value of TYPE under the empty key."});
  templated("Query", 1, {self, key, open}, &InstantiateQuery,
            {"store, key, fallback", "The object of TYPE under key, fallback when there is none."});
  templated("Query", 1, {self, key}, &InstantiateQuery,
            {"store, key", "The object of TYPE under key, TYPE's null when there is none; stores nothing."});
  // The iterator gets a namespace named like the store, while the functions that walk with it are
  // registered globally by InstantiateIterator.
  const Key32 dynamicSpace = environment.RegisterNamespace(CString("Dynamic"));
  environment.RegisterTemplateType(dynamicSpace, "Iterator", 1, &InstantiateIterator);
  // Key and value repeat in turn for as many pairs as the literal has, and each combination of
  // value types gets a function of its own.
  templated("opCreateMap", 0, {key, open}, &InstantiateCreateMap,
            {"key, value", "A new Dynamic of the pairs of a map literal {'a': 1, 'b': 2f}."},
            ExternalFunction::Alternating);
  // Called for its effect, not its result: the byte array type is instantiated before the natives
  // below that take or return one are bound.
  ByteArrayTypeOf(environment);
  const Key32 data = environment.RegisterNamespace(CString("Data"));
  // The one open parameter repeats for every argument, the byte array included, so it is the
  // instantiator that puts the array type first.
  templated("Store", 0, {open}, &InstantiateStore,
            {"values", "Data::Store(bytes, a, b ...): appends the values' bytes to the Array@UInt8 bytes."},
            ExternalFunction::Varadic, data);
  templated("Restore", 0, {open}, &InstantiateRestore,
            {"values",
             "Data::Restore(bytes, a, b ...): reads the values back from the front of bytes, each left as "
             "it was where too few bytes remain."},
            ExternalFunction::Varadic, data);
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&HexToBytes>::kEntry, data, "HexToBytes",
                   {"text", "The bytes of hex text, two digits a byte."});
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&BytesToHex>::kEntry, data, "BytesToHex",
                   {"bytes, upper", "bytes as hex text, two digits a byte, in upper case when upper is not 0."});
  // Callers that bind more on top of the store need its type, as the generic host's binding set
  // does when it hands it on to FileVM::Bind.
  return store;
}

}  // namespace Vantor::DataVM
