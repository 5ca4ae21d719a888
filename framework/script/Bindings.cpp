/*
 * Holds what a script environment knows by name: types, external objects, intrinsics and external
 * functions, with a pool of static strings and one null object per type id beside them.
 * Registration files each record under a key made of its namespace and name, and the getters
 * answer with ranges of neighbouring entries, so overloads of one name come back together. Types
 * come first, because the arguments of functions and intrinsics point at their records. Finalise
 * then recomputes the overload signatures once, from the types as they stand at that point. A
 * clone has tables of its own but shares the type records with its source.
 */
#include "framework/script/Bindings.h"

#include "framework/script/ObjectRTTI.h"

namespace Vantor::VM::Detail {

namespace {

SymbolKey KeyOf(Bindings::Name name) noexcept { return MakeSymbolKey(name.Get<0>(), name.Get<1>()); }

// Folds the argument types in order, so the same types in another order are hashed as another
// sequence; no arguments give Key32::kEmpty.
unsigned int HashIds(ArrayViewOfType<const Argument> arguments) noexcept {
  unsigned int hash = Key32::kEmpty;
  for (const Argument& argument : arguments) hash = Bindings::AddToSignature(hash, argument.type);
  return hash;
}

/// [key, key + count) of a table; a count past the largest key runs to the end.
template <class Table>
Range<Table> KeyRange(const Table& table, SymbolKey key, std::uint64_t count) {
  // The first entry not below key. Where several entries share the key this is the first of them,
  // which the scan below relies on.
  const unsigned int begin = table.InsertionPoint(key);
  // One key, the usual question: its few entries follow the first.
  if (count == 1) {
    // A key that is not in the table leaves end at begin, an empty range.
    unsigned int end = begin;
    while (end < table.GetSize() && table[end].key == key) ++end;
    return {table, begin, end};
  }
  // ~key is the distance from key to the largest key, so this asks whether key + count would wrap.
  // Two below the largest key, ~key is 2: a count of 2 still fits, a count of 3 would wrap to 0
  // and runs to the table's end instead.
  const bool toEnd = count > ~key;
  const unsigned int end = toEnd ? table.GetSize() : table.InsertionPoint(key + count);
  return {table, begin, end < begin ? begin : end};
}

// The record gets elements of its own, so callers may pass views of local arrays, as
// RegisterValueType does with its operands.
void CopyArguments(Array<Argument>& target, ArrayViewOfType<const Argument> source) { target = source; }

}  // namespace

Reference<Bindings> Bindings::Create() { return Reference<Bindings>(new (Heap{}) Bindings()); }

Reference<Bindings> Bindings::Clone() const { return Reference<Bindings>(new (Heap{}) Bindings(*this)); }

Bindings::Bindings() {
  mStatics.emplace(Key32().GetValue(), CString());
  RegisterCore();
}

// The type tables copy references and pointers, not the records: registering a known type again
// through either registry changes the record both see. The Dynamic base starts empty and
// mFinalised is not carried over.
Bindings::Bindings(const Bindings& source)
    : Data::Dynamic(),
      mVoid(source.mVoid),
      mBool(source.mBool),
      mUInt8(source.mUInt8),
      mInt32(source.mInt32),
      mFloat32(source.mFloat32),
      mKey32(source.mKey32),
      mObject(source.mObject),
      mString(source.mString),
      mStatics(source.mStatics),
      mTypesByKey(source.mTypesByKey),
      mTypesById(source.mTypesById),
      mExternalObjects(source.mExternalObjects),
      mIntrinsics(source.mIntrinsics),
      mExternalFunctions(source.mExternalFunctions) {
  // The copied entries keep their retained flag and the destructor releases by it, so the clone
  // needs a count of its own for each such object.
  for (const auto& entry : mExternalObjects)
    if (entry.value.retained) entry.value.object->Retain();
  // Null objects are stored under addresses with the type index of Object (see NullObjectAddress);
  // that index picks them out of the source's entries, and other entries stay behind.
  const unsigned int nullObjects = RunTimeTypeIndex<Object>::value;
  for (const auto& child : source.GetEntries()) {
    if (child.key.GetTypeIndex() != nullObjects) continue;
    Reference<Object> stored(child.value);
    OnStoreObject(child.key, stored);
  }
}

Bindings::~Bindings() {
  for (const auto& entry : mExternalObjects)
    if (entry.value.retained) entry.value.object->Release();
  mTypesByKey.Clear();
  Clear();
}

// Registering a known name again updates its record in place, so pointers to the type held by
// arguments stay valid. Its index, flags and copy function are left as they were.
Type& Bindings::RegisterType(unsigned int id, Key32 nameSpace, CStringView name, unsigned int size,
                             Array<Member>&& members, ObjectFactory factory,
                             ArrayViewOfType<const unsigned char> defaultValue) {
  const SymbolKey key = MakeSymbolKey(nameSpace, Key32(name));
  Reference<Type, false>* existing = mTypesByKey.SearchValue(key, nullptr);
  Type* record = nullptr;
  if (existing) {
    record = existing->Get();
    // Another type may have taken the old id since; its entry stays.
    const unsigned int old = mTypesById.Search(record->id);
    // Example: A is registered with id 5, B takes 5, then A returns with id 7. Slot 5 now points
    // at B and is kept, and A gets slot 7.
    if (old != TypesById::kNotFound && mTypesById[old].value == record) mTypesById.Remove(old);
    mTypesById.Retrieve(id) = record;
  } else {
    record = new (Heap{}) Type();
    // Read before the insertion, so the first type gets index 0 and the second 1.
    const unsigned int before = mTypesByKey.GetSize();
    // This reference keeps the record alive; mTypesById holds plain pointers only.
    mTypesByKey.Insert(key, Reference<Type, false>(record));
    mTypesById.Retrieve(id) = record;
    record->index = static_cast<unsigned short>(before);
    record->nameSpace = nameSpace;
    record->name = Key32(name);
    record->text = name;
    record->threadSafeCopy = NonThreadSafeCopy;
  }
  record->id = id;
  // Both sizes are stored in one byte, so size must not exceed 255.
  record->dataSize = static_cast<unsigned char>(size);
  record->size = static_cast<unsigned char>(size);
  record->factory = factory;
  record->defaultValue = defaultValue;
  // On a repeated registration the former members leave in the caller's array and end with it.
  record->members.Swap(members);
  return *record;
}

// The length of the default value is the type's size: four default bytes make a four-byte type.
// The same length is the immediate of both comparison intrinsics.
const Type* Bindings::RegisterValueType(unsigned int id, Key32 nameSpace, CStringView name,
                                        ArrayViewOfType<const unsigned char> defaultValue, Array<Member>&& members) {
  Array<Member> incoming(std::move(members));
  Type& type = RegisterType(id, nameSpace, name, defaultValue.GetSize(), std::move(incoming), nullptr, {});
  type.defaultValue = defaultValue;
  type.flags |= Type::kNonCircular | Type::kThreadsafe;
  const Argument operands[] = {{&type}, {&type}};
  const Argument result{mUInt8};
  RegisterIntrinsic(Opcode::intrinsicValueEqual, defaultValue.GetSize(), 0, "opEqual", result, ViewOf(operands), {});
  RegisterIntrinsic(Opcode::intrinsicValueInequal, defaultValue.GetSize(), 0, "opInequal", result, ViewOf(operands),
                    {});
  return &type;
}

const Type* Bindings::RegisterObjectType(const ObjectClass& objectClass, Key32 nameSpace, CStringView name,
                                         bool nonCircular, bool threadsafe, ObjectFactory factory,
                                         ArrayViewOfType<const unsigned char> defaultValue, Array<Member>&& members) {
  Array<Member> incoming(std::move(members));
  // A value of an object type is an 8-byte reference, whatever the size of the object.
  Type& type = RegisterType(objectClass.GetTypeIndex(), nameSpace, name, 8, std::move(incoming), factory, defaultValue);
  type.objectClass = &objectClass;
  type.factory = factory;
  type.defaultValue = defaultValue;
  const Argument from[] = {{mObject}};
  const Argument to[] = {{&type}};
  // The immediate carries the address of the type record, which stays the same when the type is
  // registered again.
  RegisterIntrinsic(Opcode::intrinsicObjectCast, reinterpret_cast<std::uintptr_t>(&type), 0, "cast", {&type},
                    ViewOf(from), ViewOf(to));
  // Both flags are cleared before they are set, so a repeated registration can also take them
  // away; RegisterValueType only adds them.
  const unsigned int kept = type.flags & ~(Type::kNonCircular | Type::kThreadsafe);
  type.flags = static_cast<unsigned char>(kept | (nonCircular ? Type::kNonCircular : 0u) |
                                          (threadsafe ? Type::kThreadsafe : 0u));
  type.threadSafeCopy = threadsafe ? TrivialThreadSafeCopy : NonThreadSafeCopy;
  return &type;
}

// Inserts without looking for an equal record, unlike RegisterFunction. Names such as "opEqual"
// therefore gather one record per value type under a single key, told apart by their parameters.
Intrinsic& Bindings::RegisterIntrinsic(Opcode opcode, std::uint64_t immediate, unsigned int second, CStringView name,
                                       const Argument& result, ArrayViewOfType<const Argument> parameters,
                                       ArrayViewOfType<const Argument> templateArguments) {
  const Key32 nameKey(name);
  Intrinsic& record = *mIntrinsics.Insert(MakeSymbolKey(kGlobalNamespace, nameKey));
  record.kind = Function::kIntrinsic;
  record.variant = static_cast<unsigned char>(opcode);
  record.nameSpace = kGlobalNamespace;
  record.name = nameKey;
  record.text = name;
  CopyArguments(record.templateArguments, templateArguments);
  CopyArguments(record.parameters, parameters);
  record.result = result;
  record.signature = MakeSignature(templateArguments, parameters);
  record.immediate = immediate;
  record.second = static_cast<unsigned short>(second);
  return record;
}

// The first registration wins: with the same name, template arguments and parameters, the known
// record is returned and the new binder, result, sub type and payload are ignored.
const ExternalFunction& Bindings::RegisterFunction(bool fast, BinderEntry binder, Key32 nameSpace, CStringView name,
                                                   ExternalFunction::SubType subType, const Argument& result,
                                                   ArrayViewOfType<const Argument> parameters,
                                                   ArrayViewOfType<const Argument> templateArguments,
                                                   ArrayViewOfType<const unsigned char> payload) {
  const Key32 nameKey(name);
  const SymbolKey key = MakeSymbolKey(nameSpace, nameKey);
  const std::uint64_t signature = MakeSignature(templateArguments, parameters);
  for (unsigned int i = mExternalFunctions.InsertionPoint(key);
       i < mExternalFunctions.GetSize() && mExternalFunctions[i].key == key; ++i) {
    const ExternalFunction& known = mExternalFunctions[i].value;
    // The signature is a quick filter; as different types can hash alike, the types themselves
    // decide.
    if (known.signature == signature && SameTypes(known.templateArguments.GetView(), templateArguments) &&
        SameTypes(known.parameters.GetView(), parameters))
      return known;
  }
  ExternalFunction& record = *mExternalFunctions.Insert(key);
  record.kind = Function::kExternalFunction;
  record.variant = subType;
  record.nameSpace = nameSpace;
  record.name = nameKey;
  record.text = name;
  CopyArguments(record.templateArguments, templateArguments);
  CopyArguments(record.parameters, parameters);
  record.payload = payload;
  record.result = result;
  record.signature = signature;
  record.binder = binder;
  record.fast = fast;
  return record;
}

// Without retain the registry keeps a plain pointer and takes no count, so the object must be kept
// alive elsewhere.
ExternalObject& Bindings::RegisterExternalObject(const Type* type, Key32 nameSpace, CStringView name, Object& object,
                                                 bool retain) {
  const SymbolKey key = MakeSymbolKey(nameSpace, Key32(name));
  ExternalObject& entry = mExternalObjects.Retrieve(key);
  // The count the registry held on an overwritten object goes with its entry,
  // taken after the new count so that registering one object again is safe.
  const ExternalObject previous = entry;
  entry = {key, type, &object, retain, nullptr};
  if (retain) object.Retain();
  // With one object registered twice and the registry's count its only one, the count goes from 1
  // to 2 and back to 1, never through 0.
  if (previous.retained) previous.object->Release();
  return entry;
}

// The key is computed from the text, and the view returned is of the stored string, not of the
// argument.
CStringView Bindings::AquireStaticString(CString&& text) {
  const auto [entry, added] = mStatics.try_emplace(Key32(text.GetView()).GetValue());
  // A string already stored under the key is left alone, so views handed out for it keep their
  // text.
  if (added) entry->second.Swap(text);
  return entry->second.GetView();
}

// Replaces the text under a key the caller chooses, so a view taken earlier for that key should
// not be kept across this call.
CStringView Bindings::SetStaticString(Key32 key, CStringView text) {
  CString& stored = mStatics[key.GetValue()];
  stored = text;
  return stored.GetView();
}

CStringView Bindings::GetStaticString(Key32 key) const {
  const auto known = mStatics.find(key.GetValue());
  return known == mStatics.end() ? CStringView() : known->second.GetView();
}

const ObjectClass& Bindings::AquireObjectRTTI(const ObjectClass& base, std::uint64_t id, Key32 nameSpace,
                                              CStringView name) const {
  if (nameSpace == kGlobalNamespace) return VM::AquireObjectRTTI(base, id, name);
  // The namespace's text must have been stored under its key before: with "Data" there, "Node"
  // becomes "Data::Node"; without it the name starts with "::".
  CString full(GetStaticString(nameSpace));
  full.Append(CStringView("::"));
  full.Append(name);
  return VM::AquireObjectRTTI(base, id, full.GetView());
}

void Bindings::Finalise() {
  if (mFinalised) return;
  // Later calls do nothing, so a record registered after this keeps the signature computed at its
  // registration.
  mFinalised = true;
  for (auto& entry : mIntrinsics)
    entry.value.signature = MakeSignature(entry.value.templateArguments, entry.value.parameters);
  for (auto& entry : mExternalFunctions)
    entry.value.signature = MakeSignature(entry.value.templateArguments, entry.value.parameters);
}

Range<Bindings::TypesByKey> Bindings::GetTypes(Name key, std::uint64_t count) const {
  return KeyRange(mTypesByKey, KeyOf(key), count);
}

const Type* Bindings::GetTypeByRTTID(unsigned int id) const {
  Type* const* found = mTypesById.SearchValue(id, nullptr);
  return found ? *found : null;
}

Range<Bindings::ExternalObjects> Bindings::GetExternalObjects(Name key, std::uint64_t count) const {
  return KeyRange(mExternalObjects, KeyOf(key), count);
}

Range<Bindings::ExternalFunctions> Bindings::GetExternalFunctions(Name key, std::uint64_t count) const {
  return KeyRange(mExternalFunctions, KeyOf(key), count);
}

Range<Bindings::Intrinsics> Bindings::GetIntrinsics(Name key) const { return KeyRange(mIntrinsics, KeyOf(key), 1); }

Address Bindings::NullObjectAddress(unsigned int id) noexcept {
  return Address(RunTimeTypeIndex<Object>::value, Key32(id));
}

void Bindings::StoreNullObject(unsigned int id, Object& object) {
  Reference<Object> stored(object);
  OnStoreObject(NullObjectAddress(id), stored);
}

// The query is not const, hence the cast. A type without a stored null object gives a null
// pointer.
Object* Bindings::GetNullObject(const Type& type) const {
  Object* found = nullptr;
  const_cast<Bindings*>(this)->OnQueryObject(NullObjectAddress(type.id), found);
  return found;
}

std::uint64_t Bindings::MakeSignature(ArrayViewOfType<const Argument> templateArguments,
                                      ArrayViewOfType<const Argument> parameters) noexcept {
  // Parameters fill the upper 32 bits and template arguments the lower: hashes 1 and 2 give
  // 0x0000000100000002. The cast comes first because a 32-bit value cannot be shifted by 32.
  return (static_cast<std::uint64_t>(HashIds(parameters)) << 32) | HashIds(templateArguments);
}

// Hands back the same object and takes no count on it.
Object* TrivialThreadSafeCopy(Context&, Object& object, const Type&) { return &object; }

// Null stands for having no copy to give; new type records start with this function until
// RegisterObjectType chooses.
Object* NonThreadSafeCopy(Context&, Object&, const Type&) { return nullptr; }

}  // namespace Vantor::VM::Detail
