/*
 * Compiles small scripts that declare structs, classes, namespaces and function types, and checks
 * what they print or which message refuses them. Several tests go further and inspect the types
 * left in the environment or the generated instructions. Output and Message replace the harness on
 * each call, so programs can reuse type names without clashing. TypeNamed looks into the harness
 * of the latest build, so it must follow the Output call whose type it seeks. Tests that need the
 * executable itself call Fresh and then build by hand.
 */
#include "framework/script/ExecutableImpl.h"
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Vantor::VM::Testing {
namespace {

class ClassesTest : public ::testing::Test {
 protected:
  /// Types stay in the environment after a build: each program gets a new one.
  std::vector<std::string> Output(const std::string& text) {
    // The fresh harness stays in place after the run, which lets a test look up the program's
    // types afterwards.
    Fresh();
    return RunOutput(*harness, text);
  }

  std::string Message(const std::string& text) {
    Fresh();
    return BuildFailure(*harness, text).message;
  }

  // Gives null when the type is not registered. The pointer holds no reference of its own, so use
  // it before the next Output or Message replaces the harness.
  const Detail::Type* TypeNamed(Key32 nameSpace, const char* name) const {
    const auto found = harness->GetEnvironment()->GetTypes({nameSpace, Key32(name)}, 1);
    return found.Empty() ? nullptr : found[0].Get();
  }

  void Fresh() {
    // The old harness is destroyed before the new one is constructed. Assigning the new one
    // directly would have both alive for a moment.
    harness.reset();
    harness = std::make_unique<ScriptHarness>();
  }

  std::unique_ptr<ScriptHarness> harness;
};

struct Program {
  const char* text;
  std::vector<std::string> printed;
};

// The cases cover three ways to give a class a method. Get is written in the body; Twice is added
// later by impl and gives 2 * 2 = 4; Add is declared in the body and defined as a free function
// taking the object first, which gives 1 + 2 = 3. Constructors return the object they made, and
// C() relies on new C without brackets not calling C() again.
TEST_F(ClassesTest, ProgramsWithStructsAndClassesPrintWhatTheyCompute) {
  const Program cases[] = {
      {"struct P { Int32 a; UInt8 b; }; P p = {1, 2ub}; Print(p.b); p.a = 7; Print(p.a);",
       {"[main.txt] 2", "[main.txt] 7"}},
      {"object A { Int32 x = 5, y; String s = null, t; Int32 Get() { return this.x; } }; A a; Print(a.Get());",
       {"[main.txt] 5"}},
      {"object A { Int32 x = 5, y; String s = null, t; }; A a; Print(a.y); Print(a.s); a.t = \"t\"; Print(a.t);",
       {"[main.txt] 0", "[main.txt] ", "[main.txt] t"}},
      {"object C { Int32 v; C(Int32 v) { C made = new C(); made.v = v; return made; } C() { return new C; } }; "
       "C c = new C(4); Print(c.v);",
       {"[main.txt] 4"}},
      {"object D { Int32 n = 2; }; impl D Int32 Twice() { return this.n * 2; } D d; Print(d.Twice());",
       {"[main.txt] 4"}},
      {"object E { Int32 n = 1; Int32 Add(Int32 k); }; Int32 Add(E e, Int32 k) { return e.n + k; } E e; "
       "Print(e.Add(2));",
       {"[main.txt] 3"}},
      {"namespace A { namespace B { struct S { Int32 v; }; } } A::B::S s; s.v = 3; Print(s.v);", {"[main.txt] 3"}},
      {"namespace N { Int32 f() { return 1; } } namespace N { Int32 g() { return f() + 1; } } Print(N::g());",
       {"[main.txt] 2"}},
  };
  for (const Program& test : cases) EXPECT_EQ(Output(test.text), test.printed) << test.text;
}

struct Failing {
  const char* text;
  const char* message;
};

// A qualified name is read in place from the source when its parts touch,
// and put together when spaces stand between them: both name the same.
TEST_F(ClassesTest, QualifiedNamesWithAndWithoutSpacesNameTheSameTypesAndFunctions) {
  // Each spelling is used once for a type and once for a function. Both functions return 7, so the
  // sum of 14 needs all four names to resolve.
  EXPECT_EQ(Output("namespace A { namespace B { struct S { Int32 v; }; Int32 Seven() { return 7; } } }\n"
                   "A::B::S s; s.v = A :: B :: Seven(); A :: B::S t; t.v = A::B::Seven(); Print(s.v + t.v);\n"),
            std::vector<std::string>{"[main.txt] 14"});
}

TEST_F(ClassesTest, MalformedDeclarationsFailWithTheirMessage) {
  // Generates a struct of the given number of 4-byte members, to step over the size limit: 16 of
  // them take 64 bytes and 17 take 68.
  const auto members = [](int count) {
    std::string text = "struct Big {";
    for (int i = 0; i < count; ++i) text += " Float32 f" + std::to_string(i) + ";";
    return text + " };";
  };
  EXPECT_EQ(Output(members(16)), std::vector<std::string>{}) << "sixteen Float32 members fit in 64 bytes";
  // The table below keeps a bare pointer into this text, so the string needs a name and must
  // outlive the table.
  const std::string seventeen = members(17);
  // Some rows also fix which check comes first. A struct with an unknown member type and no
  // closing semicolon reports the semicolon; with the semicolon in place the same struct reports
  // the type.
  const Failing cases[] = {
      {"struct E { };", "zero or invalid size"},
      {seventeen.c_str(), "zero or invalid size"},
      {"struct S { Int32 a = 1; };", "structs members are zero initalised"},
      {"struct S { String s; };", "structs can not contain objects"},
      {"struct S { Int32 f() { return 1; } };", "structs can not have methods"},
      {"struct S { S() { } };", "structs can not have methods"},
      {"struct S { Nowhere a; }", "expected semicolon"},
      {"object A inherit String { };", "syntax error"},
      {"object A inherit Nowhere { };", "expected type"},
      {"struct S { Int32 a; Int32 a; };", "duplicate symbol"},
      {"struct S { Int32 a; }; struct S { Int32 b; };", "duplicate symbol"},
      {"object A { A a; };", "expected brackets"},
      {"object A { public Int32 a; };", "expected colon"},
      {"object A { Int32 a = b; };", "expected constant"},
      {"object A { String s = 1; };", "expected new or null"},
      {"struct S { Nowhere a; };", "expected type"},
      {"struct S { Int32 1; };", "expected name"},
      {"struct S { Int32 a b; };", "expected semicolon"},
      {"struct S { Int32 a, 1; };", "syntax error"},
      // Its bytes would be taken as they are: 1 used to become 1.4e-45.
      {"object A { Float32 f = 1; };", "type mismatch"},
      {"struct", "expected name"},
      {"void f() { namespace N { } }", "expected namespace"},
      {"impl Int32 Int32 f();", "structs can not have methods"},
      {"impl Nowhere Int32 f();", "expected type"},
      {"object A { Int32 x; }; impl A 5", "expected member or method"},
  };
  for (const Failing& test : cases) EXPECT_EQ(Message(test.text), test.message) << test.text;
}

// An index after typeof picks one of the type's template arguments, counted from 0. For Fn@(Int32,
// Float32), [1] is Float32, so y prints as 2.00. The failing rows use [2] on a type with two
// arguments, [0] on a type that has none, and a name where a number is needed.
TEST_F(ClassesTest, TypeNamesTakeTemplateInstancesAndTypeof) {
  const Program cases[] = {
      {"Int32 add(Int32 a, Int32 b) { return a + b; } Fn@(Int32, Int32) f = bind add{1}; Print(f(4));",
       {"[main.txt] 5"}},
      {"Fn@(Int32, Int32) a; Fn@(Int32,Int32) b; a = b; Print(1);", {"[main.txt] 1"}},
      {"Fn@Int32 a; Print(a());", {"[main.txt] 0"}},
      {"typeof(1 + 2) x = 3; Print(x);", {"[main.txt] 3"}},
      {"Fn@(Int32, Float32) g; typeof(g)[1] y = 2f; Print(y);", {"[main.txt] 2.00"}},
  };
  for (const Program& test : cases) EXPECT_EQ(Output(test.text), test.printed) << test.text;
  const Failing failing[] = {
      {"typeof 1 x;", "expected brackets"},
      {"typeof() x;", "expected statement"},
      {"Int32 i; typeof(i)[0] x;", "syntax error"},
      {"Fn@(Int32, Int32) g; typeof(g)[2] x;", "syntax error"},
      {"Fn@(Int32, Int32) g; typeof(g)[a] x;", "syntax error"},
      {"Fn@(Int32 Int32) g;", "syntax error"},
      {"Fn@(Int32, Nowhere) g;", "expected type"},
      {"Fn@Nowhere g;", "expected type"},
  };
  for (const Failing& test : failing) EXPECT_EQ(Message(test.text), test.message) << test.text;
}

TEST_F(ClassesTest, TypeofLeavesNoInstruction) {
  Fresh();
  harness->Source(L"main.txt", "Int32 i; typeof(i + 1) j;");
  Executable& executable = harness->Build(L"main.txt");
  ASSERT_TRUE(executable) << harness->Error(L"main.txt").message;
  // A size of 1 covers two things: the expression inside typeof is typed but never evaluated, and
  // the two declarations without initialisers add no code either.
  EXPECT_EQ(static_cast<Detail::ExecutableImpl&>(executable).GetMainCode().GetSize(), 1u) << "only the final Quit";
}

TEST_F(ClassesTest, AClassPastTheSixteenBitOffsetsIsRefused) {
  // Member offsets count from the object's start in 16 bits: a larger class
  // used to wrap them round into its own header.
  std::string text = "object Huge {";
  // 8200 members of 4 bytes make 32800, past the 32767 a signed 16-bit offset can hold. The 8000
  // below make 32000, which leaves room for the object's header.
  for (int i = 0; i < 8200; ++i) text += " Int32 m" + std::to_string(i) + ";";
  EXPECT_EQ(Message(text + " };"), "zero or invalid size");
  std::string fits = "object Fits {";
  for (int i = 0; i < 8000; ++i) fits += " Int32 m" + std::to_string(i) + ";";
  // Writing and reading the last member tests the largest offset in the class, where a wrapped
  // value would show first.
  EXPECT_EQ(Output(fits + " }; Fits f; f.m7999 = 3; Print(f.m7999);"), std::vector<std::string>{"[main.txt] 3"});
}

// Members are laid out without gaps, so the UInt8 follows at offset 4 and the data ends at 5.
// Storage is rounded up to the next power of two, 8, and the default value covers all of those
// bytes, padding included.
TEST_F(ClassesTest, AStructIsPackedAndStoredInAPowerOfTwo) {
  Output("struct P { Int32 a; UInt8 b; };");
  const Detail::Type* type = TypeNamed(Detail::kGlobalNamespace, "P");
  ASSERT_NE(type, nullptr);
  ASSERT_EQ(type->members.GetSize(), 2u);
  EXPECT_EQ(type->members[0].variable.GetOffset(), 0);
  EXPECT_EQ(type->members[1].variable.GetOffset(), 4);
  EXPECT_EQ(type->dataSize, 5u);
  EXPECT_EQ(type->size, 8u);
  EXPECT_EQ(type->defaultValue.GetSize(), 8u);
  for (const unsigned char byte : type->defaultValue) EXPECT_EQ(byte, 0u);
  const Detail::Bindings& registry = harness->GetEnvironment();
  // Recomputes the expected id by hand. It starts from the struct's name, then multiplies by 33
  // and adds the type id of each member in declaration order, wrapping as unsigned arithmetic
  // does. Reordering members of different types thus changes the id, while renaming a member does
  // not.
  unsigned int id = Key32("P").GetValue() + Key32::kEmpty * 33u + 5859909u;
  id = id * 33u + registry.GetInt32()->id;
  id = id * 33u + registry.GetUInt8()->id;
  EXPECT_EQ(type->id, id);
}

TEST_F(ClassesTest, AStructInNestedNamespacesIsRegisteredUnderTheirJoinedText) {
  Output("namespace A { namespace B { struct S { Int32 v; }; } }");
  // The namespace key is made from the whole joined text, "A::B", not by combining the keys of the
  // two parts.
  EXPECT_NE(TypeNamed(Key32("A::B"), "S"), nullptr);
  const CStringView text = harness->GetEnvironment().GetNamespaceString(Key32("A::B"));
  EXPECT_EQ(std::string(text.GetData(), text.GetSize()), "A::B");
}

TEST_F(ClassesTest, TheTypeListingNamesAStructByItsNamespaces) {
  // The process id in the name keeps test processes running at the same time from writing to one
  // another's file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kerf-dump-" + std::to_string(::getpid()) + ".txt");
  Output("namespace A { namespace B { struct S { Int32 v; }; } } Dump('types', \"" + path.string() + "\");");
  std::ifstream file(path);
  // The extra brackets around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string listing((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The file is removed before the check, so a failing expectation leaves nothing behind.
  std::filesystem::remove(path);
  // The line break in the searched text pins the end of the name, so a longer name starting the
  // same way does not count.
  EXPECT_NE(listing.find("A::B::S\n"), std::string::npos) << listing.substr(0, 200);
}

// The flag follows from the declared constructors: it is clear when the one constructor has a
// parameter and set once a constructor without parameters is there as well. The last case shows
// the effect in a script, where a plain declaration of Three finds no constructor to use.
TEST_F(ClassesTest, ConstructorsDecideTheDefaultConstructorFlag) {
  Output("object One { Int32 v; One(Int32 v) { return new One; } };");
  const Detail::Type* one = TypeNamed(Detail::kGlobalNamespace, "One");
  ASSERT_NE(one, nullptr);
  EXPECT_FALSE(one->flags & Detail::Type::kDefaultCtr) << "its one constructor takes a parameter";
  Output("object Two { Int32 v; Two(Int32 v) { return new Two; } Two() { return new Two; } };");
  const Detail::Type* two = TypeNamed(Detail::kGlobalNamespace, "Two");
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(two->flags & Detail::Type::kDefaultCtr);
  EXPECT_EQ(Message("object Three { Int32 v; Three(Int32 v) { return new Three; } }; Three t;"),
            "matching constructor not found");
}

TEST_F(ClassesTest, AMethodTakesItsObjectAsAHiddenFirstParameter) {
  Fresh();
  harness->Source(L"main.txt", "object A { Int32 x; Int32 Get() { return this.x; } };");
  Executable& executable = harness->Build(L"main.txt");
  ASSERT_TRUE(executable) << harness->Error(L"main.txt").message;
  const auto found = executable.GetScriptFunctions({Detail::kGlobalNamespace, Key32("Get")});
  ASSERT_EQ(found.GetSize(), 1u);
  ASSERT_EQ(found[0].parameters.GetSize(), 1u);
  EXPECT_EQ(found[0].parameters[0].name, Key32("this"));
  bool self = false;
  // Either of two opcodes may load the object, so both are accepted. The operand is cast to a
  // signed 64-bit number to compare as a negative offset: 24 reserved bytes plus 8 for the
  // reference give -32.
  for (const Detail::Instruction& instruction : found[0].code)
    self |= (instruction.opcode == Opcode::PushLocalObject ||
             instruction.opcode == Opcode::optimisationPushLocalObjectST) &&
            static_cast<std::int64_t>(instruction.b) == -32;
  EXPECT_TRUE(self) << "this lies 8 bytes below the 24 reserved ones";
}

}  // namespace
}  // namespace Vantor::VM::Testing
