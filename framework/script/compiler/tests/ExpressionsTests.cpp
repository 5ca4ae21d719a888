/*
 * Compiles short script texts and checks what becomes of their expressions: the lines a run
 * prints, the message of a failure, the opcode names of the linked main code, or the operands of
 * single instructions. A test gives its text to the harness as main.txt, builds it, and then runs
 * it or reads the code through a cast to ExecutableImpl. Functions, constants and types that a
 * text needs are registered in the harness environment before the build, which looks names up
 * there. Operators have no precedence, as a right operand takes the rest of the expression, and
 * several expected values rest on that.
 */
#include "framework/script/ExecutableImpl.h"
#include "framework/script/compiler/Expressions.h"
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Vantor::VM::Testing {
namespace {

/// A fast binder that takes nothing off the stack: for code that is not run.
void WordCompilerFree(Array<unsigned char>&) {}

class ExpressionsTest : public ScriptTest {
 protected:
  std::string Message(const std::string& text) { return Failure(text).message; }

  /// The linked main code of text, one opcode name per line.
  std::string Opcodes(const std::string& text) {
    // A new text under the same name takes the place of the old one at the next build, so a test
    // can call this more than once.
    harness.Source(L"main.txt", CStringView(text.c_str()));
    Executable& executable = harness.Build(L"main.txt");
    // EXPECT and not ASSERT, as GoogleTest's fatal checks need a function that returns void.
    EXPECT_TRUE(executable) << text << ": " << harness.Error(L"main.txt").message;
    std::string names;
    for (const Detail::Instruction& instruction : static_cast<Detail::ExecutableImpl&>(executable).GetMainCode()) {
      const CStringView name = GetOpcodeName(static_cast<unsigned int>(instruction.opcode));
      // A space follows each name, the last one too, so the expected strings end in "Quit " with a
      // trailing space.
      names += std::string(name.GetData(), name.GetSize()) + " ";
    }
    return names;
  }

  /// The global image after the initialisation of text has run.
  std::vector<unsigned char> Globals(const std::string& text, unsigned int size) {
    harness.Source(L"main.txt", CStringView(text.c_str()));
    Executable& executable = harness.Build(L"main.txt");
    EXPECT_TRUE(executable) << text << ": " << harness.Error(L"main.txt").message;
    const unsigned char* record = static_cast<Detail::ExecutableImpl&>(executable).GetGlobalLayout();
    return std::vector<unsigned char>(record + 4, record + 4 + size);
  }
};

struct Program {
  const char* text;
  // The one line the program prints. It is compared as a list with a single entry, so a program
  // that prints two lines, or none, fails its case.
  const char* printed;
};

TEST_F(ExpressionsTest, ProgramsPrintWhatTheirExpressionsCompute) {
  // The right operand is compiled first as a whole: 2 * 3 + 4 is 2 * (3 + 4) = 14, and brackets
  // are needed to get 10; 7 - 2 - 1 is 7 - (2 - 1) = 6. Division by zero does not stop the run: 7
  // / 0 gives 0 and 6f / 0f gives back 6.00. Modulo(-7, 3) is 2 and not -1, so the result is not
  // negative for a negative dividend. 1065353216 is 0x3F800000, the bits of the float 1.0.
  const Program cases[] = {
      {"Print(2 * 3 + 4);", "[main.txt] 14"},
      {"Print((2 * 3) + 4);", "[main.txt] 10"},
      {"Print(7 - 2 - 1);", "[main.txt] 6"},
      {"Print(-5);", "[main.txt] -5"},
      {"Print(7 / 0);", "[main.txt] 0"},
      {"Print(6f / 0f);", "[main.txt] 6.00"},
      {"Print(Modulo(-7, 3));", "[main.txt] 2"},
      {"Int32 a = 1 + 2, b = 3; Print(a + b);", "[main.txt] 6"},
      {"Print(ToString('abc'));", "[main.txt] 8b5c880b"},
      {"Print(2f);", "[main.txt] 2.00"},
      {"Print(\"text\");", "[main.txt] text"},
      {"auto s = \"auto\"; Print(s);", "[main.txt] auto"},
      {"Int32 i = 1065353216; Print(reinterpret@Float32(i));", "[main.txt] 1.00"},
      {"Int32 i = 4; i++; ++i; i += 5; Print(i);", "[main.txt] 11"},
      {"Int32 i = 4; Int32 j = i++; Print(j);", "[main.txt] 4"},
      {"Print(!0);", "[main.txt] 1"},
      {"Print(true);", "[main.txt] 1"},
      {"Int32 a = 2; a = a * a; Print(a);", "[main.txt] 4"},
      {"Int32 n = 0; for (Int32 i = 0; i < 4; i++) n += i; Print(n);", "[main.txt] 6"},
      {"Int32 n = 3; while (0 < n) n -= 1; Print(n);", "[main.txt] 0"},
      {"if (1 == 2) Print(1); Print(2);", "[main.txt] 2"},
      {"if (1 != 2) { Print(1); } else { Print(2); }", "[main.txt] 1"},
  };
  for (const Program& test : cases)
    EXPECT_EQ(Output(test.text), std::vector<std::string>{test.printed}) << test.text;
}

struct Failing {
  const char* text;
  // Compared as a whole, but without the stage that reported it.
  const char* message;
};

TEST_F(ExpressionsTest, MalformedExpressionsFailWithTheirMessage) {
  // What follows an expression decides the message: a statement such as i++ + 1; ends after i++
  // and then wants its semicolon. In x = y = 1 the right operand is the assignment y = 1, whose
  // result does not fit x. A number with a fraction needs its f, so 1.5 alone is refused.
  // reinterpret keeps the bytes as they are, so it refuses 1ub, one byte, as a four-byte Float32.
  const Failing cases[] = {
      {"Int32 x; Int32 y; x = y = 1;", "type mismatch"},
      {"Int32 x = 1f;", "type mismatch"},
      {"Print(1.5);", "invalid number suffix"},
      {"Print(2.5ub);", "invalid number suffix"},
      {"Print(3x);", "invalid number suffix"},
      {"Print(0x10);", "invalid number suffix"},
      {"Int32 x; x /= 2;", "operator not found"},
      {"5++;", "syntax error"},
      {"Int32 a = 1 && 2;", "expected semicolon"},
      {"Int32 i; i++ + 1;", "expected semicolon"},
      {"Modulo(1, 2)++;", "syntax error"},
      {"auto n;", "expected assignment operator"},
      {"auto = 1;", "expected name"},
      {"Int32 = 1;", "expected name"},
      {"auto v = Print(1);", "syntax error"},
      {"foo;", "unknown symbol 'foo'"},
      {"N::g();", "'N::g' matching function not found"},
      {"Nothing(1);", "'Nothing' matching function not found"},
      {"Print(1, 2, 3, 4, 5);", "'Print' matching function not found"},
      {"@Nowhere 1;", "expected type"},
      {"Print(!Print(1));", "expected boolean expression"},
      {"sizeof;", "keyword invalid here"},
      {"Int32 interface;", "expected name"},
      {"reinterpret@Float32(1ub);", "type mismatch"},
      {"reinterpret@String(1);", "type mismatch"},
      {"reinterpret(1);", "expected type"},
      // A temporary's location is that of global 0: these used to store there.
      {"Int32 g; 5 = 1;", "can not assign temporary"},
      {"Int32 g; (g) = 1;", "can not assign temporary"},
      {"Int32 g; Modulo(1, 2) = 1;", "can not assign temporary"},
  };
  for (const Failing& test : cases) EXPECT_EQ(Message(test.text), test.message) << test.text;
}

TEST_F(ExpressionsTest, AnExternalObjectCannotBeAssigned) {
  // The local reference holds the string until the end of the test, so it outlives both
  // compilations below; the registry is handed the object itself.
  Reference<String> greeting = new (Heap{}) String(WStringView(L"hello"));
  Detail::Bindings& registry = harness.GetEnvironment();
  registry.RegisterExternalObject(registry.GetString(), Detail::kGlobalNamespace, "Greeting", *greeting, true);
  EXPECT_EQ(Output("Print(Greeting);"), std::vector<std::string>{"[main.txt] hello"});
  // Reading the object by name works, as the line above shows; the refusal concerns the target of
  // the assignment, not the type of the value.
  EXPECT_EQ(Message("Greeting = \"x\";"), "non-assignable type");
}

TEST_F(ExpressionsTest, NullOfAWideValueTypeIsPushedInPiecesOfEightBytes) {
  // One constant carries 8 bytes at most; a wider null used to be cut.
  unsigned char bytes[12];
  // Twelve different bytes, 0xA0 to 0xAB, for a type that is wider than one constant and not a
  // multiple of eight.
  for (unsigned int i = 0; i < 12; ++i) bytes[i] = static_cast<unsigned char>(0xA0 + i);
  harness.GetEnvironment()->RegisterValueType(0x5ADE, Detail::kGlobalNamespace, "Wide", {bytes, 12}, {});
  // Twelve bytes are pushed as 8 + 4, one 64-bit and one 32-bit constant, and a single
  // AssignGlobal then stores the whole value.
  EXPECT_EQ(Opcodes("Wide w = null;"),
            "optimisationPushConst64 optimisationPushConst32 AssignGlobal Quit ")
      << "the optimiser drops the declaration's value, which the statement discards";
  harness.Source(L"main.txt", "Wide w = null;");
  // The opcode names say nothing of whether the pieces add up to what the assignment takes, so the
  // program is run as well.
  Reference<Context> context = harness.BuildAndRun(L"main.txt");
  EXPECT_TRUE(context->IsValid());
}

TEST_F(ExpressionsTest, MinusFiveIsAConstantATemporaryAndInvert) {
  // invert takes its argument by reference, and a constant has no address. The 5 is therefore
  // pushed, stored in a temporary among the globals and passed by that address; the result is
  // discarded because the statement does not use it.
  EXPECT_EQ(Opcodes("-5;"), "optimisationPushConst32 optimisationAssignGlobal32 PushGlobalByAdr CallExternalFast "
                            "DiscardVariable Quit ");
}

TEST_F(ExpressionsTest, AKeyLiteralIsTheKeyOfItsText) {
  harness.Source(L"main.txt", "Key32 k = 'abc';");
  Executable& executable = harness.Build(L"main.txt");
  ASSERT_TRUE(executable);
  // The initial value is pushed before it is stored, so the key is the operand of the very first
  // instruction.
  const Detail::Instruction& push = static_cast<Detail::ExecutableImpl&>(executable).GetMainCode()[0];
  // ToString prints the bytes of a key in memory order, so this same value appears as 8b5c880b in
  // the table of programs above.
  EXPECT_EQ(push.b, 0x0B885C8Bu);
  EXPECT_EQ(Output("Key32 k = 'abc'; Print(k == 'abc'); Print(ToString(''));"),
            (std::vector<std::string>{"[main.txt] 1", "[main.txt] 05150000"}))
      << "an empty key literal is 5381, its bytes in memory order";
}

TEST_F(ExpressionsTest, OneStringObjectPerTextAndCompilation) {
  // The third literal repeats the first, so three pushes must refer to two objects.
  harness.Source(L"main.txt", "Print(\"a\"); Print(\"b\"); Print(\"a\");");
  Executable& executable = harness.Build(L"main.txt");
  ASSERT_TRUE(executable);
  std::vector<std::uint64_t> pushed;
  for (const Detail::Instruction& instruction : static_cast<Detail::ExecutableImpl&>(executable).GetMainCode())
    if (instruction.opcode == Opcode::PushExternalObject) pushed.push_back(instruction.b);
  // A fatal check, because the lines below index the list.
  ASSERT_EQ(pushed.size(), 3u);
  EXPECT_EQ(pushed[0], pushed[2]);
  EXPECT_NE(pushed[0], pushed[1]);
  const Detail::Bindings& registry = harness.GetEnvironment();
  // The generated names end in a number written as its bytes in memory order: ffffffff for the
  // first text and feffffff for the second, which is one less. A change to the numbering, or
  // another string literal earlier in the text, changes which names are found here.
  const auto first = registry.GetExternalObjects({Detail::kGlobalNamespace, Key32("stringffffffff")}, 1);
  const auto second = registry.GetExternalObjects({Detail::kGlobalNamespace, Key32("stringfeffffff")}, 1);
  ASSERT_FALSE(first.Empty());
  ASSERT_FALSE(second.Empty());
  // The keys tie each name to its text: names are given in the order in which the texts first
  // appear.
  EXPECT_EQ(static_cast<String*>(first[0].object)->GetKey(), Key32("a"));
  EXPECT_EQ(static_cast<String*>(second[0].object)->GetKey(), Key32("b"));
}

TEST_F(ExpressionsTest, ExactOverloadsAreChosenBySignature) {
  EXPECT_EQ(Output("Print(2); Print(2f); Print(2ub); Print(\"2\");"),
            (std::vector<std::string>{"[main.txt] 2", "[main.txt] 2.00", "[main.txt] 2", "[main.txt] 2"}));
}

TEST_F(ExpressionsTest, ReinterpretEmitsOnlyThePushOfItsArgument) {
  // The load of i runs straight into the store to f, with no instruction between them for the
  // conversion. The declaration of i has no initial value and adds no code either.
  EXPECT_EQ(Opcodes("Int32 i; Float32 f = reinterpret@Float32(i);"),
            "optimisationPushGlobalByValue32 optimisationAssignGlobal32 Quit ");
}

TEST_F(ExpressionsTest, KeyValueArgumentsPassInOrder) {
  Detail::Bindings& registry = harness.GetEnvironment();
  // A pair 'a' : 1 counts as two arguments, key before value, so two pairs need four parameters of
  // alternating types, 4 * 4 = 16 bytes.
  const Detail::Argument parameters[] = {{registry.GetKey32()}, {registry.GetInt32()}, {registry.GetKey32()},
                                         {registry.GetInt32()}};
  // Drops the 16 bytes of its four arguments.
  registry.RegisterIntrinsic(Opcode::DiscardVariable, 16, 16, "four", {registry.GetVoid()},
                             Detail::ViewOf(parameters), {});
  // A call of an intrinsic is compiled to its opcode itself, so DiscardVariable stands where a
  // call instruction would be.
  EXPECT_EQ(Opcodes("four('a' : 1, 'b' : 2);"),
            "optimisationPushConst32 optimisationPushConst32 optimisationPushConst32 optimisationPushConst32 "
            "DiscardVariable Quit ");
  // Once the first argument is a pair, a key without its value is an error, even though a plain
  // list of arguments is fine elsewhere.
  EXPECT_EQ(Message("four('a' : 1, 'b');"), "expected variable");
  harness.Source(L"main.txt", "four('a' : 1, 'b' : 2);");
  EXPECT_TRUE(harness.BuildAndRun(L"main.txt")->IsValid());
}

TEST_F(ExpressionsTest, ExpressionsNestedTooDeeplyAreRefusedAsBracketsNestedTooDeeply) {
  // A right operand holds the rest of the line, so a long sum nests without
  // brackets; it used to take the machine stack as deep as the sum was long.
  std::string sum = "Print(1";
  // Each further + 1 opens a new right operand inside the last one, so 300 of them nest 300 deep
  // and pass the limit that also holds for brackets.
  for (int i = 0; i < 300; ++i) sum += " + 1";
  const PublishedError error = Failure(sum + ");");
  EXPECT_EQ(error.stage + ": " + error.message, "parse: scope too deep");
  std::string shorter = "Print(1";
  for (int i = 0; i < 50; ++i) shorter += " + 1";
  // The first 1 and fifty more make 51; this depth is still within the limit.
  EXPECT_EQ(Output(shorter + ");"), std::vector<std::string>{"[main.txt] 51"});
}

/// A native that drops what it is given, registered as an intrinsic.
void Dropper(Detail::Bindings& registry, const char* name, std::vector<const Detail::Type*> types) {
  std::vector<Detail::Argument> parameters;
  unsigned int size = 0;
  for (const Detail::Type* type : types) {
    parameters.push_back({type});
    // The sizes must add up to exactly what the arguments take on the stack, for example 4 for one
    // Int32 and 1 for one UInt8. With another total the call would leave bytes behind or drop some
    // that belong to its caller.
    size += type->size;
  }
  registry.RegisterIntrinsic(Opcode::DiscardVariable, size, size, name, {registry.GetVoid()},
                             {parameters.data(), static_cast<unsigned int>(parameters.size())}, {});
}

TEST_F(ExpressionsTest, ArgumentsAreConvertedToTheCheapestCandidate) {
  Detail::Bindings& registry = harness.GetEnvironment();
  Dropper(registry, "take", {registry.GetInt32()});
  // true is a single byte and the parameter takes four. Pushing the zeros after it puts them in
  // the higher bytes, so the Int32 reads as 1.
  EXPECT_EQ(Opcodes("take(true);"), "optimisationPushConst8 PushConst DiscardVariable Quit ")
      << "a byte widened by three zero bytes";
  EXPECT_EQ(Output("Int32 wide = true; Print(wide + 2);"), std::vector<std::string>{"[main.txt] 3"});
}

TEST_F(ExpressionsTest, CandidatesOfEqualCostAreAmbiguous) {
  Detail::Bindings& registry = harness.GetEnvironment();
  Dropper(registry, "pick", {registry.GetKey32()});
  // The same name with another parameter type adds an overload and does not replace the first.
  Dropper(registry, "pick", {registry.GetUInt8()});
  EXPECT_EQ(Message("pick(\"text\");"), "ambiguous function call") << "a String converts to both at one cost";
  EXPECT_EQ(Opcodes("pick(1ub);"), "optimisationPushConst8 DiscardVariable Quit ") << "an exact one wins";
}

TEST_F(ExpressionsTest, ADeferredArgumentIsCompiledAgainstItsParameter) {
  Detail::Bindings& registry = harness.GetEnvironment();
  Dropper(registry, "takeKey", {registry.GetKey32()});
  // null has no type of its own, so its value can be pushed once the chosen function's parameter
  // gives one, here Key32.
  harness.Source(L"main.txt", "takeKey(null);");
  Executable& executable = harness.Build(L"main.txt");
  ASSERT_TRUE(executable) << harness.Error(L"main.txt").message;
  const Detail::Code& code = static_cast<Detail::ExecutableImpl&>(executable).GetMainCode();
  // The push, the DiscardVariable of the call and the final Quit.
  ASSERT_EQ(code.GetSize(), 3u);
  EXPECT_EQ(code[0].b, 5381u) << "null of Key32 is its default, the empty key";
  EXPECT_EQ(code[1].opcode, Opcode::DiscardVariable);
}

TEST_F(ExpressionsTest, AnOperatorIsFoundAmongTheMethodsOfItsLeftOperand) {
  Detail::Bindings& registry = harness.GetEnvironment();
  const Detail::Argument parameters[] = {{registry.GetString()}, {registry.GetInt32()}};
  // Registering under the key of the type's name, instead of the global namespace, makes opAdd a
  // method of String; its first parameter is the left operand. The binder leaves both arguments on
  // the stack, so the text is compiled but not run.
  registry.RegisterFunction(true, reinterpret_cast<Detail::BinderEntry>(&WordCompilerFree), Key32("String"), "opAdd",
                            Detail::ExternalFunction::Standard, {registry.GetVoid()}, Detail::ViewOf(parameters), {},
                            {});
  EXPECT_EQ(Opcodes("\"a\" + 1;"), "PushExternalObject optimisationPushConst32 CallExternalFast Quit ");
  EXPECT_EQ(Message("1 + \"a\";"), "operator not found") << "the right operand's methods are not asked";
}

TEST_F(ExpressionsTest, AVariadicNativeGetsTheCountAfterItsArguments) {
  Detail::Bindings& registry = harness.GetEnvironment();
  const Detail::Argument parameter[] = {{registry.GetInt32()}};
  // One declared parameter gives the type for as many arguments as the call passes.
  registry.RegisterFunction(true, reinterpret_cast<Detail::BinderEntry>(&WordCompilerFree), Detail::kGlobalNamespace,
                            "count", Detail::ExternalFunction::Varadic, {registry.GetVoid()}, Detail::ViewOf(parameter),
                            {}, {});
  harness.Source(L"main.txt", "count(7, 8, 9);");
  Executable& executable = harness.Build(L"main.txt");
  ASSERT_TRUE(executable) << harness.Error(L"main.txt").message;
  const Detail::Code& code = static_cast<Detail::ExecutableImpl&>(executable).GetMainCode();
  ASSERT_GE(code.GetSize(), 5u);
  // Instructions 0 to 2 push 7, 8 and 9, so the count lies on top of the arguments when the native
  // is called.
  EXPECT_EQ(code[3].b, 3u) << "the count";
  EXPECT_EQ(code[4].opcode, Opcode::CallExternalFast);
}

// A global, because the instantiating function is registered as a plain function pointer and
// cannot capture a counter.
unsigned int gInstantiations = 0;

// Called when a call needs the template for argument types it has not met. It registers an
// ordinary overload of the same name for the first type, and the call is then compiled against
// that overload.
void InstantiateTwice(TBindings& environment, Key32, CStringView name, TBindings::ArgumentList,
                      TBindings::ArgumentList types) {
  ++gInstantiations;
  // The temporary string ends the name with a null for Dropper and lives until that call returns.
  Dropper(environment, std::string(name.GetData(), name.GetSize()).c_str(), {types[0].type});
}

TEST_F(ExpressionsTest, ATemplateFunctionIsInstantiatedOncePerKey) {
  // The counter outlives a test, so a repeated run in the same process has to start it from zero.
  gInstantiations = 0;
  // The null type marks the parameter as open, to be filled in from the call.
  const Detail::Argument open[] = {{nullptr}};
  harness.GetEnvironment().RegisterTemplateFunction(kGlobal, "twice", 0, Detail::ViewOf(open), &InstantiateTwice,
                                                    Detail::ExternalFunction::Standard);
  EXPECT_EQ(Opcodes("twice(1); twice(2); twice(1f);"),
            "optimisationPushConst32 DiscardVariable optimisationPushConst32 DiscardVariable "
            "optimisationPushConst32 DiscardVariable Quit ");
  // twice(1) and twice(2) share the Int32 instance, and twice(1f) needs one for Float32. The
  // opcodes cannot show this, as both types take four bytes.
  EXPECT_EQ(gInstantiations, 2u);
}

TEST_F(ExpressionsTest, NamedConstantsComeThroughTheUsingsTheLastAddedFirst) {
  TBindings& environment = harness.GetEnvironment();
  const Key32 first = environment.RegisterNamespace(CString("First"));
  const Key32 second = environment.RegisterNamespace(CString("Second"));
  const int one = 1, two = 2;
  const Detail::Type* int32 = environment->GetInt32();
  environment.RegisterConstValue(int32, first, "kValue",
                                 {reinterpret_cast<const unsigned char*>(&one), sizeof(one)});
  environment.RegisterConstValue(int32, second, "kValue",
                                 {reinterpret_cast<const unsigned char*>(&two), sizeof(two)});
  // First is added last and so is searched first, which gives 1; the qualified name reaches Second
  // whatever the order.
  EXPECT_EQ(Output("using Second using First Print(kValue); Print(Second::kValue);"),
            (std::vector<std::string>{"[main.txt] 1", "[main.txt] 2"}));
  EXPECT_EQ(Output("using First using Second Print(kValue);"), std::vector<std::string>{"[main.txt] 2"});
  // The usings of the two programs before do not carry over to this one.
  EXPECT_EQ(Message("Print(kValue);"), "unknown symbol 'kValue'");
}

TEST(InstructionsRestorePoint, RollbackDropsNewCodeAndRefillsLostCodeWithZeros) {
  Detail::Code code;
  Detail::Instruction quit;
  quit.opcode = Opcode::Quit;
  // A value other than zero, so that old contents can be told from the zeros that a rollback fills
  // in.
  quit.b = 9;
  code.Append(quit);
  code.Append(quit);
  // The point remembers the size, here 2, and not the instructions themselves.
  Detail::CompilerImpl::InstructionsRestorePoint point(code);
  code.Append(quit);
  point.Rollback();
  EXPECT_EQ(code.GetSize(), 2u);
  code.SetSize(0);
  // With the code emptied, the rollback grows it back to two instructions. The same point is used
  // a second time, so a rollback does not use it up.
  point.Rollback();
  ASSERT_EQ(code.GetSize(), 2u);
  const Detail::Instruction zero{};
  EXPECT_EQ(std::memcmp(&code[0], &zero, sizeof(zero)), 0);
  EXPECT_EQ(std::memcmp(&code[1], &zero, sizeof(zero)), 0);
}

TEST_F(ExpressionsTest, AnEmptyGroupHasNoValue) {
  // The brackets push nothing, so the statement has nothing to discard.
  EXPECT_EQ(Opcodes("();"), "Quit ");
}

}  // namespace
}  // namespace Vantor::VM::Testing
