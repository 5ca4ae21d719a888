/*
 * Tests script arrays from two sides. The first fixture binds the core library into a registry,
 * instantiates array types for chosen elements and compares the resulting types, functions and
 * iterator steps with literal expectations, down to the bytes of defaults and payloads. The second
 * builds a runnable machine on such a registry, fills arrays natively, gets iterators through the
 * registered binder and runs short instruction lists, reading the outcome from the context's stack
 * and from retain counts. In both, the array is instantiated before its iterator or step is looked
 * up.
 */
#include "framework/script/ExecutableImpl.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/binder/tests/EmptyExecutable.h"
#include "framework/script/tests/Machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The array type an instantiation registers, and the foreach steps of the
// runtime over iterators that the arrays' "opBegin" made.

namespace Vantor::VM::Detail {
namespace {

using Byte = unsigned char;
using Testing::O;

// Members are initialised in declaration order and destroyed in reverse, so the library reference
// is taken before the registry exists and given up after the registry's reference is gone. Keep
// that order when adding members.
class ArrayTypeTest : public ::testing::Test {
 protected:
  ArrayTypeTest() : mLibrary(&AquireLibrary()), mEnvironment(TBindings::Create()) { BindCore(*mEnvironment); }

  Bindings& Registry() const { return *mEnvironment; }

  // Asks the registry for the template instance and returns null when the element has no array
  // kind, so callers assert before they dereference. The argument list is a local array, which
  // lives just long enough for the call.
  const Type* ArrayOf(const Type* element) const {
    const Type* const arguments[] = {element};
    return mEnvironment->InstantiateTemplateType({kGlobalNamespace, Key32("Array")}, ViewOf(arguments));
  }
  // Fetches the allocation type of the same element. The tests need it for its class record, whose
  // address is part of an array's default bytes, and as the parameter of "opCreate" and "opCast".
  const Type* AllocationOf(const Type* element) const {
    const Type* const arguments[] = {element};
    return mEnvironment->InstantiateTemplateType({kGlobalNamespace, Key32("Allocation")}, ViewOf(arguments));
  }
  /// A value type of size class n and value size used.
  const Type* ValueType(const char* name, unsigned int n, unsigned int used, unsigned int id) const {
    // The zero bytes serve as the type's default value, and their number n is the size class under
    // test.
    std::vector<Byte> zeros(n);
    Type& type = const_cast<Type&>(
        *Registry().RegisterValueType(id, kGlobalNamespace, name, {zeros.data(), static_cast<unsigned int>(n)}, {}));
    // The used size is patched in after registration, so it has to be set before the array type is
    // instantiated: the array's default bytes include it. The cast keeps the low eight bits, which
    // limits used to 255.
    type.dataSize = static_cast<unsigned char>(used);
    return &type;
  }

  /// The function of the name whose parameters (and template argument) are these types.
  const ExternalFunction* Find(Key32 nameSpace, const char* name, std::vector<const Type*> parameters,
                               const Type* templateArgument = nullptr) const {
    // Overloads share a name, so the candidates are narrowed by parameter count, then by the
    // identity of each parameter type, then by template argument. Comparing counts first keeps the
    // index below within range.
    for (const auto& item : Registry().GetExternalFunctions({nameSpace, Key32(name)}, 1)) {
      const ExternalFunction& function = item.value;
      if (function.parameters.GetSize() != parameters.size()) continue;
      bool same = true;
      for (unsigned int i = 0; i < parameters.size(); ++i) same = same && function.parameters[i].type == parameters[i];
      // A function without template arguments counts as null here, which equals the default of the
      // last parameter. That separates the two "opCreateArray" overloads taking one T: one is
      // found with T as template argument, the other with none.
      const Type* tmpl = function.templateArguments.Empty() ? nullptr : function.templateArguments[0].type;
      if (same && tmpl == templateArgument) return &function;
    }
    return nullptr;
  }

  static std::vector<Byte> Bytes(const Array<Byte>& bytes) { return {bytes.begin(), bytes.end()}; }
  // Gives the pointer's own bytes in memory order, so that an address stored in a payload can be
  // compared without regard to the byte order of the platform.
  static std::vector<Byte> AddressBytes(const void* pointer) {
    std::vector<Byte> bytes(sizeof(pointer));
    std::memcpy(bytes.data(), &pointer, sizeof(pointer));
    return bytes;
  }

  Reference<Object> mLibrary;
  Reference<TBindings> mEnvironment;
};

// For value elements the default bytes are two trait bytes, size class then used size, followed by
// the address of the allocation's class record. Object elements have the address of the element
// type in place of the two trait bytes.
TEST_F(ArrayTypeTest, DefaultBytesHoldTheTraitsThenTheAllocationClassRecord) {
  const Type* ints = ArrayOf(Registry().GetInt32());
  ASSERT_NE(ints, nullptr);
  std::vector<Byte> expected = {0x04, 0x04};
  const std::vector<Byte> record = AddressBytes(AllocationOf(Registry().GetInt32())->objectClass);
  expected.insert(expected.end(), record.begin(), record.end());
  EXPECT_EQ(Bytes(ints->defaultValue), expected);

  // Size class and used size differ here on purpose of the check: 16 and 12 must appear as 0x10
  // then 0x0C, so swapped trait bytes would show. With Int32 both are 4 and a swap would go
  // unnoticed.
  const Type* triple = ValueType("Triple", 16, 12, 0x7B001);
  const Type* triples = ArrayOf(triple);
  ASSERT_NE(triples, nullptr);
  expected = {0x10, 0x0C};
  const std::vector<Byte> tripleRecord = AddressBytes(AllocationOf(triple)->objectClass);
  expected.insert(expected.end(), tripleRecord.begin(), tripleRecord.end());
  EXPECT_EQ(Bytes(triples->defaultValue), expected);

  const Type* strings = ArrayOf(Registry().GetString());
  expected = AddressBytes(Registry().GetString());
  const std::vector<Byte> stringRecord = AddressBytes(AllocationOf(Registry().GetString())->objectClass);
  expected.insert(expected.end(), stringRecord.begin(), stringRecord.end());
  EXPECT_EQ(Bytes(strings->defaultValue), expected);
}

TEST_F(ArrayTypeTest, SizeClassesWithoutAKindGetNoArray) {
  // Each size gets its own name and id, from "Odd2" with 0x7B100 to "Odd65" with 0x7B103, so the
  // registrations stay distinct. A refused element yields null rather than a partly built type.
  const unsigned int sizes[] = {2, 3, 12, 65};
  unsigned int id = 0x7B100;
  for (unsigned int size : sizes) {
    const std::string name = "Odd" + std::to_string(size);
    const Type* odd = ValueType(name.c_str(), size, size, id++);
    EXPECT_EQ(ArrayOf(odd), nullptr) << size;
  }
  EXPECT_EQ(ArrayOf(Registry().GetVoid()), nullptr);
}

TEST_F(ArrayTypeTest, TheTypeRecordFollowsItsElementType) {
  const Type* ints = ArrayOf(Registry().GetInt32());
  EXPECT_EQ(std::string(ints->GetName().GetData(), ints->GetName().GetSize()), "Array@Int32");
  EXPECT_EQ(ints->nameSpace, kGlobalNamespace);
  // The size is that of the object pointer a variable holds, not of the elements, so it does not
  // grow with the array.
  EXPECT_EQ(ints->size, 8);
  EXPECT_TRUE(ints->IsObjectType());
  EXPECT_TRUE(ints->members.Empty());
  EXPECT_TRUE(ints->flags & Type::kNonCircular);
  EXPECT_FALSE(ints->flags & Type::kThreadsafe);
  EXPECT_FALSE(ints->flags & Type::kNullable);
  EXPECT_TRUE(ints->flags & Type::kDefaultCtr);
  EXPECT_TRUE(ints->flags & Type::kAssignable);
  EXPECT_EQ(ints->templateKey, MakeSymbolKey(kGlobalNamespace, Key32("Array")));
  // The native class is picked by element size: a four-byte Int32 selects IntegralOfSize<4>.
  // Factory, encoder and thread-safe copy must agree on that kind, since they work on the same
  // native objects.
  EXPECT_EQ(ints->factory, &ArrayOfKind<IntegralOfSize<4>>::Create);
  EXPECT_EQ(ints->encode, &(ArraySerializer<IntegralOfSize<4>, false>::Encode));
  EXPECT_EQ(ints->threadSafeCopy, &GenericDynamicArrayX<IntegralOfSize<4>>::ThreadSafeCopy);
  EXPECT_EQ(ArrayOf(Registry().GetInt32()), ints) << "a second request finds the first type";

  // A String element selects the non-circular object kind, and its serializer takes true as second
  // argument where the integral one takes false.
  const Type* strings = ArrayOf(Registry().GetString());
  EXPECT_EQ(strings->factory, &ArrayOfKind<NonCircularObject>::Create);
  EXPECT_EQ(strings->encode, &(ArraySerializer<NonCircularObject, true>::Encode));
  EXPECT_EQ(strings->decode, &(ArraySerializer<NonCircularObject, true>::Decode));
  EXPECT_EQ(strings->threadSafeCopy, &GenericDynamicArrayX<NonCircularObject>::ThreadSafeCopy);

  // An Object element can refer to anything, so the array loses the non-circular flag. It has no
  // encoder either, and its thread-safe copy is the general NonThreadSafeCopy.
  const Type* objects = ArrayOf(Registry().GetObject());
  EXPECT_EQ(objects->factory, &ArrayOfKind<Object>::Create);
  EXPECT_FALSE(objects->flags & Type::kNonCircular);
  EXPECT_EQ(objects->encode, nullptr);
  EXPECT_EQ(objects->threadSafeCopy, &NonThreadSafeCopy);

  // The inner array type is non-circular, not shareable, with a copy of its own.
  const Type* nested = ArrayOf(ints);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->factory, &ArrayOfKind<NonCircularObject>::Create);
  EXPECT_EQ(nested->encode, &(ArraySerializer<NonCircularObject, true>::Encode));
  EXPECT_EQ(nested->threadSafeCopy, &(ContextCopier<NonCircularObject, true>::NonThreadSafeCopy));
  EXPECT_EQ(std::string(nested->GetName().GetData(), nested->GetName().GetSize()), "Array@Array@Int32");
}

/// One row of the function table: where it lives and how it is called.
struct Row {
  const char* name;
  // Decides the expected IsMethod(). The receiver is still written out as the leading 'A' of the
  // parameter cells, because the registered function lists it as an ordinary parameter.
  bool method;
  // Holds for value elements. For object elements the test overrides it on "SetSize" and "Push".
  bool fast;
  bool varadic;
  /// Parameter cells: A array, T element, L allocation, I Int32.
  const char* parameters;
  /// Template argument cell, or 0; result cell: A, T, I, U UInt8, O Object, v void.
  char templateArgument;
  char result;
  /// Function data: 'd' the default bytes, 'j' the two type records, 0 none.
  char data;
};

// clang-format off
const Row kRows[] = {
    {"opCreate",      false, false, false, "L",   'A', 'A', 'd'},
    {"opCreate",      false, false, false, "AII", 'A', 'A', 'd'},
    {"opCreate",      false, false, false, "A",   'A', 'A', 0},
    {"opCreateArray", false, false, true,  "T",   'T', 'A', 'd'},
    {"opCreateArray", false, false, true,  "T",   0,   'A', 'd'},
    {"Copy",          false, false, false, "A",   0,   'A', 0},
    {"SetData",       true,  true,  false, "AL",  0,   'v', 0},
    {"GetData",       true,  true,  false, "A",   0,   'O', 0},
    {"SetOffset",     true,  true,  false, "AI",  0,   'v', 0},
    {"SetSize",       true,  true,  false, "AI",  0,   'v', 0},
    {"GetCapacity",   true,  true,  false, "A",   0,   'I', 0},
    {"GetSize",       true,  true,  false, "A",   0,   'I', 0},
    {"opGet",         true,  true,  false, "AI",  0,   'T', 0},
    {"opSet",         true,  true,  false, "AIT", 0,   'v', 0},
    {"Join",          false, false, true,  "A",   0,   'A', 'j'},
    {"opCast",        false, false, false, "L",   'A', 'A', 0},
    {"opCast",        false, true,  false, "A",   'U', 'U', 0},
    {"opEqual",       false, true,  false, "AA",  0,   'U', 0},
    {"Clear",         true,  true,  false, "A",   0,   'v', 0},
    {"Wipe",          true,  true,  false, "A",   0,   'v', 0},
    {"Fill",          true,  true,  false, "AT",  0,   'v', 0},
    {"Remove",        true,  true,  false, "AI",  0,   'v', 0},
    {"Push",          true,  true,  false, "AT",  0,   'T', 0},
    {"Pop",           true,  true,  false, "A",   0,   'v', 0},
};
// clang-format on

TEST_F(ArrayTypeTest, EveryFunctionOfTheTableIsRegisteredAsItsRowSays) {
  // One element for each kind of storage: plain bytes, objects that cannot form cycles, and
  // general objects.
  const Type* element_types[] = {Registry().GetInt32(), Registry().GetString(), Registry().GetObject()};
  for (const Type* element : element_types) {
    const Type* array = ArrayOf(element);
    const Type* allocation = AllocationOf(element);
    // Turns a letter of the table into the type it means for the current element. Two letters may
    // give the same type: with Int32, 'T' equals 'I', so "AIT" becomes array, Int32, Int32. The
    // number 0 falls to the default and gives null.
    const auto cell = [&](char c) -> const Type* {
      switch (c) {
        case 'A': return array;
        case 'T': return element;
        case 'L': return allocation;
        case 'I': return Registry().GetInt32();
        case 'U': return Registry().GetUInt8();
        case 'O': return Registry().GetObject();
        case 'v': return Registry().GetVoid();
        default: return nullptr;
      }
    };
    for (const Row& row : kRows) {
      std::vector<const Type*> parameters;
      for (const char* c = row.parameters; *c; ++c) parameters.push_back(cell(*c));
      const std::string where = std::string(row.name) + "(" + row.parameters + ") of " +
                                std::string(element->GetName().GetData(), element->GetName().GetSize());
      // A template cell of 0 arrives in Find as null and so matches just an overload without
      // template arguments.
      const ExternalFunction* function =
          Find(row.method ? array->nameSpace : kGlobalNamespace, row.name, parameters, cell(row.templateArgument));
      // A missing function ends the whole test here, as the checks below read through the pointer.
      // The text in where names the row and element that failed.
      ASSERT_NE(function, nullptr) << where;
      EXPECT_EQ(function->IsMethod(), row.method) << where;
      // Only "SetSize" and "Push" of object kinds need the context.
      const bool objectKind = element->IsObjectType();
      const bool contextual = std::string(row.name) == "SetSize" || std::string(row.name) == "Push";
      // "Push" of a String array is marked fast in its row but expected not to be, while "Remove"
      // of the same array stays fast. A fast binder receives the stack alone and could not reach
      // the context.
      EXPECT_EQ(function->fast, row.fast && !(objectKind && contextual)) << where;
      EXPECT_EQ(function->GetSubType(), row.varadic ? ExternalFunction::Varadic : ExternalFunction::Standard) << where;
      EXPECT_EQ(function->result.type, cell(row.result)) << where;
      for (const Argument& parameter : function->parameters) {
        EXPECT_EQ(parameter.byAddress, 0) << where;
        EXPECT_EQ(parameter.name, Key32()) << where;
      }
      // Stays empty for rows without function data, so the comparison below also proves that such
      // functions carry no payload.
      std::vector<Byte> data;
      if (row.data == 'd') data = Bytes(array->defaultValue);
      if (row.data == 'j') {
        // "Join" expects the array type's address first and the element type's second. Reversing
        // the two would make the payload name the wrong type in each place.
        data = AddressBytes(array);
        const std::vector<Byte> second = AddressBytes(element);
        data.insert(data.end(), second.begin(), second.end());
      }
      EXPECT_EQ(Bytes(function->payload), data) << where;
    }
  }
}

TEST_F(ArrayTypeTest, TheIteratorTypeAndItsStepFollowTheElementKind) {
  struct Case {
    const Type* element;
    const char* iteratorName;
    Opcode step;
    // Value steps carry the element's size class, object steps 0. The Triple case shows which size
    // is meant: it uses 12 bytes, yet the operand is 16.
    std::uint64_t operand;
    // A fast begin has an empty payload. Otherwise the payload holds the address of the element
    // type, which the binder can read because it is handed the function itself.
    bool fastBegin;
  };
  const Type* triple = ValueType("Triple", 16, 12, 0x7B002);
  const Case cases[] = {
      {Registry().GetInt32(), "ArrayIterator@Int32", Opcode::intrinsicIntegralArrayNext, 4, true},
      {Registry().GetUInt8(), "ArrayIterator@UInt8", Opcode::intrinsicIntegralArrayNext, 1, true},
      {triple, "ArrayIterator@Triple", Opcode::intrinsicIntegralArrayNext, 16, true},
      // Strings are shared between contexts: their counts change atomically.
      {Registry().GetString(), "ArrayIterator@String", Opcode::intrinsicObjectArrayNext, 0, false},
      // So are what an "Object" holds, as another thread may count it too.
      {Registry().GetObject(), "ArrayIterator@Object", Opcode::intrinsicObjectArrayNext, 0, false},
  };
  for (const Case& test : cases) {
    const Type* array = ArrayOf(test.element);
    const auto types = Registry().GetTypes({kGlobalNamespace, Key32(test.iteratorName)}, 1);
    ASSERT_EQ(types.GetSize(), 1u) << test.iteratorName;
    const Type* iterator = types[0].Get();
    EXPECT_EQ(std::string(iterator->GetName().GetData(), iterator->GetName().GetSize()), test.iteratorName);
    // Both sides are reduced to bool before they are compared, so the check is about the flag
    // being set and not about the masked values. An iterator is as circular as the elements it can
    // reach.
    EXPECT_EQ((iterator->flags & Type::kNonCircular) != 0, (test.element->flags & Type::kNonCircular) != 0);
    EXPECT_FALSE(iterator->flags & Type::kThreadsafe);
    EXPECT_EQ(iterator->encode, nullptr);
    EXPECT_EQ(iterator->threadSafeCopy, &NonThreadSafeCopy);
    const ExternalFunction* begin = Find(kGlobalNamespace, "opBegin", {array});
    ASSERT_NE(begin, nullptr) << test.iteratorName;
    EXPECT_EQ(begin->result.type, iterator);
    EXPECT_EQ(begin->fast, test.fastBegin);
    EXPECT_FALSE(begin->IsMethod());
    EXPECT_EQ(Bytes(begin->payload), test.fastBegin ? std::vector<Byte>{} : AddressBytes(test.element));
    const auto steps = Registry().GetIntrinsics({kGlobalNamespace, Key32("opNext")});
    // "opNext" has an overload for each iterator type, so the step is found by its first
    // parameter. The parameter count is tested first to keep the index valid.
    const Intrinsic* found = nullptr;
    for (const auto& item : steps)
      if (item.value.parameters.GetSize() == 2 && item.value.parameters[0].type == iterator) found = &item.value;
    ASSERT_NE(found, nullptr) << test.iteratorName;
    EXPECT_EQ(found->GetOpcode(), test.step) << test.iteratorName;
    EXPECT_EQ(found->immediate, test.operand) << test.iteratorName;
    EXPECT_EQ(found->result.type, Registry().GetBool());
    EXPECT_EQ(found->parameters[1].type, test.element);
    // The loop variable goes by address because the step writes the element into it. The Bool
    // result says whether there was an element.
    EXPECT_EQ(found->parameters[1].byAddress, 1);
    EXPECT_EQ(found->parameters[0].byAddress, 0);
    // The creation function used to leave the iterator its native class's record.
    ASSERT_NE(iterator->factory, nullptr);
    // A factory needs a context, and a context needs an executable linked against the same
    // registry, hence the empty one. The object made must carry the iterator's own class record
    // and the id of the context that made it.
    const Reference<ExecutableImpl> executable = LinkEmptyExecutable(Registry());
    const Reference<Context> context = executable->CreateContext();
    const Reference<Object> made = iterator->factory(*context, *iterator);
    EXPECT_EQ(&made->GetClass(), iterator->objectClass) << test.iteratorName;
    EXPECT_EQ(made->GetOwner(), context->GetId()) << test.iteratorName;
  }
}

TEST_F(ArrayTypeTest, CreateArrayAndJoinInstantiateTheArrayTheyName) {
  const Type* key = Registry().GetKey32();
  const Argument keyArgument[] = {Argument(key)};
  // With no template argument, the element type is taken from the first call argument, here Key32.
  // Further down, Float32 is passed as template argument with no call arguments, which covers the
  // other source.
  InstantiateCreateArray::Call(*mEnvironment, kGlobalNamespace, "opCreateArray", {}, ViewOf(keyArgument));
  const Type* keys = Registry().GetTypes({kGlobalNamespace, Key32("Array@Key32")}, 1).Empty()
                         ? nullptr
                         : Registry().GetTypes({kGlobalNamespace, Key32("Array@Key32")}, 1)[0].Get();
  ASSERT_NE(keys, nullptr);
  EXPECT_NE(Find(kGlobalNamespace, "opCreateArray", {key}), nullptr);

  const Type* floats = Registry().GetFloat32();
  const Argument floatTemplate[] = {Argument(floats)};
  InstantiateCreateArray::Call(*mEnvironment, kGlobalNamespace, "opCreateArray", ViewOf(floatTemplate), {});
  EXPECT_FALSE(Registry().GetTypes({kGlobalNamespace, Key32("Array@Float32")}, 1).Empty());

  // Join of something that is not an array makes nothing.
  const unsigned int before = Registry().GetTypeTable().GetSize();
  const Argument notArray[] = {Argument(Registry().GetString())};
  InstantiateJoin::Call(*mEnvironment, kGlobalNamespace, "Join", {}, ViewOf(notArray));
  InstantiateCreateArray::Call(*mEnvironment, kGlobalNamespace, "opCreateArray", {}, {});
  const Argument untyped[] = {Argument(nullptr)};
  InstantiateCreateArray::Call(*mEnvironment, kGlobalNamespace, "opCreateArray", {}, ViewOf(untyped));
  EXPECT_EQ(Registry().GetTypeTable().GetSize(), before);
  // "Join" on an array type that exists already adds its function but no type, so the table keeps
  // its size while Find now succeeds.
  const Argument keysArgument[] = {Argument(keys)};
  InstantiateJoin::Call(*mEnvironment, kGlobalNamespace, "Join", {}, ViewOf(keysArgument));
  EXPECT_EQ(Registry().GetTypeTable().GetSize(), before);
  EXPECT_NE(Find(kGlobalNamespace, "Join", {keys}), nullptr);
}

// ---------------------------------------------------------------------------
// The runtime's foreach steps over iterators that "opBegin" made.

class ArrayStepTest : public Testing::Machine {
 protected:
  /// The machine over a registry with the core library; its object slot
  /// holds a String.
  ArrayStepTest() : mEnvironment(TBindings::Create()) {
    BindCore(*mEnvironment);
    // The machine is moved to the registry with the core library, so the executable has to be
    // created anew from it before anything is linked.
    mRegistry = Reference<Bindings>(&static_cast<Bindings&>(*mEnvironment));
    mExecutable = Executable::Create(*mRegistry);
    mExecutable->GetSourcePaths().Append(WString(L"scripts/main.txt"));
    // The list of counted globals is replaced by a single String slot. Object steps write to that
    // slot, and its contents are reference counted.
    mGlobals.slots.Clear();
    mGlobals.slots.Append({kCountedSlot, mRegistry->GetString()->index});
    mInts = ArrayOf(mRegistry->GetInt32());
    mStrings = ArrayOf(mRegistry->GetString());
    Link();
  }

  const Type* ArrayOf(const Type* element) const {
    const Type* const arguments[] = {element};
    return mEnvironment->InstantiateTemplateType({kGlobalNamespace, Key32("Array")}, ViewOf(arguments));
  }
  // Goes from the array to the result type of its "opBegin", then to the "opNext" whose first
  // parameter is that iterator type. If nothing matches, the failure is recorded and entry 0 is
  // returned, merely because a reference must refer to something.
  const Intrinsic& Step(const Type* array) const {
    const Type* iterator = nullptr;
    for (const auto& item : mRegistry->GetExternalFunctions({kGlobalNamespace, Key32("opBegin")}, 1))
      if (item.value.parameters[0].type == array) iterator = item.value.result.type;
    for (const auto& item : mRegistry->GetIntrinsics({kGlobalNamespace, Key32("opNext")}))
      if (item.value.parameters[0].type == iterator) return item.value;
    ADD_FAILURE() << "no step";
    return mRegistry->GetIntrinsicTable()[0].value;
  }
  /// "opBegin" of the array through its registered binder: the iterator, counted once.
  Reference<Object> Begin(Object& array) {
    // An object knows its class record, not its script type, so the type is found by searching the
    // table for the entry with the same record.
    const Type* type = nullptr;
    for (const auto& item : mRegistry->GetTypeTable())
      if (item.value->objectClass == &array.GetClass()) type = item.value.Get();
    for (const auto& item : mRegistry->GetExternalFunctions({kGlobalNamespace, Key32("opBegin")}, 1)) {
      if (item.value.parameters[0].type != type) continue;
      ValueStack& stack = mContext->GetStack();
      // The pointer on the stack carries a count of its own, separate from the caller's reference,
      // so the caller may drop the array afterwards.
      array.RetainSingleThread();
      Push(stack, &array);
      // The flag decides which signature the untyped binder has: the stack alone, or the function
      // and the context. Calling through the wrong one would pass the wrong arguments.
      if (item.value.fast)
        reinterpret_cast<FastBinderEntry>(item.value.binder)(stack);
      else
        reinterpret_cast<ContextBinderEntry>(item.value.binder)(item.value, *mContext);
      Object* iterator = Pop<Object*>(stack);
      // The reference is taken before the count that came with the popped pointer is given back:
      // 1, then 2, then 1. In the opposite order the count would reach 0 and the iterator would be
      // destroyed while still needed.
      Reference<Object> held(iterator);
      iterator->ReleaseSingleThread();
      return held;
    }
    ADD_FAILURE() << "no opBegin";
    return Reference<Object>();
  }

  Reference<TBindings> mEnvironment;
  const Type* mInts = nullptr;
  const Type* mStrings = nullptr;
};

TEST_F(ArrayStepTest, AValueStepCopiesEachElementAndLeavesTheLastAtTheEnd) {
  const Type* ints = mInts;
  const Intrinsic& step = Step(ints);
  // The optimised forms must do the same.
  for (const Opcode opcode : {step.GetOpcode(), Opcode::optimisationIntegral4ArrayNext}) {
    NewContext();
    using X = GenericDynamicArrayX<IntegralOfSize<4>>;
    Reference<Object> array(&X::CreateWithSize(*mContext, *ints, 3));
    auto& a = static_cast<ArrayOfKind<IntegralOfSize<4>>&>(*array);
    // Fills the array with 7, 8 and 9, copied as raw bytes because the integral kind knows an
    // element just by its size.
    for (int i = 0; i < 3; ++i) {
      IntegralOfSize<4> value;
      const int number = 7 + i;
      std::memcpy(value.bytes, &number, 4);
      a.Set(static_cast<unsigned int>(i), value);
    }
    Reference<Object> iterator = Begin(*array);
    // The array may go: the iterator holds the storage it walks.
    array = Reference<Object>();
    std::vector<Testing::Instruction> code;
    // Five passes over three elements, so the last two run past the end. Each pass pushes the
    // iterator and the address of the global at 16, steps, and then pushes the global's four bytes
    // to record what the step left there.
    for (unsigned int pass = 0; pass < 5; ++pass) {
      code.push_back(Testing::Naming(O::PushExternalObject, iterator.Get()));
      code.push_back(Testing::Make(O::PushGlobalByAdr, 0, 16));
      code.push_back(Testing::Make(opcode, 0, step.immediate));
      code.push_back(Testing::Make(O::PushGlobalByValue, 4, 16));
    }
    SetMain(code);
    mContext = Reference<Context>();
    ContextImpl& context = NewContext();
    context.Run();
    // Each pass leaves one result byte and the value in memory order: 01 with 07000000, then 8,
    // then 9. The last two passes give 00 and still 9, since a value step past the end leaves the
    // variable alone.
    EXPECT_EQ(Above(context), "0107000000" "0108000000" "0109000000" "0009000000" "0009000000");
    // Five pushes and five steps leave the iterator with the test's reference alone, so no step
    // leaks or drops a count.
    EXPECT_EQ(iterator->GetRetainCount(), 1u);
  }
}

TEST_F(ArrayStepTest, AnObjectStepEndsOnTheArraysNullElementWhichOutlivesTheArray) {
  const Type* strings = mStrings;
  const Intrinsic& step = Step(strings);
  EXPECT_EQ(step.immediate, 0u);
  for (const Opcode opcode : {step.GetOpcode(), Opcode::optimisationObjectArrayNextST}) {
    ContextImpl& first = NewContext();
    using X = GenericDynamicArrayX<NonCircularObject>;
    Reference<String> x(new (Heap{}) String(WStringView(L"x"))), y(new (Heap{}) String(WStringView(L"y")));
    Reference<String> null(new (Heap{}) String(WStringView(L"null")));
    Reference<Object> array(&ArrayOfKind<NonCircularObject>::Make(first, *strings));
    auto& a = static_cast<ArrayOfKind<NonCircularObject>&>(*array);
    // A null element set while the array was empty: only the array holds it.
    a.Set(0, *null);
    ExternalFunction push;
    push.result = Argument(strings);
    X::PushObject(push, first, a, *x);
    X::PushObject(push, first, a, *y);
    Reference<Object> iterator = Begin(*array);
    array = Reference<Object>();
    // The plain address is kept for comparison, as the test's own reference is dropped next. From
    // then on the storage held by the iterator is what keeps the null element alive.
    const String* nullAddress = null.Get();
    null = Reference<String>();
    std::vector<Testing::Instruction> code;
    // Four passes over the two strings x and y give two results of 01 and two of 00. No value is
    // pushed in between, so the stack shows the result bytes alone.
    for (unsigned int pass = 0; pass < 4; ++pass) {
      code.push_back(Testing::Naming(O::PushExternalObject, iterator.Get()));
      code.push_back(Testing::Make(O::PushGlobalByAdr, 0, kCountedSlot));
      code.push_back(Testing::Make(opcode, 0, step.immediate));
    }
    SetMain(code);
    mContext = Reference<Context>();
    ContextImpl& context = NewContext();
    context.Run();
    EXPECT_EQ(Above(context), "01010000");
    const Object* held;
    // Reads the loop variable straight from the context's stack, where the slot lies eight bytes
    // further in than its global offset.
    std::memcpy(&held, context.GetStack().GetData() + 8 + kCountedSlot, sizeof(held));
    EXPECT_EQ(held, nullAddress) << "the loop variable ends on the null element";
    EXPECT_EQ(static_cast<const String*>(held)->GetText().GetSize(), 4u) << "and it is still alive";
    // One count is the test's reference and one the storage's. The loop variable adds none,
    // because it moved on to the null element and gave x back.
    EXPECT_EQ(x->GetRetainCount(), 2u) << "the iterator's storage holds it";
    iterator = Reference<Object>();
    EXPECT_EQ(x->GetRetainCount(), 1u);
    // With the iterator gone its storage is released too, so a count of 1 proves that the step
    // retained the null element when it stored it in the variable.
    EXPECT_EQ(held->GetRetainCount(), 1u) << "the variable's count alone";
  }
}

// An iterator from the factory has no array behind it. Stepping it must report the end on the
// first call, and for objects it must still leave a valid object in the loop variable.
TEST_F(ArrayStepTest, AnIteratorMadeByItsCreationFunctionEndsAtOnce) {
  const Type* strings = mStrings;
  const Type* ints = mInts;
  NewContext();
  const Type* stringIterator = Step(strings).parameters[0].type;
  const Type* intIterator = Step(ints).parameters[0].type;
  Reference<Object> objects = stringIterator->factory(*mContext, *stringIterator);
  Reference<Object> values = intIterator->factory(*mContext, *intIterator);
  // The storage is the shared null object instead of a null pointer, so the reference can be
  // followed even without an array.
  EXPECT_EQ(&*static_cast<ObjectArrayIterator&>(*objects).storage, &Vantor::Detail::gNullObject);
  // Steps the value iterator, then the object iterator, and finally pushes the eight bytes of the
  // object slot to show what the second step stored.
  std::vector<Testing::Instruction> code = {
      Testing::Naming(O::PushExternalObject, values.Get()), Testing::Make(O::PushGlobalByAdr, 0, 16),
      Testing::Make(Step(ints).GetOpcode(), 0, 4), Testing::Naming(O::PushExternalObject, objects.Get()),
      Testing::Make(O::PushGlobalByAdr, 0, kCountedSlot), Testing::Make(Step(strings).GetOpcode(), 0, 0),
      Testing::Make(O::PushGlobalByValue, 8, kCountedSlot)};
  SetMain(code);
  ContextImpl& context = NewContext();
  context.Run();
  const std::vector<Byte> null = [] {
    std::vector<Byte> bytes(8);
    const Object* pointer = &Vantor::Detail::gNullObject;
    std::memcpy(bytes.data(), &pointer, 8);
    return bytes;
  }();
  static const char kDigits[] = "0123456789abcdef";
  std::string address;
  // Writes each byte as two hex digits, high half first and in memory order, the same form in
  // which the stack's contents are compared.
  for (Byte b : null) address += std::string{kDigits[b >> 4], kDigits[b & 15]};
  // Two 00 results, one for each iterator, are followed by the address of the null object, which
  // the object step put in place of the slot's former value.
  EXPECT_EQ(Above(context), "0000" + address);
}

}  // namespace
}  // namespace Vantor::VM::Detail
