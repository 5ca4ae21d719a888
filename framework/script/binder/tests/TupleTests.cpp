/*
 * Checks the tuple types that the core library makes on demand, from their memory layout up to
 * their use in scripts. A fixture binds that library into a fresh environment for each test and
 * asks it for instances by member types, so tests look at the resulting type record: sizes,
 * offsets, default bytes, id and factory. Two tests cover requests that must yield null. The last
 * one runs script text through a harness and compares what it prints.
 */
#include "framework/script/Library.h"
#include "framework/script/ScriptObject.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/binder/Tuple.h"
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::VM::Detail {
namespace {

/// An environment with the core library, which registers "Tuple".
class TupleTest : public ::testing::Test {
 protected:
  // Members are initialized in declaration order, so the library is held before the environment
  // exists, and they are destroyed in reverse, so the environment goes first.
  TupleTest() : mLibrary(&AquireLibrary()), mEnvironment(TBindings::Create()) { BindCore(*mEnvironment); }

  Bindings& Registry() const { return *(*mEnvironment); }

  // Gives null when the instantiation is refused, which the two tests of refused tuples rely on;
  // the others have to check the result before using it.
  const Type* Tuple(std::vector<const Type*> arguments) const {
    return mEnvironment->InstantiateTemplateType({kGlobalNamespace, Key32("Tuple")},
                                                 {arguments.data(), static_cast<unsigned int>(arguments.size())});
  }

  // Besides reading the offset, this expects the member to have its standard name, to be stored as
  // a member and to be writable, so each use repeats these checks. The offset is taken as an
  // unsigned 16-bit number.
  static unsigned int OffsetOf(const Type& tuple, unsigned int member) {
    EXPECT_EQ(tuple.members[member].name, kTupleMembers[member]);
    EXPECT_EQ(tuple.members[member].variable.GetStorage(), Variable::kMember);
    EXPECT_FALSE(tuple.members[member].variable.IsReadOnly());
    return static_cast<unsigned short>(tuple.members[member].variable.GetOffset());
  }

  Reference<Object> mLibrary;
  Reference<TBindings> mEnvironment;
};

TEST_F(TupleTest, ValueTuplesPackTheirMembersAndRoundToAPowerOfTwo) {
  struct Case {
    std::vector<const Type*> arguments;
    unsigned int size;
    std::vector<unsigned int> offsets;
  };
  const Type* int32 = Registry().GetInt32();
  const Type* float32 = Registry().GetFloat32();
  const Type* byte = Registry().GetUInt8();
  // Members follow each other without alignment padding, and only the total is rounded up: a byte
  // and an Int32 put the Int32 at offset 1 and take 5 bytes, rounded to 8; three Int32 take 12,
  // rounded to 16.
  const std::vector<Case> cases = {
      {{int32, float32}, 8, {0, 4}},
      {{byte, int32}, 8, {0, 1}},
      {{int32, int32, int32}, 16, {0, 4, 8}},
      {{byte}, 1, {0}},
      {{byte, byte, byte, byte, byte, byte, byte, byte}, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& test : cases) {
    const Type* tuple = Tuple(test.arguments);
    ASSERT_NE(tuple, nullptr);
    SCOPED_TRACE(std::string(tuple->GetName().GetData(), tuple->GetName().GetSize()));
    EXPECT_FALSE(tuple->IsObjectType());
    EXPECT_EQ(tuple->size, test.size);
    ASSERT_EQ(tuple->defaultValue.GetSize(), test.size);
    // Asserted rather than expected, because the loop below indexes the members up to the expected
    // count.
    ASSERT_EQ(tuple->members.GetSize(), test.offsets.size());
    for (unsigned int i = 0; i < test.offsets.size(); ++i) {
      EXPECT_EQ(OffsetOf(*tuple, i), test.offsets[i]);
      EXPECT_EQ(tuple->members[i].variable.type, test.arguments[i]);
    }
    for (unsigned char b : tuple->defaultValue) EXPECT_EQ(b, 0);
    EXPECT_TRUE(tuple->flags & Type::kNonCircular);
    EXPECT_TRUE(tuple->flags & Type::kThreadsafe);
  }
}

TEST_F(TupleTest, ValueTupleIdHashesNamespaceNameAndMemberIds) {
  const Type* tuple = Tuple({Registry().GetInt32(), Registry().GetFloat32()});
  ASSERT_NE(tuple, nullptr);
  EXPECT_EQ(std::string(tuple->GetName().GetData(), tuple->GetName().GetSize()), "Tuple@(Int32,Float32)");
  // The sum is ((5381 * 33) + 5381) * 33 plus the name's key, multiplied out. Each member id is
  // then folded in by the same step, times 33 plus the id, so the order of the members counts.
  // Unsigned arithmetic wraps.
  unsigned int id = 5381u * 33u * 33u + 33u * 5381u + Key32("Tuple@(Int32,Float32)").GetValue();
  id = id * 33u + Registry().GetInt32()->id;
  id = id * 33u + Registry().GetFloat32()->id;
  EXPECT_EQ(tuple->id, id);
  EXPECT_EQ(Registry().GetTypeByRTTID(id), tuple);
}

TEST_F(TupleTest, AStringPairIsAnObjectTypeWithMembersEightBytesApart) {
  const Type* string = Registry().GetString();
  const Type* pair = Tuple({string, string});
  ASSERT_NE(pair, nullptr);
  EXPECT_TRUE(pair->IsObjectType());
  // This is the size of the reference a variable holds, not of the object with its two strings.
  EXPECT_EQ(pair->size, 8);
  ASSERT_EQ(pair->members.GetSize(), 2u);
  // Member offsets count from the object's start; the data area follows its header.
  EXPECT_EQ(OffsetOf(*pair, 1) - OffsetOf(*pair, 0), 8u);
  EXPECT_EQ(pair->members[0].variable.type, string);
  ASSERT_NE(pair->factory, nullptr);

  Reference<Object> library(&AquireLibrary());
  // The factory needs a context, and the context comes from an executable, which is linked here
  // without any code.
  Reference<ExecutableImpl> executable = Executable::Create(Registry());
  executable->GetSourcePaths().Append(WString(L"main.txt"));
  executable->Link({}, {});
  Reference<Context> context = executable->CreateContext();
  Reference<Object> made = pair->factory(*context, *pair);
  EXPECT_EQ(&made->GetClass(), pair->objectClass);
  for (unsigned int i = 0; i < 2; ++i) {
    Object* member;
    // The slot must already hold a real, empty String: a null pointer here would crash the IsA
    // call below.
    std::memcpy(&member, reinterpret_cast<unsigned char*>(made.Get()) + OffsetOf(*pair, i), sizeof member);
    ASSERT_TRUE(member->IsA<String>());
    EXPECT_TRUE(static_cast<String*>(member)->GetText().Empty());
  }
}

TEST_F(TupleTest, AnObjectMemberThatCannotBeCreatedRegistersNothing) {
  Bindings& registry = Registry();
  const ObjectClass& record = registry.AquireObjectRTTI(Object::kObjectType, 0, kGlobalNamespace, "Uncreatable");
  // The null argument is the creation function, so a tuple has no way to make this member's
  // initial object.
  const Type* uncreatable =
      registry.RegisterObjectType(record, kGlobalNamespace, "Uncreatable", true, true, nullptr, {}, {});
  // Counted after "Uncreatable" is registered, so a difference can come only from the tuple
  // request.
  const unsigned int types = registry.GetTypeTable().GetSize();
  EXPECT_EQ(Tuple({registry.GetInt32(), uncreatable}), nullptr);
  EXPECT_EQ(registry.GetTypeTable().GetSize(), types);
  EXPECT_TRUE(registry.GetTypes({kGlobalNamespace, Key32("Tuple@(Int32,Uncreatable)")}, 1).Empty());
}

TEST_F(TupleTest, AValueTupleTooLargeForATypeSizeRegistersNothing) {
  const unsigned char zeros[32] = {};
  const Type* wide = Registry().RegisterValueType(0x77u, kGlobalNamespace, "Wide", ViewOf(zeros), {});
  EXPECT_NE(Tuple({wide, wide, wide, wide}), nullptr) << "128 bytes still fit";
  // Five times 32 is 160 bytes, which would round up to 256.
  EXPECT_EQ(Tuple({wide, wide, wide, wide, wide}), nullptr);
}

TEST_F(TupleTest, ScriptsReadAndWriteTupleMembers) {
  struct Case {
    const char* code;
    std::vector<std::string> printed;
  };
  // The third script reads and writes an Int32 at the odd offset 1, between two bytes; the second
  // checks that q is a copy, since changing q.b makes it differ from p.
  const std::vector<Case> cases = {
      {"Tuple@(Int32, Float32) p = {3, 2.5f}; Print(p.a); Print(p.b);", {"3", "2.50"}},
      {"Tuple@(Int32, Float32) p = {3, 2.5f}; Tuple@(Int32, Float32) q = p; q.b = 1f; Print(q == p); q.b = 2.5f; "
       "Print(q == p);",
       {"0", "1"}},
      {"Tuple@(UInt8, Int32, UInt8) r; r.b = -7; r.c = 9ub; Print(r.a); Print(r.b); Print(r.c);", {"0", "-7", "9"}},
      {"Tuple@(String, String) s; Print(s.a); s.b = \"right\"; Print(s.b);", {"", "right"}},
  };
  Testing::ScriptHarness harness;
  for (const Case& test : cases) {
    std::vector<std::string> expected;
    // Output lines carry the script's name, so "3" is expected as "[main.txt] 3".
    for (const std::string& line : test.printed) expected.push_back("[main.txt] " + line);
    EXPECT_EQ(Testing::RunOutput(harness, test.code), expected) << test.code;
  }
}

}  // namespace
}  // namespace Vantor::VM::Detail
