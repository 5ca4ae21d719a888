/*
 * Runs short scripts through a harness and compares the lines they print with expected lists. The
 * fixture binds a native that reports reference counts, so a script can show when a slot takes or
 * gives up an object. Tests that expect a refusal drive the harness directly and look at the
 * published error as well as the output. The last test ties objects into a cycle and checks that
 * nothing is left once the run is released.
 */
#include "framework/script/binder/Bind.h"
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Allocation buffers as scripts use them: construction with a size, the
// "size" member, index expressions and the methods.

namespace Vantor::VM::Testing {
namespace {

/// The references an object has, less the one its argument slot holds.
int RetainCount(Object& object) noexcept { return static_cast<int>(object.GetRetainCount()) - 1; }

class AllocationScriptTest : public ::testing::Test {
 protected:
  // Bound before a test builds its script, so the script can call RetainCount. A string held by
  // one variable alone prints 1, because the native leaves out the reference in its argument slot.
  AllocationScriptTest() { VM::Bind<&RetainCount>(harness.GetEnvironment(), Detail::kGlobalNamespace, "RetainCount"); }

  /// What the script prints, one entry a line without the file's tag; a
  /// failed build fails the test.
  std::vector<std::string> Output(const std::string& text) {
    // The local keeps the context alive until the lines have been collected.
    const Reference<Context> context = RunMain(harness, text);
    return MainLines();
  }

  ScriptHarness harness;
};

using Lines = std::vector<std::string>;

TEST_F(AllocationScriptTest, IndicesWrapModuloTheCount) {
  // The index counts as unsigned: 5 % 3 is slot 2, but -1 becomes 4294967295, a multiple of 3, and
  // so reads slot 0, not the last one. The write to a[7] lands in slot 1.
  EXPECT_EQ(Output("Allocation@Int32 a(3);\n"
                   "a[0] = 10; a[1] = 11; a[2] = 12;\n"
                   "Print(a[5]); Print(a[-1]);\n"
                   "a[7] = 9;\n"
                   "Print(a[0]); Print(a[1]); Print(a[2]);\n"),
            (Lines{"12", "10", "10", "9", "12"}));
}

TEST_F(AllocationScriptTest, SizeAndGetSizeAfterCreation) {
  struct Case {
    const char* size;
    const char* count;
  };
  // A request for 0 still gives one element, which keeps a.size - 1 a valid index in each row.
  // 65535 is the largest size accepted; the next test starts refusing at 65536.
  const Case cases[] = {{"0", "1"}, {"3", "3"}, {"65535", "65535"}};
  for (const Case& test : cases) {
    const std::string size = test.size;
    EXPECT_EQ(Output("Allocation@Int32 a(" + size + "); Print(a.size); Print(a.GetSize()); Print(a[a.size - 1]);"),
              (Lines{test.count, test.count, "0"}))
        << size;
    EXPECT_EQ(Output("Allocation@String s = new Allocation@String(" + size + "); Print(s.size); Print(s.GetSize());"),
              (Lines{test.count, test.count}))
        << size;
  }
}

// The size used to be cut to its low 16 bits: -1 and 2147483647 made 65535
// elements, 65536 one.
TEST_F(AllocationScriptTest, ASizeTheCountCannotHoldIsRefused) {
  for (const char* size : {"-1", "-2147483647", "65536", "70000", "2147483647"}) {
    for (const char* type : {"Int32", "String"}) {
      const std::string text = std::string("Print(1); Allocation@") + type + " a = new Allocation@" + type + "(" + size +
                               "); Print(2);";
      // The rounds share one harness and one path, so the printed lines are cleared before each
      // run; otherwise the comparison below would also see the output of earlier rounds.
      harness.Source(L"main.txt", CStringView(text.c_str()));
      ScriptHarness::ClearLines();
      // The script compiles and starts, and the refusal comes only when the creation runs. That is
      // why 1 is printed, 2 is not, and the error's stage is runtime.
      EXPECT_FALSE(harness.BuildAndRun(L"main.txt")->IsValid()) << text;
      EXPECT_EQ(MainLines(), Lines{"1"}) << "the run stops at the creation: " << text;
      const PublishedError error = harness.Error(L"main.txt");
      EXPECT_EQ(error.stage + ": " + error.message, "runtime: size out of range") << text;
    }
  }
}

TEST_F(AllocationScriptTest, AnUnassignedVariableHoldsOneNullElement) {
  // With a count of one, each index is 0 modulo 1, so a[4] reads the single zero element.
  EXPECT_EQ(Output("Allocation@Int32 a; Print(a.size); Print(a[4]);\n"
                   "Allocation@String s; Print(s.size); Print(s[0] == \"\");"),
            (Lines{"1", "0", "1", "1"}));
}

TEST_F(AllocationScriptTest, WipeClearsValuesAndReleasesObjects) {
  EXPECT_EQ(Output("Allocation@Int32 a(4);\n"
                   "for (Int32 i = 0; i < 4; i++) a[i] = i + 1;\n"
                   "a.Wipe();\n"
                   "Print(a[0] + a[1] + a[2] + a[3]); Print(a.size);\n"),
            (Lines{"0", "4"}));
  // The variable t accounts for 1, the two filled slots bring it to 3, and Wipe gives both back.
  // The size stays 3, since Wipe resets elements without shrinking the buffer.
  EXPECT_EQ(Output("String t = ToString(5);\n"
                   "Allocation@String s(3);\n"
                   "Print(RetainCount(t));\n"
                   "s[0] = t; s[2] = t; Print(RetainCount(t));\n"
                   "s.Wipe(); Print(RetainCount(t));\n"
                   "Print(s[0] == \"\"); Print(s[2] == \"\"); Print(s.size);\n"),
            (Lines{"1", "3", "1", "1", "1", "3"}));
}

TEST_F(AllocationScriptTest, StoringTheElementAlreadyThereKeepsItsCount) {
  // The 2 is the variable plus slot 1. Index 3 is slot 1 again (3 % 2), so the last store copies
  // the slot onto itself and must leave the count balanced too.
  EXPECT_EQ(Output("String t = ToString(5);\n"
                   "Allocation@String s(2);\n"
                   "s[1] = t; Print(RetainCount(t));\n"
                   "s[1] = t; Print(RetainCount(t));\n"
                   "s[3] = s[1]; Print(RetainCount(t));\n"
                   "Print(s[1]);\n"),
            (Lines{"2", "2", "2", "5"}));
}

TEST_F(AllocationScriptTest, StructureElementsNeedAValueKind) {
  // Two UInt8: size class 2, no kind, so no Allocation type for it.
  harness.Source(L"main.txt", "struct Pair { UInt8 a; UInt8 b; }; Allocation@Pair p(2);");
  EXPECT_FALSE(harness.Build(L"main.txt"));
  EXPECT_FALSE(harness.Error(L"main.txt").Empty());
  const Detail::Bindings& registry = harness.GetEnvironment();
  // The refused instance must not stay behind in the registry under its name.
  EXPECT_TRUE(registry.GetTypes({Detail::kGlobalNamespace, Key32("Allocation@Pair")}, 1).Empty());
  // Three Int32: 16-byte slots holding 12 bytes each.
  EXPECT_EQ(Output("struct Triple { Int32 x; Int32 y; Int32 z; };\n"
                   "Allocation@Triple t(2);\n"
                   "Triple v = {1, 2, 3};\n"
                   "t[3] = v;\n"
                   "Print(t[1].x); Print(t[1].z); Print(t[0].y); Print(t.size);\n"
                   "t.Wipe(); Print(t[1].z);\n"),
            (Lines{"1", "3", "0", "2", "0"}));
}

TEST_F(AllocationScriptTest, ACycleThroughAnAllocationIsFreedWithItsContext) {
  long leaked = 0;
  // No count here can fall to zero by itself: a holds itself, and a and b hold each other. Only
  // the release of the context can free them.
  EXPECT_EQ(RunAndRelease(harness,
                          "Allocation@Object a(2);\n"
                          "a[0] = a;\n"
                          "Allocation@Object b(1);\n"
                          "b[0] = a; a[1] = b;\n"
                          "Print(RetainCount(a));\n",
                          leaked),
            Lines{"[main.txt] 3"})
      << "the variable, itself and b";
  EXPECT_EQ(leaked, 0);
}

}  // namespace
}  // namespace Vantor::VM::Testing
