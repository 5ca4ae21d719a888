/*
 * Checks the basic contract of the fast and method binders on a small stack, then the descriptors
 * and object types built through a registry. Tests push arguments by hand, call a binder, and look
 * at the remaining bytes, the natives' globals and the objects' counts. Here the test holds its
 * own reference besides the stack's count, so objects survive the call and can be inspected
 * afterwards. The fixture sets Gadget's null instance before a test can register the class, as
 * registration files it.
 */
#include "framework/script/Library.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/tests/StackRoom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

namespace Vantor::VM::Detail {
namespace {

using Byte = unsigned char;

/// A native class with a null instance of its own.
class Gadget : public Object {
  VANTOR_OBJECT_CLASS(Gadget, Object, "Gadget")
 public:
  // Uses the receiver's own field, so a wrong object would show: (5 + 10) << 1 = 30.
  int Scale(int x, Byte shift) noexcept { return (x + base) << shift; }
  int base = 10;
};
Gadget gNullGadget;

/// A native type no script type stands for.
struct Unregistered {};

int gSeenInt = 0;
Byte gSeenByte = 0;
// Holds the addresses of the arguments in the order the native received them.
std::vector<Object*> gReleasedBefore;

int TakesIntAndByte(int x, Byte b) noexcept {
  gSeenInt = x;
  gSeenByte = b;
  return x + b;
}
float NoParameters() noexcept { return 2.5f; }
void TwoObjects(Object& a, Object& b) noexcept {
  gReleasedBefore = {&a, &b};
  // Two counts during the call, the test's reference and the stack's. A count of 1 here would mean
  // that the binder released the argument too early.
  EXPECT_EQ(a.GetRetainCount(), 2u);
  EXPECT_EQ(b.GetRetainCount(), 2u);
}
void WritesThrough(int& variable) noexcept { variable = 99; }

class BinderTest : public ::testing::Test {
 protected:
  BinderTest() : mLibrary(&AquireLibrary()), mRegistry(Bindings::Create()) {
    Vantor::Detail::NullInstance<Gadget>::instance = &gNullGadget;
  }

  // Declared before the registry so that it is destroyed after it.
  Reference<Object> mLibrary;
  Reference<Bindings> mRegistry;
};

TEST_F(BinderTest, ArgumentsLieAtFixedOffsetsTheFirstDeepest) {
  ValueStack stack = StackWithRoom();
  Push(stack, 0x11223344u);
  Push(stack, -40);
  Push(stack, Byte{2});
  FastBinder<&TakesIntAndByte>::Call(stack);
  EXPECT_EQ(gSeenInt, -40);
  EXPECT_EQ(gSeenByte, 2);
  // 9 argument bytes on a 4-byte marker are replaced by one 4-byte result: 13 - 5 of the arguments
  // + 4 would be wrong in any other order of sizes, so 4 + 4 = 8 remain.
  ASSERT_EQ(stack.GetSize(), 8u);
  EXPECT_EQ(Pop<int>(stack), -38);
  EXPECT_EQ(Pop<unsigned int>(stack), 0x11223344u);

  FastBinder<&NoParameters>::Call(stack);
  ASSERT_EQ(stack.GetSize(), 4u);
  EXPECT_EQ(Pop<float>(stack), 2.5f);
}

TEST_F(BinderTest, ObjectArgumentsAreReleasedAfterTheCall) {
  Reference<Object> a(new (Heap{}) Object());
  Reference<Object> b(new (Heap{}) Object());
  // Pays for the stack's slot. Without it the binder's release would take the test's own count and
  // delete the object.
  a->Retain();
  b->Retain();
  ValueStack stack = StackWithRoom();
  Push(stack, a.Get());
  Push(stack, b.Get());
  FastBinder<&TwoObjects>::Call(stack);
  EXPECT_EQ(stack.GetSize(), 0u);
  EXPECT_EQ(gReleasedBefore, (std::vector<Object*>{a.Get(), b.Get()}));
  EXPECT_EQ(a->GetRetainCount(), 1u);
  EXPECT_EQ(b->GetRetainCount(), 1u);
}

TEST_F(BinderTest, AMethodIsCalledOnItsReceiverWhichIsReleased) {
  Reference<Gadget> gadget(new (Heap{}) Gadget());
  gadget->Retain();
  ValueStack stack = StackWithRoom();
  Push(stack, static_cast<Object*>(gadget.Get()));
  Push(stack, 5);
  Push(stack, Byte{1});
  MethodBinder<&Gadget::Scale>::Call(stack);
  // The 8-byte receiver, the int and the byte, 13 bytes in all, give way to the 4-byte result.
  ASSERT_EQ(stack.GetSize(), 4u);
  EXPECT_EQ(Pop<int>(stack), 30);
  EXPECT_EQ(gadget->GetRetainCount(), 1u);
}

TEST_F(BinderTest, AValueByReferenceTravelsAsItsAddress) {
  int variable = 1;
  ValueStack stack = StackWithRoom();
  Push(stack, &variable);
  ASSERT_EQ(stack.GetSize(), 8u);
  FastBinder<&WritesThrough>::Call(stack);
  EXPECT_EQ(stack.GetSize(), 0u);
  EXPECT_EQ(variable, 99);
  const Argument argument = MakeArgument<int&>(*mRegistry);
  EXPECT_EQ(argument.type, mRegistry->GetInt32());
  // An int passed by reference is marked as by address. The object reference below is not, because
  // objects travel as pointers in any case.
  EXPECT_EQ(argument.byAddress, 1);
  EXPECT_EQ(argument.name, Key32());
  const Argument object = MakeArgument<Object&>(*mRegistry);
  EXPECT_EQ(object.type, mRegistry->GetObject());
  EXPECT_EQ(object.byAddress, 0);
}

TEST_F(BinderTest, TypesWithoutAScriptTypeRaiseBindErrors) {
  struct Case {
    Signature (*make)(const Bindings&);
    std::string message;
  };
  // Gadget is not registered yet, so even passing it by value is reported as an unknown type. Just
  // the start of the message is compared, as the type's name follows it.
  const std::vector<Case> cases = {
      {&MakeSignature<Byte, Unregistered&>, "unknown argument type "},
      {&MakeSignature<Byte, Gadget>, "unknown argument type "},
  };
  for (const Case& test : cases) {
    try {
      test.make(*mRegistry);
      ADD_FAILURE() << "no error for " << test.message;
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.GetStage().GetData(), error.GetStage().GetSize()), "Bind");
      EXPECT_TRUE(std::string(error.GetMessage().GetData(), error.GetMessage().GetSize()).starts_with(test.message));
    }
  }
  // The same signature now fails for another reason: the type is found, and passing an object by
  // value is what is refused. Registering earlier would change the second row above.
  RegisterObjectType<Gadget>(*mRegistry, kGlobalNamespace, "Gadget", {});
  try {
    MakeSignature<Byte, Gadget>(*mRegistry);
    ADD_FAILURE() << "an object by value was accepted";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.GetMessage().GetData(), error.GetMessage().GetSize()),
              std::string("object type must be by ref/ptr") + typeid(Gadget).name());
  }
}

TEST_F(BinderTest, ObjectTypesFileTheirNullInstance) {
  const Type* type = RegisterObjectType<Gadget>(*mRegistry, kGlobalNamespace, "Gadget", {});
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(mRegistry->GetNullObject(*type), &gNullGadget);
  // The type can also be found through the class's runtime index, which ties the native class to
  // its script type.
  EXPECT_EQ(mRegistry->GetTypeByRTTID(Gadget::kObjectType.GetTypeIndex()), type);
  // Neither flag: a native class's objects stay in the context that made them.
  EXPECT_FALSE(type->flags & Type::kNonCircular);
  EXPECT_FALSE(type->flags & Type::kThreadsafe);
  EXPECT_EQ(MakeArgument<Gadget&>(*mRegistry).type, type);
}

}  // namespace
}  // namespace Vantor::VM::Detail
