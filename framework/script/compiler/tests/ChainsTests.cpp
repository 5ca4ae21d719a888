/*
 * Checks how the script compiler handles member access, indexing, calls, construction and brace
 * lists on natively registered types. The free functions at the top are native operators that take
 * their arguments off the value stack and push their result. The fixture's constructor registers
 * the types first and then the functions that mention them, before a test compiles anything. The
 * tests then compare printed output, error messages, or the instructions generated for the main
 * code. An operator's pops have to mirror the order in which the compiler pushes its arguments, so
 * the two must change together.
 */
#include "framework/script/Ctr.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/Stack.h"
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Vantor::VM::Testing {
namespace {

using Detail::Argument;
using Detail::Pop;
using Detail::Push;
using Detail::ValueStack;
using Detail::Variable;

/// The native class of these tests: one Int32 member "value".
class Probe : public Object {
  VANTOR_OBJECT_CLASS(Probe, Object, "Testing::Probe")
 public:
  int value = 0;
};

// Measures the offset on a live object, from its Object base to the field, because scripts reach
// the member through an Object pointer. The temporary Probe is freed when the Reference goes out
// of scope.
unsigned int ValueOffset() {
  const Reference<Probe> probe(new (Heap{}) Probe());
  return static_cast<unsigned int>(reinterpret_cast<const unsigned char*>(&probe->value) -
                                   reinterpret_cast<const unsigned char*>(static_cast<const Object*>(probe.Get())));
}

/// A Probe reference popped off the stack, its count released at the end.
struct Popped {
  // The stack slot carries one count, which passes to this struct, so the object stays alive until
  // the enclosing operator has pushed its result. The cast is unchecked: the top of the stack must
  // be a Probe pushed as Object*, as PushNew does.
  explicit Popped(ValueStack& stack) : probe(static_cast<Probe*>(Pop<Object*>(stack))) {}
  ~Popped() { probe->Release(); }
  Probe* probe;
};

// The Retain gives the stack slot a count of its own, which Popped releases later; without it that
// release would have no matching retain. The pointer is pushed as Object* because that is the type
// Popped takes off.
void PushNew(ValueStack& stack, int value) {
  Probe* probe = new (Heap{}) Probe();
  probe->value = value;
  probe->Retain();
  Push(stack, static_cast<Object*>(probe));
}

// The argument leaves the stack before the new object goes on, so the result takes its place. The
// fixture registers this one function both as opCreate and as MakeProbe.
void Create(ValueStack& stack) { PushNew(stack, Pop<int>(stack)); }
// Arguments come off in reverse, the index before the object. Adding the index to the value makes
// both visible in the result: a Probe of 4 read as p[3] gives 7.
void Get(ValueStack& stack) {
  const int index = Pop<int>(stack);
  const Popped object(stack);
  Push(stack, object.probe->value + index);
}
// The assigned value is on top, then the index, then the object. Storing their sum shows that
// neither was lost or swapped with the object: p[3] = 10 leaves 13. Nothing is pushed, in line
// with the Void result it is registered with.
void Set(ValueStack& stack) {
  const int value = Pop<int>(stack);
  const int index = Pop<int>(stack);
  const Popped object(stack);
  object.probe->value = value + index;
}
// A product tells a call apart from an index: a Probe of 4 gives 20 for p(5), where opGet would
// give 9.
void Invoke(ValueStack& stack) {
  const int factor = Pop<int>(stack);
  const Popped object(stack);
  Push(stack, object.probe->value * factor);
}
void Twice(ValueStack& stack) {
  const Popped object(stack);
  Push(stack, object.probe->value * 2);
}
// The element count lies on top of the elements. For [1, 2, 3] it pops 3, then three values, and
// pushes 6; a count of 0 would push 0 and leave the rest of the stack alone.
void Sum(ValueStack& stack) {
  const int count = Pop<int>(stack);
  int sum = 0;
  for (int i = 0; i < count; ++i) sum += Pop<int>(stack);
  Push(stack, sum);
}
// The right operand is on top, so it must be taken in a statement of its own before the left one.
void Plus(ValueStack& stack) {
  const int b = Pop<int>(stack);
  Push(stack, Pop<int>(stack) + b);
}
/// Plus@T(Int32, Int32) -> Int32 for any T, the shape of a native template
/// function that takes its type argument for a lookup.
void InstantiatePlus(TBindings& environment, Key32 nameSpace, CStringView name,
                     TBindings::ArgumentList templateArguments, TBindings::ArgumentList) {
  // With any other number of template arguments nothing is registered, so the instantiation adds
  // no function that a lookup could find.
  if (templateArguments.GetSize() != 1) return;
  Detail::Bindings& registry = environment;
  const Argument two[] = {{registry.GetInt32()}, {registry.GetInt32()}};
  // The template argument goes into the registration although Plus never looks at it. It is what
  // tells Plus@Probe from Plus@Int32, as both have the same name, parameters and binder.
  registry.RegisterFunction(true, reinterpret_cast<Detail::BinderEntry>(&Plus), nameSpace, name,
                            Detail::ExternalFunction::Standard, {registry.GetInt32()}, Detail::ViewOf(two),
                            templateArguments, {});
}
/// A Pair of (7, 9).
void MakePair(ValueStack& stack) {
  // The two pushes build the 8 bytes of the struct in member order: a at offset 0 is 7 and b at
  // offset 4 is 9, as the tests read them.
  Push(stack, 7);
  Push(stack, 9);
}

class ChainsTest : public ScriptTest {
 protected:
  // The order matters: probe, pair and trio must be set before the argument lists below copy those
  // pointers into signatures. The Probe null object exists already, because member initialisers
  // run before this body.
  ChainsTest() {
    Detail::Bindings& registry = harness.GetEnvironment();
    const Detail::Type* int32 = registry.GetInt32();
    Array<Detail::Member> members;
    // Scripts read and write the field directly at this offset, with no native accessor between,
    // so it has to be the measured one.
    members.Append(
        {Key32("value"), {int32, Variable::MakeWord(Variable::kMember, static_cast<short>(ValueOffset()), false)}});
    probe = registry.RegisterObjectType(Probe::kObjectType, Detail::kGlobalNamespace, "Probe", true, false,
                                        Detail::Ctr<Probe, true>::Create, {}, std::move(members));
    registry.StoreNullObject(probe->id, *nullProbe);
    // Eight zero bytes serve as the default value of both structs, which is why s.a reads 0 when
    // nothing but s.b was assigned.
    const unsigned char zeros[8] = {};
    Array<Detail::Member> fields;
    fields.Append({Key32("a"), {int32, Variable::MakeWord(Variable::kMember, 0, false)}});
    fields.Append({Key32("b"), {int32, Variable::MakeWord(Variable::kMember, 4, false)}});
    pair = registry.RegisterValueType(0x9A1B, Detail::kGlobalNamespace, "Pair", {zeros, 8}, std::move(fields));
    Array<Detail::Member> short_;
    short_.Append({Key32("i"), {int32, Variable::MakeWord(Variable::kMember, 0, false)}});
    // The members end at byte 5 while the type is stored in 8, which leaves 3 bytes for a brace
    // list to pad.
    short_.Append({Key32("u"), {registry.GetUInt8(), Variable::MakeWord(Variable::kMember, 4, false)}});
    trio = registry.RegisterValueType(0x9A1C, Detail::kGlobalNamespace, "Padded", {zeros, 8}, std::move(short_));

    const Argument self[] = {{probe}};
    const Argument selfInt[] = {{probe}, {int32}};
    const Argument selfTwo[] = {{probe}, {int32}, {int32}};
    const Argument one[] = {{int32}};
    // The type being made is passed as the template argument and the constructor's parameter as an
    // ordinary one. That separates new Probe(5) from a plain call such as MakeProbe, which has the
    // same binder but no template argument.
    Native("opCreate", {probe}, Detail::ViewOf(one), Detail::ViewOf(self), &Create);
    Native("MakeProbe", {probe}, Detail::ViewOf(one), {}, &Create);
    Native("opGet", {int32}, Detail::ViewOf(selfInt), {}, &Get);
    Native("opSet", {registry.GetVoid()}, Detail::ViewOf(selfTwo), {}, &Set);
    Native("opInvoke", {int32}, Detail::ViewOf(selfInt), {}, &Invoke);
    // A method is an ordinary function whose first parameter is the object, registered in a
    // namespace named after the type. That is where p.Twice() finds it.
    Native("Twice", {int32}, Detail::ViewOf(self), {}, &Twice, Key32("Probe"));
    Native("MakePair", {pair}, {}, {}, &MakePair);
    const Key32 testing = harness.GetEnvironment().RegisterNamespace(CString("Testing"));
    const Argument two[] = {{int32}, {int32}};
    harness.GetEnvironment().RegisterTemplateFunction(testing, "Plus", 1, Detail::ViewOf(two), &InstantiatePlus,
                                                      Detail::ExternalFunction::Standard);
    // This one bypasses Native, which always registers with the Standard convention. Sum needs the
    // variadic one, since the number of elements is known only from the count on the stack.
    registry.RegisterFunction(true, reinterpret_cast<Detail::BinderEntry>(&Sum), Detail::kGlobalNamespace,
                              "opCreateArray", Detail::ExternalFunction::Varadic, {int32}, Detail::ViewOf(one), {}, {});
  }

  // The typed binder parameter makes the compiler check a function's signature before the cast to
  // BinderEntry discards it, so prefer this helper to registering by hand.
  void Native(const char* name, const Argument& result, ArrayViewOfType<const Argument> parameters,
              ArrayViewOfType<const Argument> templateArguments, Detail::FastBinderEntry binder,
              Key32 nameSpace = Detail::kGlobalNamespace) {
    harness.GetEnvironment()->RegisterFunction(true, reinterpret_cast<Detail::BinderEntry>(binder), nameSpace, name,
                                               Detail::ExternalFunction::Standard, result, parameters,
                                               templateArguments, {});
  }

  std::string Message(const std::string& text) { return Failure(text).message; }

  /// The unlinked-looking listing of the main code: opcode, A and B per line.
  std::string Listing(const std::string& text) {
    harness.Source(L"main.txt", CStringView(text.c_str()));
    Executable& executable = harness.Build(L"main.txt");
    // This has to be EXPECT, since ASSERT works only in functions returning void. A failed build
    // is therefore reported here and its code is listed all the same.
    EXPECT_TRUE(executable) << text << ": " << harness.Error(L"main.txt").message;
    const CString listing = Detail::ListCode(static_cast<Detail::ExecutableImpl&>(executable).GetMainCode().GetView());
    return std::string(listing.GetData(), listing.GetSize());
  }

  Reference<Probe> nullProbe{new (Heap{}) Probe()};
  const Detail::Type* probe = nullptr;
  const Detail::Type* pair = nullptr;
  const Detail::Type* trio = nullptr;
};

struct Program {
  const char* text;
  const char* printed;
};

// Many cases set a constructor call against a function declaration, as both begin with a type, a
// name and an opening bracket: Probe p(Four()) makes an object, while Probe Same(typeof(1) v)
// declares a function. The chained declaration shows that a later variable can use an earlier one:
// p becomes 2 + 4 = 6, and q, built from p.value and 1, becomes 7.
TEST_F(ChainsTest, ChainsAndConstructionOnANativeClass) {
  const Program cases[] = {
      {"Probe p = new Probe(5); Print(p.value);", "[main.txt] 5"},
      {"Probe p; Print(p.value);", "[main.txt] 0"},
      {"Probe p = new(3); Print(p.value);", "[main.txt] 3"},
      {"Probe p(3); Print(p.value);", "[main.txt] 3"},
      {"Int32 n = 4; Probe p(n); Print(p.value);", "[main.txt] 4"},
      {"Int32 f() { Probe p(-2); return p.value; } Print(f());", "[main.txt] -2"},
      {"Int32 Four() { return 4; } Probe p(Four()); Print(p.value);", "[main.txt] 4"},
      {"Probe Same(typeof(1) v) { return new Probe(v); } Print(Same(9).value);", "[main.txt] 9"},
      {"template (T) T First@T(T a) { return a; } Probe p(First@Int32(5)); Print(p.value);", "[main.txt] 5"},
      {"namespace N { Int32 Four() { return 4; } } Probe p(N::Four()); Print(p.value);", "[main.txt] 4"},
      {"Probe p(Testing::Plus@Probe(2, 4)); Print(p.value);", "[main.txt] 6"},
      {"Probe p(Testing::Plus@Int32(2, 4)), q(Testing::Plus@Probe(p.value, 1)); Print(q.value);", "[main.txt] 7"},
      {"template (T) object Box { T v; }; Probe Open(Box@Int32 b) { return new Probe(b.v); } Box@Int32 b; "
       "b.v = 3; Print(Open(b).value);",
       "[main.txt] 3"},
      {"Probe Make(Int32 v); Probe Make(Int32 v) { return new Probe(v); } Print(Make(8).value);", "[main.txt] 8"},
      {"Probe p = new Probe; p.value = 7; Print(p.value);", "[main.txt] 7"},
      {"Probe p = new Probe(2); p.value += 3; Print(p.value);", "[main.txt] 5"},
      {"Probe p = new Probe(2); p.value++; Print(p.value);", "[main.txt] 3"},
      {"Probe p = new Probe(4); Print(p[3]);", "[main.txt] 7"},
      {"Probe p = new Probe(4); Int32 i = p[3]; Print(i);", "[main.txt] 7"},
      {"Probe p = new Probe(4); p[3] = 10; Print(p.value);", "[main.txt] 13"},
      {"Probe p = new Probe(4); Print(p(5));", "[main.txt] 20"},
      {"Probe p = new Probe(4); Print(p.Twice());", "[main.txt] 8"},
      {"Print(MakeProbe(6).value);", "[main.txt] 6"},
      {"Print(MakeProbe(6).Twice());", "[main.txt] 12"},
      {"Print((new Probe(3)).value);", "[main.txt] 3"},
      {"Print([1, 2, 3]);", "[main.txt] 6"},
      {"Pair s; s.b = 5; Print(s.b + s.a);", "[main.txt] 5"},
      {"Pair s = {1, 2}; Print(s.b);", "[main.txt] 2"},
      {"Pair s = {null, 2}; Print(s.a);", "[main.txt] 0"},
      {"Print(MakePair().b);", "[main.txt] 9"},
      {"Print(MakePair().a);", "[main.txt] 7"},
      {"Padded t = {1, 2ub}; Print(t.u);", "[main.txt] 2"},
  };
  // The whole output is compared, so an extra printed line fails a case just as a wrong number
  // does. The program text is added to the failure to tell which row it was.
  for (const Program& test : cases) EXPECT_EQ(Output(test.text), std::vector<std::string>{test.printed}) << test.text;
}

struct Failing {
  const char* text;
  const char* message;
};

// The operator cases follow from what the fixture registered. opGet takes one Int32 index, opSet
// an index and a value, and opInvoke one Int32, so three indices, a text index or two call
// arguments match nothing. The brace cases show that members are not converted: {1f, 2} and {1ub,
// 2} are refused for two Int32 members, as is a list that is one value short.
TEST_F(ChainsTest, MalformedChainsAndConstructionsFailWithTheirMessage) {
  const Failing cases[] = {
      {"Probe p; p.nothing;", "expected member or method"},
      {"Probe p; p.;", "expected member or method"},
      {"Int32 i; i(1);", "operator not found"},
      {"Probe p; p[1, 2, 3];", "operator not found"},
      {"Probe p; p[\"a\"] = 1;", "operator not found"},
      {"Probe p; p(1, 2);", "operator not found"},
      {"new Nowhere;", "expected type"},
      {"auto q = new;", "type mismatch"},
      {"new Probe(\"x\");", "matching constructor not found"},
      {"Probe f(Nowhere v) { return new Probe(1); }", "expected type"},
      {"Probe p(Nowhere::f@Int32(1));", "'Nowhere::f' matching function not found"},
      {"Int32 x = {1};", "type mismatch"},
      {"Probe p = {1};", "can not brace-initalise objects (use new)"},
      {"auto a = {1, 2};", "can not deduce type here"},
      {"Pair s = {1};", "type mismatch"},
      {"Pair s = {1f, 2};", "type mismatch"},
      {"Pair s = {1ub, 2};", "type mismatch"},
      {"auto m = {'a' : 1};", "operator not found"},
      // A brace list needs an array of its element type; 2-byte values have none.
      {"struct Two { UInt8 a; UInt8 b; }; Two t; [t];", "operator not found"},
      {"MakePair().b = 1;", "can not assign temporary"},
      // The object of a call's or new's result lives on the stack alone: a
      // member's address used to point into it after it was released.
      {"MakeProbe(1).value++;", "can not pass temporary by reference"},
      {"MakeProbe(1).value += 1;", "can not pass temporary by reference"},
      {"invert(MakeProbe(1).value);", "can not pass temporary by reference"},
      {"-MakeProbe(1).value;", "can not pass temporary by reference"},
      {"Print((new Probe(1)).value++);", "can not pass temporary by reference"},
      {"++MakeProbe(1).value;", "can not pass temporary by reference"},
  };
  for (const Failing& test : cases) EXPECT_EQ(Message(test.text), test.message) << test.text;
}

TEST_F(ChainsTest, AMemberOfAHeldObjectIsPassedByAddress) {
  EXPECT_EQ(Output("Probe p = new Probe(4); ++p.value; Print(p.value);"), std::vector<std::string>{"[main.txt] 5"});
  // Both variables refer to one object. The postfix form prints the old value, 4, and the change
  // made through q is then read through p as 5.
  EXPECT_EQ(Output("Probe p = new Probe(4); Probe q = p; Print(q.value++); Print(p.value);"),
            (std::vector<std::string>{"[main.txt] 4", "[main.txt] 5"}));
}

TEST_F(ChainsTest, AStructMemberNarrowsThePushOfItsStruct) {
  // The 36 characters are exactly the first line with its line break, so the instructions of the
  // Print call stay out of the comparison. Both operands are 4 here: the size of b, and its offset
  // in a struct that starts at global offset 0.
  EXPECT_EQ(Listing("Pair s; Print(s.b);").substr(0, 36), "optimisationPushGlobalByValue32 4 4\n")
      << "one push of the member's 4 bytes at the struct's offset plus the member's";
  // Here the full listing is pinned: push the constant, store it straight into the member, quit.
  // Loading the whole struct to change one member would add lines.
  EXPECT_EQ(Listing("Pair s; s.b = 1;"), "optimisationPushConst32 4 1\noptimisationAssignGlobal32 4 4\nQuit 0 0\n");
}

TEST_F(ChainsTest, AMemberOfAStructResultNarrowsTheSelection) {
  harness.Source(L"main.txt", "MakePair().b;");
  Executable& executable = harness.Build(L"main.txt");
  ASSERT_TRUE(executable) << harness.Error(L"main.txt").message;
  const Detail::Code& code = static_cast<Detail::ExecutableImpl&>(executable).GetMainCode();
  // The assertion stops the test before code[1] is read from a shorter listing.
  ASSERT_GE(code.GetSize(), 2u);
  EXPECT_EQ(code[1].opcode, Opcode::ReturnExternalMember);
  // The low byte of A holds the start of the selection. Of the 8 bytes MakePair returns, b is the
  // second half, so the offset and the length are both 4.
  EXPECT_EQ(code[1].a & 0xFF, 4u) << "offset";
  EXPECT_EQ(code[1].GetSelectionLength(), 4u);
}

TEST_F(ChainsTest, AShortBraceListIsPadded) {
  harness.Source(L"main.txt", "Padded t = {1, 2ub};");
  Executable& executable = harness.Build(L"main.txt");
  ASSERT_TRUE(executable) << harness.Error(L"main.txt").message;
  bool padded = false;
  // The main code is searched for the padding instruction instead of being compared in full, so
  // the code around it may change. The expected operand is 8 - 5 = 3 bytes.
  for (const Detail::Instruction& instruction : static_cast<Detail::ExecutableImpl&>(executable).GetMainCode())
    padded |= instruction.opcode == Opcode::PushPadding && instruction.a == 3;
  EXPECT_TRUE(padded) << "8 bytes of storage, 5 of members";
}

}  // namespace
}  // namespace Vantor::VM::Testing
