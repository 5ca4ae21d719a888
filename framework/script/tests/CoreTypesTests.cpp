/*
 * Checks what a registry holds straight after Bindings::Create: its types with their sizes, flags
 * and null objects, the operator and cast intrinsics, and the opBegin function that turns an Int32
 * into an iterator. GoogleTest builds the fixture anew for each test, so the test that registers
 * String again changes a registry no other test reads. Expected values stand in tables of rows,
 * and type records are compared by address, which only works while both sides come from the same
 * registry. The iterator test goes further and runs the native binder against a ValueStack.
 */
#include "framework/script/Bindings.h"
#include "framework/script/Ctr.h"
#include "framework/script/Int32Iterator.h"
#include "framework/script/Library.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor::VM::Detail {
namespace {

class CoreTypesTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so declaring the library first keeps its reference
  // held until the registry's reference has been given up.
  Reference<Library, false> mLibrary{&AquireLibrary()};
  Reference<Bindings> mRegistry = Bindings::Create();

  // The name must be registered in the global namespace, where exactly one match is expected. The
  // result is the registry's own record, so its address can be compared with the type pointers
  // inside intrinsics.
  const Type& Named(const char* name) const {
    const auto found = mRegistry->GetTypes({kGlobalNamespace, Key32(name)}, 1);
    EXPECT_EQ(found.GetSize(), 1u) << name;
    return *found[0].Get();
  }
  /// The intrinsics of name whose first parameter is of type.
  std::vector<const Intrinsic*> IntrinsicsOf(const char* name, const Type& type) const {
    // Overloads share one name, so the first parameter's type tells them apart. Entries without
    // parameters are passed over before index 0 is read.
    std::vector<const Intrinsic*> found;
    for (const auto& entry : mRegistry->GetIntrinsics({kGlobalNamespace, Key32(name)}))
      if (!entry.value.parameters.GetView().Empty() && entry.value.parameters[0].type == &type)
        found.push_back(&entry.value);
    return found;
  }
  // A cast takes a plain Object, so its target shows only in the single template argument and
  // IntrinsicsOf can't find it by type. The entry must also carry the address of the target's type
  // record as its immediate.
  bool HasCast(const Type& type) const {
    for (const auto& entry : mRegistry->GetIntrinsics({kGlobalNamespace, Key32("cast")}))
      if (entry.value.templateArguments.GetSize() == 1 && entry.value.templateArguments[0].type == &type)
        return entry.value.immediate == reinterpret_cast<std::uintptr_t>(&type) &&
               entry.value.GetOpcode() == Opcode::intrinsicObjectCast &&
               entry.value.parameters[0].type == mRegistry->GetObject();
    return false;
  }
};

TEST_F(CoreTypesTest, TheCoreTypesFieldByField) {
  // The masks differ in the bits 0x18, which the value types, void and String have set and Object
  // and Int32Iterator have clear.
  constexpr unsigned char kAll = 0x1F, kObjectFlags = 0x07;
  struct Row {
    const char* name;
    unsigned int id;
    unsigned short index;
    unsigned char size;
    unsigned char flags;
    std::vector<unsigned char> defaultValue;
    ObjectFactory factory;
    Object* nullObject;
    bool isObject;
    bool comparable;
    bool cast;
  };
  // Rows stand in index order, 0 to 7. The object types are 8 bytes whatever their class, as a
  // value of them is a pointer, and like void they have no default bytes.
  const Row rows[] = {
      {"void", RunTimeTypeIndex<void>::value, 0, 0, kAll, {}, nullptr, nullptr, false, false, false},
      {"UInt8", RunTimeTypeIndex<unsigned char>::value, 1, 1, kAll, {0}, nullptr, nullptr, false, false, false},
      {"Int32", RunTimeTypeIndex<int>::value, 2, 4, kAll, {0, 0, 0, 0}, nullptr, nullptr, false, true, false},
      {"Float32", RunTimeTypeIndex<float>::value, 3, 4, kAll, {0, 0, 0, 0}, nullptr, nullptr, false, true, false},
      {"Key32", RunTimeTypeIndex<Key32>::value, 4, 4, kAll, {0x05, 0x15, 0, 0}, nullptr, nullptr, false, true, false},
      {"Object",
       Object::kObjectType.GetTypeIndex(),
       5,
       8,
       kObjectFlags,
       {},
       nullptr,
       &Vantor::Detail::gNullObject,
       true,
       false,
       false},
      {"String",
       String::kObjectType.GetTypeIndex(),
       6,
       8,
       kAll,
       {},
       Ctr<String, true>::Create,
       &mLibrary->GetEmptyString(),
       true,
       false,
       true},
      {"Int32Iterator",
       Int32Iterator::kObjectType.GetTypeIndex(),
       7,
       8,
       kObjectFlags,
       {},
       Ctr<Int32Iterator, true>::Create,
       nullptr,
       true,
       false,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Type& type = Named(row.name);
    EXPECT_EQ(type.id, row.id);
    // The lookup by id has to give the very record found by name, not an equal one.
    EXPECT_EQ(mRegistry->GetTypeByRTTID(row.id), &type);
    EXPECT_EQ(type.index, row.index);
    EXPECT_EQ(type.size, row.size);
    EXPECT_EQ(type.dataSize, row.size);
    EXPECT_EQ(type.flags, row.flags);
    // Comparing whole vectors checks the length as well: four bytes for Int32, none for void.
    EXPECT_EQ(std::vector<unsigned char>(type.defaultValue.begin(), type.defaultValue.end()), row.defaultValue);
    EXPECT_EQ(type.factory, row.factory);
    EXPECT_EQ(mRegistry->GetNullObject(type), row.nullObject);
    EXPECT_EQ(type.IsObjectType(), row.isObject);
    const auto equal = IntrinsicsOf("opEqual", type), unequal = IntrinsicsOf("opInequal", type);
    // String fits neither branch: it has an opEqual, but with an opcode of its own that the next
    // test checks.
    if (row.comparable) {
      ASSERT_EQ(equal.size(), 1u);
      ASSERT_EQ(unequal.size(), 1u);
      EXPECT_EQ(equal[0]->GetOpcode(), Opcode::intrinsicValueEqual);
      EXPECT_EQ(unequal[0]->GetOpcode(), Opcode::intrinsicValueInequal);
      // The same two opcodes serve Int32, Float32 and Key32; the immediate matches their common
      // size of 4 bytes.
      EXPECT_EQ(equal[0]->immediate, 4u);
      EXPECT_EQ(unequal[0]->immediate, 4u);
      EXPECT_EQ(equal[0]->result.type, mRegistry->GetUInt8());
    } else if (std::string(row.name) != "String") {
      EXPECT_TRUE(equal.empty());
      EXPECT_TRUE(unequal.empty());
    }
    EXPECT_EQ(HasCast(type), row.cast);
  }
  EXPECT_EQ(mRegistry->GetBool(), mRegistry->GetUInt8()) << "one record fills both slots";
  EXPECT_EQ(mRegistry->GetTypeTable().GetSize(), 8u);
  EXPECT_EQ(Named("String").threadSafeCopy, TrivialThreadSafeCopy);
  EXPECT_EQ(Named("Object").threadSafeCopy, NonThreadSafeCopy);
  EXPECT_EQ(Named("Int32Iterator").threadSafeCopy, NonThreadSafeCopy);
  EXPECT_NE(Named("String").encode, nullptr);
  EXPECT_NE(Named("String").decode, nullptr);
}

TEST_F(CoreTypesTest, TheOperatorIntrinsicsInTheirOrder) {
  struct Row {
    const char* name;
    Opcode opcode;
    const Type* result;
    std::vector<const Type*> parameters;
    // 1 marks a parameter passed by address, such as the left side of opAddAssign, which the
    // operator has to change; its right side is passed by value and has 0.
    std::vector<unsigned char> byAddress;
  };
  const Type *i = mRegistry->GetInt32(), *f = mRegistry->GetFloat32(), *v = mRegistry->GetVoid(),
             *b = mRegistry->GetBool(), *s = mRegistry->GetString(), *it = &Named("Int32Iterator");
  const Row rows[] = {
      {"opPreInc", Opcode::intrinsicPreIncInt32, i, {i}, {1}},
      {"opPreDec", Opcode::intrinsicPreDecInt32, i, {i}, {1}},
      {"opPostInc", Opcode::intrinsicPostIncInt32, i, {i}, {1}},
      {"opPostDec", Opcode::intrinsicPostDecInt32, i, {i}, {1}},
      {"opEqual", Opcode::intrinsicStringEqual, b, {s, s}, {0, 0}},
      {"opLessThan", Opcode::intrinsicInt32LessThan, i, {i, i}, {0, 0}},
      {"opAdd", Opcode::intrinsicAddInt32Pair, i, {i, i}, {0, 0}},
      {"opMultiply", Opcode::intrinsicMulInt32Pair, i, {i, i}, {0, 0}},
      {"opAddAssign", Opcode::intrinsicAddAssignInt32, v, {i, i}, {1, 0}},
      {"opSubtractAssign", Opcode::intrinsicSubtractAssignInt32, v, {i, i}, {1, 0}},
      {"opMultiplyAssign", Opcode::intrinsicMulAssignInt32, v, {i, i}, {1, 0}},
      {"opAdd", Opcode::intrinsicAddFloat32Pair, f, {f, f}, {0, 0}},
      {"opSubtract", Opcode::intrinsicSubFloat32Pair, f, {f, f}, {0, 0}},
      {"opMultiply", Opcode::intrinsicMulFloat32Pair, f, {f, f}, {0, 0}},
      {"opDivide", Opcode::intrinsicDivFloat32Pair, f, {f, f}, {0, 0}},
      {"opAddAssign", Opcode::intrinsicAddAssignFloat32, v, {f, f}, {1, 0}},
      {"opSubtractAssign", Opcode::intrinsicSubtractAssignFloat32, v, {f, f}, {1, 0}},
      {"opMultiplyAssign", Opcode::intrinsicMulAssignFloat32, v, {f, f}, {1, 0}},
      {"opNext", Opcode::intrinsicInt32Next, b, {it, i}, {0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + GetOpcodeName(static_cast<unsigned int>(row.opcode)).GetData());
    const Intrinsic* found = nullptr;
    // The opcode picks the entry, because a name such as opAdd exists for both Int32 and Float32.
    // Types are compared only afterwards, so a wrong signature is reported as such and not as a
    // missing entry.
    for (const auto& entry : mRegistry->GetIntrinsics({kGlobalNamespace, Key32(row.name)}))
      if (entry.value.GetOpcode() == row.opcode) found = &entry.value;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->result.type, row.result);
    ASSERT_EQ(found->parameters.GetSize(), row.parameters.size());
    for (unsigned int p = 0; p < row.parameters.size(); ++p) {
      EXPECT_EQ(found->parameters[p].type, row.parameters[p]);
      EXPECT_EQ(found->parameters[p].byAddress, row.byAddress[p]);
      EXPECT_EQ(found->parameters[p].name, Key32());
    }
    EXPECT_EQ(found->immediate, 0u);
    EXPECT_EQ(found->second, 0u);
    EXPECT_TRUE(found->templateArguments.GetView().Empty());
  }
  // The 19 rows above, two comparisons for each of three value types, and the casts to String and
  // Int32Iterator make 27. The exact total also catches an intrinsic that was added without a row.
  EXPECT_EQ(mRegistry->GetIntrinsicTable().GetSize(), 19u + 3u * 2u + 2u) << "operators, comparisons, casts";
}

TEST_F(CoreTypesTest, BeginMakesAnIteratorOfTheCountNeverNegative) {
  const auto found = mRegistry->GetExternalFunctions({kGlobalNamespace, Key32("opBegin")}, 1);
  ASSERT_EQ(found.GetSize(), 1u);
  const ExternalFunction& begin = found[0];
  EXPECT_TRUE(begin.fast);
  EXPECT_EQ(begin.GetSubType(), ExternalFunction::Standard);
  EXPECT_EQ(begin.result.type, &Named("Int32Iterator"));
  ASSERT_EQ(begin.parameters.GetSize(), 1u);
  EXPECT_EQ(begin.parameters[0].type, mRegistry->GetInt32());
  const auto call = reinterpret_cast<FastBinderEntry>(begin.binder);
  for (const int count : {-3, 0, 3}) {
    SCOPED_TRACE(count);
    ValueStack stack;
    // A marker below the argument: finding it intact after the call shows that the binder popped
    // its own argument and nothing deeper.
    Push(stack, 0x5Au);
    Push(stack, count);
    call(stack);
    // The stack held 8 bytes before the call, marker and count. Afterwards it holds the 4-byte
    // marker and an 8-byte pointer, 12 in all.
    ASSERT_EQ(stack.GetSize(), 4u + 8u) << "the count popped, the reference pushed";
    Object* object = Pop<Object*>(stack);
    EXPECT_EQ(Pop<unsigned int>(stack), 0x5Au);
    ASSERT_TRUE(object->IsA<Int32Iterator>());
    // The order matters: the Reference adds its count first, making 2, and Release then drops the
    // one the stack handed over. Releasing first would destroy the iterator before it is examined.
    const Reference<Int32Iterator> iterator(static_cast<Int32Iterator*>(object));
    object->Release();
    EXPECT_EQ(iterator->GetRetainCount(), 1u) << "the stack's count was the only one";
    // A count of -3 is clamped to a limit of 0, while 3 is kept as it is.
    EXPECT_EQ(iterator->limit, count < 0 ? 0 : count);
    EXPECT_EQ(iterator->position, 0);
  }
}

TEST_F(CoreTypesTest, ObjectTypesRegisteredAgainKeepTheirRecord) {
  const Type* string = mRegistry->GetString();
  const Type* again =
      mRegistry->RegisterObjectType(String::kObjectType, kGlobalNamespace, "String", false, false, nullptr, {}, {});
  // The record is updated in place, so type pointers taken before the second registration, like
  // those inside intrinsics, still point at String.
  EXPECT_EQ(again, string);
  EXPECT_EQ(again->flags, Type::kNewTypeFlags) << "non-circular and thread-safe follow the new registration";
  EXPECT_EQ(again->threadSafeCopy, NonThreadSafeCopy);
  EXPECT_NE(again->encode, nullptr) << "the serializer stays";
}

}  // namespace
}  // namespace Vantor::VM::Detail
