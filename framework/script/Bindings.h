#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"
#include "framework/script/Function.h"

#include <unordered_map>

namespace Vantor::VM::Detail {

/// A run of table entries in ascending key order: positions [begin, end).
template <class Table>
class Range {
 public:
  Range(const Table& table, unsigned int begin, unsigned int end) noexcept : mTable(&table), mBegin(begin), mEnd(end) {}

  auto begin() const noexcept { return mTable->begin() + mBegin; }
  auto end() const noexcept { return mTable->begin() + mEnd; }
  unsigned int GetSize() const noexcept { return mEnd - mBegin; }
  bool Empty() const noexcept { return mEnd == mBegin; }
  const auto& operator[](unsigned int i) const noexcept { return (*mTable)[mBegin + i].value; }

 private:
  const Table* mTable;
  unsigned int mBegin;
  unsigned int mEnd;
};

/// The registry of everything a script can name that is not in its source:
/// types, native functions, operator intrinsics, named native objects,
/// interned static texts, and (as dynamic children) the null object of every
/// object type. It never reports errors: registering an existing key updates
/// or adds (see each function), lookups that find nothing give null or an
/// empty range. Built, filled, cloned and ended on one thread; lookups while
/// compiling and running change nothing.
///
/// Every table is sorted by key; a new entry goes before equal keys, so among
/// them the latest registration comes first.
class Bindings : public Data::Dynamic {
  VANTOR_OBJECT_CLASS(Bindings, Data::Dynamic, "VM::Detail::Bindings")
 public:
  /// Hashed: the compiler interns a name per label, temporary and text, at
  /// random keys, which a sorted table would pay for with a move of half of it.
  using Statics = std::unordered_map<unsigned int, CString>;
  /// Holds one count on each record; clones share the records.
  using TypesByKey = Sequence<SymbolKey, Reference<Type, false>>;
  using TypesById = Sequence<unsigned int, Type*>;
  using ExternalObjects = Sequence<SymbolKey, ExternalObject>;
  using Intrinsics = Sequence<SymbolKey, Intrinsic>;
  using ExternalFunctions = Sequence<SymbolKey, ExternalFunction>;
  /// (namespace, name), read as one symbol key with the namespace low.
  using Name = Tuple<Key32, Key32>;

  /// What lookups that find nothing return.
  static constexpr const Type* null = nullptr;

  /// A new registry holding the core types, on the standard allocator.
  static Reference<Bindings> Create();
  /// A copy: see the copy constructor.
  Reference<Bindings> Clone() const;

  /// The core types and operators, nothing else.
  Bindings();
  /// Shares the type records, copies every other table and the null
  /// objects; starts unfinalised.
  Bindings(const Bindings& source);
  Bindings& operator=(const Bindings&) = delete;
  ~Bindings() override;

  /// A value type of defaultValue's length. Registering a name again
  /// updates its record in place (index and address stay).
  const Type* RegisterValueType(unsigned int id, Key32 nameSpace, CStringView name,
                                ArrayViewOfType<const unsigned char> defaultValue, Array<Member>&& members);
  /// An object type of the class, with a "cast" intrinsic from Object.
  /// Whoever registers it also stores its null object (StoreNullObject).
  const Type* RegisterObjectType(const ObjectClass& objectClass, Key32 nameSpace, CStringView name, bool nonCircular,
                                 bool threadsafe, ObjectFactory factory,
                                 ArrayViewOfType<const unsigned char> defaultValue, Array<Member>&& members);
  /// Always a new record, in the global namespace.
  Intrinsic& RegisterIntrinsic(Opcode opcode, std::uint64_t immediate, unsigned int second, CStringView name,
                               const Argument& result, ArrayViewOfType<const Argument> parameters,
                               ArrayViewOfType<const Argument> templateArguments);
  /// A new record unless one of the key has the same parameter and template
  /// argument types, which is returned unchanged.
  const ExternalFunction& RegisterFunction(bool fast, BinderEntry binder, Key32 nameSpace, CStringView name,
                                           ExternalFunction::SubType subType, const Argument& result,
                                           ArrayViewOfType<const Argument> parameters,
                                           ArrayViewOfType<const Argument> templateArguments,
                                           ArrayViewOfType<const unsigned char> payload);
  /// Overwrites the entry of the key; retain takes a count on the object.
  ExternalObject& RegisterExternalObject(const Type* type, Key32 nameSpace, CStringView name, Object& object,
                                         bool retain);
  /// The interned text of text's key. A new key takes the array over (it is
  /// left empty); a known key leaves it as it was.
  CStringView AquireStaticString(CString&& text);
  /// Sets the text of key, replacing one there.
  CStringView SetStaticString(Key32 key, CStringView text);
  /// The text interned under key, or the empty text.
  CStringView GetStaticString(Key32 key) const;
  /// The class record of a script-defined class: a namespaced name is
  /// qualified as "namespace::name". Valid while the script library lives.
  const ObjectClass& AquireObjectRTTI(const ObjectClass& base, std::uint64_t id, Key32 nameSpace,
                                      CStringView name) const;
  /// Recomputes every function signature from the current type ids, once.
  void Finalise();
  bool IsFinalised() const noexcept { return mFinalised; }

  /// Types whose symbol keys lie in [key, key + count); a count reaching past
  /// the last key takes every type from key on.
  Range<TypesByKey> GetTypes(Name key, std::uint64_t count) const;
  const Type* GetTypeByRTTID(unsigned int id) const;
  Range<ExternalObjects> GetExternalObjects(Name key, std::uint64_t count) const;
  Range<ExternalFunctions> GetExternalFunctions(Name key, std::uint64_t count) const;
  /// The intrinsics of exactly that key.
  Range<Intrinsics> GetIntrinsics(Name key) const;

  /// Files the null object of the type with that run-time type id.
  void StoreNullObject(unsigned int id, Object& object);
  /// The null object of an object type, or null.
  Object* GetNullObject(const Type& type) const;
  /// Where the null object of the type with that id lives among the children.
  static Address NullObjectAddress(unsigned int id) noexcept;

  const Type* GetVoid() const noexcept { return mVoid; }
  /// The same record as GetUInt8: conditions and comparisons use it.
  const Type* GetBool() const noexcept { return mBool; }
  const Type* GetUInt8() const noexcept { return mUInt8; }
  const Type* GetInt32() const noexcept { return mInt32; }
  const Type* GetFloat32() const noexcept { return mFloat32; }
  const Type* GetKey32() const noexcept { return mKey32; }
  const Type* GetObject() const noexcept { return mObject; }
  const Type* GetString() const noexcept { return mString; }

  const TypesByKey& GetTypeTable() const noexcept { return mTypesByKey; }
  const Intrinsics& GetIntrinsicTable() const noexcept { return mIntrinsics; }
  const ExternalFunctions& GetExternalFunctionTable() const noexcept { return mExternalFunctions; }

  /// djb2 over run-time type ids: template arguments low, parameters high.
  static std::uint64_t MakeSignature(ArrayViewOfType<const Argument> templateArguments,
                                     ArrayViewOfType<const Argument> parameters) noexcept;
  /// One half of a signature a type at a time: from Key32::kEmpty, each
  /// type's id added (0 for none).
  static unsigned int AddToSignature(unsigned int hash, const Type* type) noexcept {
    return hash * 33u + (type ? type->id : 0u);
  }

 private:
  /// The common step of every type registration.
  Type& RegisterType(unsigned int id, Key32 nameSpace, CStringView name, unsigned int size, Array<Member>&& members,
                     ObjectFactory factory, ArrayViewOfType<const unsigned char> defaultValue);
  /// The core types and operators, in their fixed order (their index is their order).
  void RegisterCore();
  void RegisterCoreIntrinsics();

  const Type* mVoid = nullptr;
  const Type* mBool = nullptr;
  const Type* mUInt8 = nullptr;
  const Type* mInt32 = nullptr;
  const Type* mFloat32 = nullptr;
  const Type* mKey32 = nullptr;
  const Type* mObject = nullptr;
  const Type* mString = nullptr;
  Statics mStatics;
  TypesByKey mTypesByKey;
  TypesById mTypesById;
  ExternalObjects mExternalObjects;
  Intrinsics mIntrinsics;
  ExternalFunctions mExternalFunctions;
  bool mFinalised = false;
};

/// The thread-safe copy of a type whose objects every context may share.
Object* TrivialThreadSafeCopy(Context& target, Object& object, const Type& type);
/// The thread-safe copy of a type whose objects cannot leave their context.
Object* NonThreadSafeCopy(Context& target, Object& object, const Type& type);

}  // namespace Vantor::VM::Detail
