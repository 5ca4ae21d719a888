/*
 * Pushes arguments onto a value stack, runs binders on it directly, and checks the bytes left, the
 * objects' counts and the descriptors built from native signatures. The first argument lies
 * deepest, and the result starts where the arguments began. An object on the stack carries one
 * count, which the binder gives back after the call, so a test retains before pushing and releases
 * an object result after popping it. Natives report what they saw through file-level globals. Fast
 * and method binders need just a stack; plain and variadic ones also take a function record and a
 * context.
 */
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Library.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/tests/EmptyExecutable.h"
#include "framework/script/binder/tests/StackRoom.h"
#include "framework/testing/AudioThreadCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace Vantor::VM::Detail {
namespace {

using Byte = unsigned char;

/// A 16-byte native value structure.
struct Quad {
  float x, y, z, w;
};
// Must stay as long as Quad, 16 bytes, because RegisterQuad hands it over as the type's default
// value.
constexpr unsigned char kQuadDefault[16] = {};

/// The objects deleted, in order.
std::vector<const Object*> gDeleted;

/// A heap object that records its deletion.
class Probe : public Object {
  VANTOR_OBJECT_CLASS(Probe, Object, "Probe")
 public:
  void OnDelete() const override {
    // The address is recorded before the base class runs its own deletion. Entries may point to
    // objects that are gone, so compare them by address and do not dereference them.
    gDeleted.push_back(this);
    Object::OnDelete();
  }
};

/// A receiver class with a virtual member, and a subclass of it.
class Shape : public Object {
  VANTOR_OBJECT_CLASS(Shape, Object, "Shape")
 public:
  virtual int Sides() const noexcept { return 0; }
  // Goes through the virtual Sides, so the result shows which class's override ran: a Square with
  // factor 3 gives 12, a plain Shape gives 0.
  int Scaled(int factor) noexcept { return Sides() * factor; }
  const Quad& GetCorner() const noexcept { return corner; }
  Quad corner{1.0f, 2.0f, 3.0f, 4.0f};
};
class Square : public Shape {
  VANTOR_OBJECT_CLASS(Square, Shape, "Square")
 public:
  int Sides() const noexcept override { return 4; }
};

/// A class that declares plain counting, and one made from it.
class Local : public Object {
  VANTOR_OBJECT_CLASS(Local, Object, "Local")
 public:
  // CountsPlain picks this up through ordinary member lookup, which is why LocalChild needs no
  // declaration of its own.
  static constexpr bool kPlainCounting = true;
};
class LocalChild : public Local {
  VANTOR_OBJECT_CLASS(LocalChild, Local, "LocalChild")
};

/// A class whose constructor fails.
class Refuses : public Object {
  VANTOR_OBJECT_CLASS(Refuses, Object, "Refuses")
 public:
  // Throws after the memory has been obtained, which is the case in which the factory has to give
  // the memory back.
  Refuses() { throw std::runtime_error("refused"); }
};

/// A container class a template instance is tied to.
class Box : public Object {
  VANTOR_OBJECT_CLASS(Box, Object, "Box")
};

// Stays out of the registry in these tests, so building a descriptor for it must fail.
struct Unregistered {};

// Natives of the edge cases.
int gInt = 0;
Byte gByte = 0;
int IntAndByte(int x, Byte b) noexcept {
  gInt = x;
  gByte = b;
  // The factor keeps both arguments visible in one number: -7 and 9 give -7000 + 9 = -6991, so
  // swapped or misread arguments would show.
  return x * 1000 + b;
}
float NoParameters() noexcept { return 0.5f; }
std::vector<unsigned int> gCountsInCall;
// Reads the counts while the native runs. A value of 1 for a probe held by nothing but the stack
// shows that the release has not happened yet.
void TwoObjects(Probe& a, Probe& b) noexcept { gCountsInCall = {a.GetRetainCount(), b.GetRetainCount()}; }
void WriteThrough(Quad& variable) noexcept { variable.w = -1.0f; }
void Twice(int& variable) noexcept { variable *= 2; }
Quad QuadByValue(Quad q, Byte scale) noexcept { return {q.x * scale, q.y * scale, q.z * scale, q.w * scale}; }
// Returns its own argument, so the count for the result and the count given back for the argument
// fall on the same object.
Object& Identity(Object& object) noexcept { return object; }

std::vector<Quad> gQuads;
// A variadic native gets the function record, the context and a view of the values.
// IntegralOfSize<16> offers plain bytes, so each value is copied into a Quad before its floats are
// read. The result is the number of values, 0 for an empty view.
int SumQuads(const ExternalFunction&, Context&, ArrayViewOfType<const IntegralOfSize<16>> values) {
  gQuads.clear();
  for (const IntegralOfSize<16>& value : values) {
    Quad quad;
    std::memcpy(&quad, value.bytes, sizeof quad);
    gQuads.push_back(quad);
  }
  return static_cast<int>(values.GetSize());
}
std::vector<unsigned int> gVariadicCounts;
// Records the counts seen during the call and returns the last object. With no objects it returns
// the shared null object, since a reference has to refer to something.
Object& LastObject(const ExternalFunction&, Context&, ArrayViewOfType<Object* const> objects) {
  gVariadicCounts.clear();
  for (Object* object : objects) gVariadicCounts.push_back(object->GetRetainCount());
  return objects.Empty() ? Vantor::Detail::gNullObject : *objects[objects.GetSize() - 1];
}

// The parentheses around VM::FAIL stop the function-like FAIL macro of GoogleTest from expanding
// here. There is no return statement because the call raises an error.
int Raises(const ExternalFunction&, Context&, Object&, int) { (VM::FAIL)(Source{}, "native", CString(CStringView("no"))); }

// The two modes differ just at length 3: "abc" is long when strict is false and not long when it
// is true.
bool IsLong(const WString& text, bool strict) noexcept { return strict ? text.GetSize() > 3 : text.GetSize() >= 3; }

/// A registry, and an executable over it whose contexts run nothing.
class BinderFamilyTest : public ::testing::Test {
 protected:
  // The deletion log is global and would otherwise carry entries from one test into the next.
  BinderFamilyTest() : mLibrary(&AquireLibrary()), mEnvironment(TBindings::Create()) { gDeleted.clear(); }

  Bindings& Registry() const { return *mEnvironment; }

  // The fixture keeps the executable and the context referenced, so the returned reference stays
  // usable until the next call or the end of the test. Tests that need a type in the context
  // register it before calling this.
  Context& NewContext() {
    mExecutable = LinkEmptyExecutable(Registry());
    mContext = mExecutable->CreateContext();
    return *mContext;
  }

  const Type* RegisterQuad() {
    return Registry().RegisterValueType(RunTimeTypeIndex<Quad>::value, kGlobalNamespace, "Quad", ViewOf(kQuadDefault),
                                        {});
  }

  /// A new Probe holding one count, the stack's.
  static Probe* NewProbe() {
    // The count is taken by hand and not through a Reference, because it belongs to the stack
    // slot. Once the binder gives it back, the probe is deleted, and gDeleted shows when that
    // happened.
    auto* probe = new (Heap{}) Probe();
    probe->Retain();
    return probe;
  }

  static std::string Text(const CString& text) { return std::string(text.GetData(), text.GetSize()); }

  // Members are destroyed in reverse order: the context goes first, then the executable, the
  // registry and finally the library. Keep this order when adding members that depend on one
  // another.
  Reference<Object> mLibrary;
  Reference<TBindings> mEnvironment;
  Reference<ExecutableImpl> mExecutable;
  Reference<Context> mContext;
};

TEST_F(BinderFamilyTest, ParametersLieAtConstantOffsetsAndTheResultStartsAtTheFirst) {
  // An int takes 4 bytes, so the byte after it lies at 4 and the total is 5; no padding is added.
  static_assert(Layout<int, Byte>::kTotal == 5 && Layout<int, Byte>::kOffsets[1] == 4);
  // Objects and references to values take 8 bytes as addresses, while a Quad lies there in full:
  // the offsets are 0, 8, 24 and 32.
  static_assert(Layout<Object&, Quad, int&, float>::kOffsets[3] == 32);
  ValueStack stack = StackWithRoom();
  // A marker below the arguments. Popping it unchanged at the end shows that the binder wrote
  // nothing beneath its own arguments.
  Push(stack, 0xA5A5A5A5u);
  Push(stack, -7);
  Push(stack, Byte{9});
  const unsigned int top = stack.GetSize();
  FastBinder<&IntAndByte>::Call(stack);
  EXPECT_EQ(gInt, -7);
  EXPECT_EQ(gByte, 9);
  // The 4-byte result ends one byte below the former top.
  ASSERT_EQ(stack.GetSize(), top - 1);
  EXPECT_EQ(Pop<int>(stack), -6991);
  FastBinder<&NoParameters>::Call(stack);
  // The marker's 4 bytes plus a 4-byte float: without parameters the result simply goes on top.
  ASSERT_EQ(stack.GetSize(), 8u);
  EXPECT_EQ(Pop<float>(stack), 0.5f);
  EXPECT_EQ(Pop<unsigned int>(stack), 0xA5A5A5A5u);

  // A value structure by value: 16 bytes and a byte in, 16 bytes out.
  Push(stack, Quad{1, 2, 3, 4});
  Push(stack, Byte{2});
  FastBinder<&QuadByValue>::Call(stack);
  // The 17 argument bytes are replaced by 16 result bytes, so the result overlaps the place the
  // arguments were read from. The arguments must be read before it is written.
  ASSERT_EQ(stack.GetSize(), 16u);
  const Quad doubled = Pop<Quad>(stack);
  EXPECT_EQ(doubled.w, 8.0f);
}

TEST_F(BinderFamilyTest, ObjectArgumentsGoBackFirstToLastAfterTheCall) {
  Probe* first = NewProbe();
  Probe* second = NewProbe();
  ValueStack stack = StackWithRoom();
  Push(stack, 1);
  Push(stack, static_cast<Object*>(first));
  Push(stack, static_cast<Object*>(second));
  FastBinder<&TwoObjects>::Call(stack);
  // Both probes still had the stack's count during the call; releasing them earlier would leave
  // the native with deleted objects.
  EXPECT_EQ(gCountsInCall, (std::vector<unsigned int>{1, 1}));
  EXPECT_EQ(stack.GetSize(), 4u);
  // Each probe had a single count, so the order of deletion is the order of release.
  EXPECT_EQ(gDeleted, (std::vector<const Object*>{first, second}));
}

TEST_F(BinderFamilyTest, AnObjectResultIsRetainedOnceForTheStack) {
  Probe* probe = NewProbe();
  ValueStack stack = StackWithRoom();
  Push(stack, static_cast<Object*>(probe));
  FastBinder<&Identity>::Call(stack);
  ASSERT_EQ(stack.GetSize(), 8u);
  // The result has to be retained before the argument is released: the count goes 1, 2, 1. In the
  // other order it would reach 0 and the stack would hold a deleted object.
  EXPECT_EQ(probe->GetRetainCount(), 1u);
  EXPECT_EQ(Pop<Object*>(stack), probe);
  // Popping moves the count to the test, which has to give it back. This is the probe's last count
  // and its one deletion.
  probe->Release();
  EXPECT_EQ(gDeleted.size(), 1u);
}

TEST_F(BinderFamilyTest, AValueByReferenceIsWrittenThroughItsAddress) {
  Quad variable{1, 2, 3, 4};
  ValueStack stack = StackWithRoom();
  // The 8-byte address is pushed, not the 16-byte value, and nothing is released for it
  // afterwards.
  Push(stack, &variable);
  ASSERT_EQ(stack.GetSize(), 8u);
  FastBinder<&WriteThrough>::Call(stack);
  EXPECT_EQ(stack.GetSize(), 0u);
  EXPECT_EQ(variable.w, -1.0f);
  EXPECT_EQ(variable.x, 1.0f);
}

TEST_F(BinderFamilyTest, AVariableAtAnUnalignedAddressIsWrittenBack) {
  // Stack frames pack variables without alignment.
  alignas(8) unsigned char frame[12] = {};
  // Puts a 4-byte int at bytes 1 to 4 of the frame. Access goes through memcpy, since using a
  // misaligned int pointer is undefined behaviour.
  unsigned char* variable = frame + 1;
  const int value = 21;
  std::memcpy(variable, &value, sizeof value);
  ValueStack stack = StackWithRoom();
  Push(stack, variable);
  FastBinder<&Twice>::Call(stack);
  int result = 0;
  std::memcpy(&result, variable, sizeof result);
  EXPECT_EQ(result, 42);
  // Bytes 0 and 5 are the variable's neighbours; a write that is too wide or rounded to an aligned
  // address would change them.
  EXPECT_EQ(frame[0], 0);
  EXPECT_EQ(frame[5], 0);
}

TEST_F(BinderFamilyTest, MethodsRunOnTheObjectBelowTheArguments) {
  auto* square = new (Heap{}) Square();
  // Holds the one count that lasts through the test. Every call below is preceded by a Retain that
  // pays for the receiver's slot, so the count is back at 1 at the end.
  Reference<Shape> held(square);
  ValueStack stack = StackWithRoom();
  // A member of the base, bound for the subclass, dispatching virtually.
  square->Retain();
  Push(stack, static_cast<Object*>(square));
  Push(stack, 3);
  // The type of &Shape::Scaled names Shape even for an object of a subclass, so the receiver's
  // class is given as the second template argument. The result is 4 sides times 3.
  MethodBinder<&Shape::Scaled, Square>::Call(stack);
  ASSERT_EQ(stack.GetSize(), 4u);
  EXPECT_EQ(Pop<int>(stack), 12);
  // A virtual member itself, called through the object's table.
  square->Retain();
  Push(stack, static_cast<Object*>(square));
  MethodBinder<&Shape::Sides>::Call(stack);
  EXPECT_EQ(Pop<int>(stack), 4);
  // A constant member returning a 16-byte value by constant reference: 8 bytes off, 16 on.
  square->Retain();
  Push(stack, 0xA5u);
  Push(stack, static_cast<Object*>(square));
  MethodBinder<&Shape::GetCorner>::Call(stack);
  // 4 marker bytes and an 8-byte receiver become 4 marker bytes and the 16-byte result. The Quad
  // is copied onto the stack, so it outlives the release of its owner.
  ASSERT_EQ(stack.GetSize(), 20u);
  const Quad corner = Pop<Quad>(stack);
  EXPECT_EQ(corner.x, 1.0f);
  EXPECT_EQ(corner.w, 4.0f);
  EXPECT_EQ(Pop<unsigned int>(stack), 0xA5u);
  EXPECT_EQ(square->GetRetainCount(), 1u);
}

TEST_F(BinderFamilyTest, MethodsAreRegisteredOnTheirClassWithTheMethodFlag) {
  const Type* shape = RegisterObjectType<Shape>(Registry(), Key32("Geometry"), "Shape", {});
  // Quad is the result type of GetCorner and has to be known before the method is bound, or the
  // descriptor could not be made.
  RegisterQuad();
  const ExternalFunction& corner = BindMethod<&Shape::GetCorner>(Registry(), "GetCorner");
  EXPECT_TRUE(corner.IsMethod());
  EXPECT_TRUE(corner.fast);
  // BindMethod is given no namespace; it comes from the class's registered type.
  EXPECT_EQ(corner.nameSpace, Key32("Geometry"));
  // The receiver counts as the first parameter, so a member without parameters still has one
  // descriptor.
  ASSERT_EQ(corner.parameters.GetSize(), 1u);
  EXPECT_EQ(corner.parameters[0].type, shape);
  EXPECT_EQ(corner.parameters[0].byAddress, 0);
  EXPECT_EQ(Text(CString(corner.result.type->GetName())), "Quad");
  // The native returns a reference, but the value itself goes on the stack, so the result is not
  // by address.
  EXPECT_EQ(corner.result.byAddress, 0);
  // A method binder's entry takes just the stack, so its address is cast to the common entry type.
  // The fast flag checked above sets such a record apart.
  EXPECT_EQ(corner.binder, reinterpret_cast<BinderEntry>(&MethodBinder<&Shape::GetCorner>::Call));
}

TEST_F(BinderFamilyTest, VariadicValuesComeThroughTheScratchAndNothingIsReleased) {
  Context& context = NewContext();
  ValueStack& stack = context.GetStack();
  ValueStack& scratch = context.GetVariadicScratch();
  EXPECT_EQ(scratch.GetCapacity(), 256u);
  const ExternalFunction record;
  const unsigned int base = stack.GetSize();
  for (int i = 0; i < 3; ++i) Push(stack, Quad{float(i), 0, 0, float(i) + 0.5f});
  // The number of values goes on top, after the values, so the binder can find how far down they
  // reach.
  Push(stack, 3u);
  // Three quads of 16 bytes and the 4-byte number: 48 + 4 = 52.
  ASSERT_EQ(stack.GetSize(), base + 52);
  BinderVaradic<&SumQuads>::Call(record, context);
  ASSERT_EQ(stack.GetSize(), base + 4);
  EXPECT_EQ(Pop<int>(stack), 3);
  ASSERT_EQ(gQuads.size(), 3u);
  // The third value has i = 2, so its w is 2.5; this checks both the order and the contents of the
  // copies.
  EXPECT_EQ(gQuads[2].w, 2.5f);
  EXPECT_EQ(scratch.GetSize(), 0u);

  // With no values the number alone is on the stack, and the native still runs with an empty view.
  Push(stack, 0u);
  BinderVaradic<&SumQuads>::Call(record, context);
  EXPECT_EQ(Pop<int>(stack), 0);
  EXPECT_TRUE(gQuads.empty());
  EXPECT_EQ(stack.GetSize(), base);
  EXPECT_EQ(scratch.GetCapacity(), 256u);
}

TEST_F(BinderFamilyTest, VariadicObjectsAreReleasedFirstToLastAndTheScratchGrowsExactly) {
  Context& context = NewContext();
  ValueStack& stack = context.GetStack();
  const ExternalFunction record;
  std::vector<const Object*> probes;
  // 40 pointers of 8 bytes need 320 bytes, more than the 256 the scratch starts with.
  for (int i = 0; i < 40; ++i) {
    Probe* probe = NewProbe();
    probes.push_back(probe);
    Push(stack, static_cast<Object*>(probe));
  }
  Push(stack, 40u);
  BinderVaradic<&LastObject>::Call(record, context);
  EXPECT_EQ(gVariadicCounts, std::vector<unsigned int>(40, 1u));
  // The result holds the last one; every other went back in order.
  Object* result = Pop<Object*>(stack);
  EXPECT_EQ(result, probes.back());
  // The last probe is missing because the result retained it before the arguments were released;
  // the 39 others lost their one count.
  EXPECT_EQ(gDeleted, std::vector<const Object*>(probes.begin(), probes.end() - 1));
  result->Release();
  // Grown to the 320 bytes needed, with no rounding up, and emptied again after the call.
  EXPECT_EQ(context.GetVariadicScratch().GetCapacity(), 320u);
  EXPECT_EQ(context.GetVariadicScratch().GetSize(), 0u);
}

TEST_F(BinderFamilyTest, ANativeThatRaisesLeavesItsArgumentsReleased) {
  Context& context = NewContext();
  ValueStack& stack = context.GetStack();
  const unsigned int base = stack.GetSize();
  Probe* probe = NewProbe();
  Push(stack, static_cast<Object*>(probe));
  Push(stack, 5);
  const ExternalFunction record;
  EXPECT_THROW(Binder<&Raises>::Call(record, context), Error);
  // All 12 argument bytes are gone and no result was pushed, although the error left the native
  // before it returned.
  EXPECT_EQ(stack.GetSize(), base);
  EXPECT_EQ(gDeleted, (std::vector<const Object*>{probe}));
}

TEST_F(BinderFamilyTest, ConvertedNativesTakeBytesAndStrings) {
  using Wrapper = ConvertedFnWrapper<&IsLong>;
  // The wrapper replaces WString with the script's String object, and bool with a byte both as
  // parameter and as result.
  static_assert(std::is_same_v<decltype(&Wrapper::Call), Byte (*)(const String&, Byte)>);
  Reference<String> text(new (Heap{}) String(WStringView(L"four")));
  struct Case {
    const wchar_t* text;
    Byte strict;
    Byte expected;
  };
  // The 7 shows that a nonzero byte counts as true and that the result is still exactly 1. The two
  // "abc" rows differ only in the flag and give opposite results.
  for (const Case& test : {Case{L"four", 7, 1}, Case{L"abc", 1, 0}, Case{L"abc", 0, 1}, Case{L"ab", 0, 0}}) {
    Reference<String> string(new (Heap{}) String(WStringView(test.text)));
    // One count for the stack's slot besides the one the Reference holds; the binder gives back
    // the first, which leaves 1.
    string->Retain();
    ValueStack stack = StackWithRoom();
    Push(stack, static_cast<Object*>(string.Get()));
    Push(stack, test.strict);
    FastBinder<&Wrapper::Call>::Call(stack);
    ASSERT_EQ(stack.GetSize(), 1u);
    EXPECT_EQ(Pop<Byte>(stack), test.expected) << static_cast<int>(test.strict);
    EXPECT_EQ(string->GetRetainCount(), 1u);
  }
}

TEST_F(BinderFamilyTest, DescriptorsFollowTheFormOfTheNativeType) {
  const Type* quad = RegisterQuad();
  const Type* shape = RegisterObjectType<Shape>(Registry(), kGlobalNamespace, "Shape", {});
  struct Case {
    Argument argument;
    const Type* type;
    unsigned char byAddress;
  };
  // A value passed by reference has byAddress 1, const or not. Objects have 0 in every form, since
  // they travel as pointers anyway. A result has 0 even for a const reference to a value, because
  // it is copied out.
  const Case cases[] = {
      {MakeArgument<int>(Registry()), Registry().GetInt32(), 0},
      {MakeArgument<const int&>(Registry()), Registry().GetInt32(), 1},
      {MakeArgument<Quad>(Registry()), quad, 0},
      {MakeArgument<Quad&>(Registry()), quad, 1},
      {MakeArgument<const Quad&>(Registry()), quad, 1},
      {MakeArgument<Shape&>(Registry()), shape, 0},
      {MakeArgument<const Shape&>(Registry()), shape, 0},
      {MakeArgument<String*>(Registry()), Registry().GetString(), 0},
      {MakeArgument<void>(Registry()), Registry().GetVoid(), 0},
      {MakeResultArgument<const Quad&>(Registry()), quad, 0},
      {MakeResultArgument<Reference<Shape>>(Registry()), shape, 0},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(test.argument.type, test.type) << test.type->GetName().GetData();
    EXPECT_EQ(test.argument.byAddress, test.byAddress) << test.type->GetName().GetData();
    EXPECT_EQ(test.argument.second, 0);
    EXPECT_EQ(test.argument.name, Key32(Key32::kEmpty));
  }
}

TEST_F(BinderFamilyTest, TemplateOfNamesTheFirstTypeOfItsKeys) {
  constexpr Key32 name("Pair@Int32");
  // The registered type has Box's class but the template instance's name, with no factory, default
  // data or members; the lookup below needs none of them.
  Registry().RegisterObjectType(Box::kObjectType, kGlobalNamespace, "Pair@Int32", false, false, nullptr, {}, {});
  using Pair = TemplateOf<Box, Key32::kEmpty, name.GetValue()>;
  const Argument argument = MakeArgument<Pair&>(Registry());
  ASSERT_NE(argument.type, nullptr);
  EXPECT_EQ(Text(CString(argument.type->GetName())), "Pair@Int32");
  EXPECT_EQ(argument.byAddress, 0);
  constexpr Key32 missing("Pair@Float32");
  using Missing = TemplateOf<Box, Key32::kEmpty, missing.GetValue()>;
  // Box itself has a registered type here, yet the lookup fails: the name's key decides, not the
  // container class.
  EXPECT_THROW(MakeArgument<Missing&>(Registry()), Error);
}

TEST_F(BinderFamilyTest, UnknownAndByValueObjectTypesRaiseBindErrors) {
  RegisterObjectType<Shape>(Registry(), kGlobalNamespace, "Shape", {});
  struct Case {
    Signature (*make)(const Bindings&);
    std::string message;
  };
  // The first template argument is the result type, and the message says "argument" for it as
  // well. Box is an object class but is not registered in this test, so it is unknown like any
  // other type. The names come from typeid because their spelling depends on the compiler.
  const Case cases[] = {
      {&MakeSignature<int, Unregistered&>, std::string("unknown argument type ") + typeid(Unregistered).name()},
      {&MakeSignature<Unregistered, int>, std::string("unknown argument type ") + typeid(Unregistered).name()},
      {&MakeSignature<void, int, Shape>, std::string("object type must be by ref/ptr") + typeid(Shape).name()},
      {&MakeSignature<void, Box&>, std::string("unknown argument type ") + typeid(Box).name()},
  };
  for (const Case& test : cases) {
    try {
      test.make(Registry());
      ADD_FAILURE() << "no error: " << test.message;
    } catch (const Error& error) {
      EXPECT_EQ(Text(error.GetStage()), "Bind");
      EXPECT_EQ(Text(error.GetMessage()), test.message);
      EXPECT_EQ(error.GetSource().Pack(), 0u);
    }
  }
}

TEST_F(BinderFamilyTest, OneCallBindRegistersAFastStandardNative) {
  // Taken first because the count is compared, so the test does not depend on how many functions a
  // new registry holds.
  const unsigned int before = Registry().GetExternalFunctionTable().GetSize();
  const ExternalFunction& function = VM::Bind<&IntAndByte>(Registry(), Key32("Tools"), "Pack");
  EXPECT_EQ(Registry().GetExternalFunctionTable().GetSize(), before + 1);
  EXPECT_TRUE(function.fast);
  EXPECT_FALSE(function.IsMethod());
  EXPECT_EQ(function.GetSubType(), ExternalFunction::Standard);
  EXPECT_EQ(function.nameSpace, Key32("Tools"));
  EXPECT_EQ(function.binder, reinterpret_cast<BinderEntry>(&FastBinder<&IntAndByte>::Call));
  ASSERT_EQ(function.parameters.GetSize(), 2u);
  EXPECT_EQ(function.parameters[0].type, Registry().GetInt32());
  EXPECT_EQ(function.parameters[1].type, Registry().GetUInt8());
  EXPECT_EQ(function.result.type, Registry().GetInt32());
  EXPECT_TRUE(function.templateArguments.Empty());
  EXPECT_TRUE(function.payload.Empty());
  // The descriptors are the signature's own, copied by the registry.
  const Signature signature = NativeOf<&IntAndByte>::kEntry.signature(Registry());
  EXPECT_EQ(signature.GetParameters()[1].type, Registry().GetUInt8());
  EXPECT_NE(signature.GetParameters().GetData(), function.parameters.GetData());
  // Binding the same native again under the same namespace and name returns the existing record
  // and not a second one.
  EXPECT_EQ(&VM::Bind<&IntAndByte>(Registry(), Key32("Tools"), "Pack"), &function);
}

TEST_F(BinderFamilyTest, ObjectTypesAreLocalToTheirContextAndFileTheirSharedNull) {
  // Static, so that it outlives the registry and the contexts that keep its address.
  static Shape null;
  Vantor::Detail::NullInstance<Shape>::instance = &null;
  const Type* type = RegisterObjectType<Shape>(Registry(), kGlobalNamespace, "Shape", {});
  // Reset at once, before any assertion can leave the test. It also shows that the context reads
  // the null from the registry, as the class's pointer is empty by then.
  Vantor::Detail::NullInstance<Shape>::instance = nullptr;
  ASSERT_NE(type, nullptr);
  EXPECT_FALSE(type->flags & Type::kNonCircular);
  EXPECT_FALSE(type->flags & Type::kThreadsafe);
  EXPECT_EQ(type->threadSafeCopy, &NonThreadSafeCopy);
  // The extra parentheses keep the comma in the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ(type->factory, (&Ctr<Shape, true>::Create));
  EXPECT_TRUE(type->defaultValue.Empty());
  // Every context reads the shared null where the registry filed it.
  EXPECT_EQ(NewContext().GetNull(type), &null);
}

TEST_F(BinderFamilyTest, CtrMakesObjectsOnTheStandardAllocatorAndFreesAFailedOne) {
  Context& context = NewContext();
  const Type& type = *Registry().GetObject();
  Reference<Object> made = Ctr<Shape, true>::Create(context, type);
  EXPECT_EQ(made->GetRetainCount(), 1u) << "the caller's reference holds the first count";
  EXPECT_EQ(made->GetAllocator(), Vantor::Detail::kStandardAllocator);
  EXPECT_TRUE(made->IsA<Shape>());
  // Compared after the failing construction: a block that was not freed would leave the count one
  // higher.
  const unsigned int live = Vantor::Detail::GetGlobalAllocator().GetAllocationCount();
  EXPECT_THROW((Ctr<Refuses, true>::Create(context, type)), std::runtime_error);
  EXPECT_EQ(Vantor::Detail::GetGlobalAllocator().GetAllocationCount(), live);
}

TEST_F(BinderFamilyTest, ATemplateContainerIsTiedToItsNativeClassOnce) {
  // A template whose instance is an object type with data of its own.
  static constexpr unsigned char kData[] = {7, 8, 9};
  // Registers the instance under a class record made for its name, not under Box. kData is static,
  // so the lambda can use it without a capture.
  const TBindings::TypeInstantiator instantiate = [](TBindings& environment, Key32 nameSpace, CStringView name,
                                                     TBindings::TypeList) {
    Bindings& registry = environment;
    const ObjectClass& record = registry.AquireObjectRTTI(Object::kObjectType, 0, nameSpace, name);
    Array<Member> members;
    members.Append(Member{Key32("value"), Variable{registry.GetInt32(), 0}});
    registry.RegisterObjectType(record, nameSpace, name, true, true, &Ctr<Box, true>::Create, ViewOf(kData),
                                std::move(members));
  };
  mEnvironment->RegisterTemplateType(kGlobalNamespace, "Crate", 1, instantiate);
  const Type* const arguments[] = {Registry().GetInt32()};
  const Type* type = InstantiateTemplateContainer<Box>(*mEnvironment, "Crate", ViewOf(arguments));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(Text(CString(type->GetName())), "Crate@Int32");
  // The type returned is tied to Box's class, while its factory, default data, members and flags
  // match what the instantiator registered.
  EXPECT_EQ(type->objectClass, &Box::kObjectType);
  EXPECT_EQ(type->id, Box::kObjectType.GetTypeIndex());
  EXPECT_EQ(type->factory, (&Ctr<Box, true>::Create));
  EXPECT_TRUE(type->defaultValue == ViewOf(kData));
  ASSERT_EQ(type->members.GetSize(), 1u);
  EXPECT_EQ(type->members[0].name, Key32("value"));
  EXPECT_TRUE(type->flags & Type::kNonCircular);
  EXPECT_TRUE(type->flags & Type::kThreadsafe);
  EXPECT_EQ(type->threadSafeCopy, &TrivialThreadSafeCopy);
  EXPECT_EQ(MakeArgument<Box&>(Registry()).type, type);

  // Both sizes are read after the first call, so a second registration in either table would show.
  const unsigned int types = Registry().GetTypeTable().GetSize();
  const unsigned int intrinsics = Registry().GetIntrinsicTable().GetSize();
  EXPECT_EQ((InstantiateTemplateContainer<Box>(*mEnvironment, "Crate", ViewOf(arguments))), type);
  EXPECT_EQ(Registry().GetTypeTable().GetSize(), types);
  EXPECT_EQ(Registry().GetIntrinsicTable().GetSize(), intrinsics) << "a second call registers nothing";
}

TEST_F(BinderFamilyTest, CountingModeIsAClassTrait) {
  EXPECT_TRUE(CountsPlain<FnObject>::value);
  EXPECT_TRUE(CountsPlain<IntegralArrayIterator>::value);
  EXPECT_TRUE(CountsPlain<ObjectArrayIterator>::value);
  EXPECT_TRUE(CountsPlain<Int32Iterator>::value);
  EXPECT_TRUE(CountsPlain<LocalChild>::value) << "a subclass counts as its class";
  EXPECT_TRUE((CountsPlain<TemplateOf<FnObject, Key32::kEmpty, 1>>::value));
  EXPECT_FALSE(CountsPlain<Object>::value);
  EXPECT_FALSE(CountsPlain<String>::value);
  EXPECT_FALSE(CountsPlain<Shape>::value);
  // Either mode gives the one count back.
  auto* local = new (Heap{}) LocalChild();
  // Counting goes 1, 2, then back to 1; the final ReleaseAs drops the last count, and the object
  // must not be used after it.
  RetainAs<LocalChild>(*local);
  RetainAs<LocalChild>(*local);
  ReleaseAs<LocalChild>(*local);
  EXPECT_EQ(local->GetRetainCount(), 1u);
  ReleaseAs<LocalChild>(*local);
}

#if defined(VANTOR_ASSERTIONS)
// The stack has 8 bytes and the double fills them. NoParameters frees nothing and needs 4 more, so
// 12 exceeds 8. Callers have to reserve room for the result beforehand.
TEST_F(BinderFamilyTest, AResultBeyondTheStacksRoomEndsTheProgram) {
  EXPECT_DEATH(
      {
        ValueStack stack;
        stack.Reserve(8);
        Push(stack, 1.0);
        FastBinder<&NoParameters>::Call(stack);
      },
      "assertion failed: stack.GetSize\\(\\) \\+ resultSize <= stack.GetCapacity\\(\\)");
}
#endif

TEST_F(BinderFamilyTest, BindersNeitherAllocateNorLock) {
  Context& context = NewContext();
  ValueStack& stack = context.GetStack();
  const ExternalFunction record;
  Reference<Square> square(new (Heap{}) Square());
  Reference<String> text(new (Heap{}) String(WStringView(L"text")));
  Object* const objects[] = {square.Get(), text.Get(), square.Get()};
  Quad variable{};
  const unsigned int base = stack.GetSize();
  // Wider than int because the results add up to about 50 billion over the loop.
  long long sum = 0;
  // The natives' own records of what they saw keep their room.
  gQuads.reserve(8);
  gVariadicCounts.reserve(8);
  // Starts after the setup above, whose allocations must not be counted. It is stopped before the
  // checks for the same reason.
  Testing::AudioThreadCounter counter;
  for (int i = 0; i < 10000; ++i) {
    Push(stack, i);
    Push(stack, Byte{1});
    FastBinder<&IntAndByte>::Call(stack);
    sum += Pop<int>(stack);

    Push(stack, &variable);
    FastBinder<&WriteThrough>::Call(stack);

    square->Retain();
    Push(stack, static_cast<Object*>(square.Get()));
    Push(stack, 2);
    MethodBinder<&Shape::Scaled, Square>::Call(stack);
    sum += Pop<int>(stack);

    square->Retain();
    Push(stack, static_cast<Object*>(square.Get()));
    MethodBinder<&Shape::GetCorner>::Call(stack);
    // Drops the 16-byte Quad result without reading it.
    stack.Shrink(16);

    // The square appears twice, so it is retained twice: every slot on the stack owns a count,
    // even when two slots hold the same object.
    for (Object* object : objects) {
      object->Retain();
      Push(stack, object);
    }
    Push(stack, 3u);
    BinderVaradic<&LastObject>::Call(record, context);
    // The result carries a count of its own; without this release the square would gain one per
    // pass and fail the check at the end.
    Pop<Object*>(stack)->Release();

    for (int j = 0; j < 3; ++j) Push(stack, Quad{});
    Push(stack, 3u);
    BinderVaradic<&SumQuads>::Call(record, context);
    sum += Pop<int>(stack);

    text->Retain();
    Push(stack, static_cast<Object*>(text.Get()));
    Push(stack, Byte{1});
    FastBinder<&ConvertedFnWrapper<&IsLong>::Call>::Call(stack);
    sum += Pop<Byte>(stack);
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_EQ(stack.GetSize(), base);
  EXPECT_EQ(square->GetRetainCount(), 1u);
  EXPECT_EQ(text->GetRetainCount(), 1u);
  EXPECT_GT(sum, 0);
}

}  // namespace
}  // namespace Vantor::VM::Detail
