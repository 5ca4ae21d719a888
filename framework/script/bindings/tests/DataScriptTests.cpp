/*
 * Runs short scripts through the harness and compares the lines they print with the lines
 * expected. Native code joins in where a script cannot see enough: bound functions read and write
 * the same store, Python's struct module supplies reference bytes, and a kept store is copied into
 * a second context. Output leaves its context in the fixture until the next call replaces it, and
 * a native function must be bound before the script that calls it is built.
 */
#include "framework/core/Dynamic.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// The "Dynamic" store and the "Data" functions as scripts use them, each
// case one script and the lines it prints.

namespace Vantor::VM::Testing {
namespace {

using Lines = std::vector<std::string>;

class DataScriptTest : public ::testing::Test {
 protected:
  Lines Output(const std::string& text) {
    context = RunMain(harness, text);
    // An invalid context is recorded with the script's text, yet the lines are still returned, so
    // a table of cases runs on to its end.
    EXPECT_TRUE(context->IsValid()) << text;
    return MainLines();
  }

  // Builds without running, so the answer speaks of the compile step alone.
  bool Builds(const std::string& text) {
    harness.Source(L"main.txt", CStringView(text.c_str()));
    return static_cast<bool>(harness.Build(L"main.txt"));
  }

  // Declared before context, so it is destroyed after it and outlives the context that its build
  // produced.
  ScriptHarness harness;
  Reference<Context> context;
};

// what names the case in a failure message, and printed must equal the script's whole output, line
// for line.
struct Case {
  const char* what;
  const char* script;
  Lines printed;
};

// Floats print with two decimals and comparisons as 1 or 0. In the Store case 1.5f is 0x3FC00000,
// whose bytes from the low end are 0, 0, 192 and 63, and 2ub adds the fifth. In the iteration case
// the Int32 stored under 'b' is passed over, as the loop asks for String entries.
const Case kCases[] = {
    {"opGet of an absent Float32 gives 0 and leaves a box Clear can remove",
     "Dynamic d; Float32 f = d['x']; Print(f); ObjectOf@Float32 n(9f);\n"
     "ObjectOf@Float32 q = Query@ObjectOf@Float32(d, 'x', n); Print(q.value);\n"
     "Clear@Float32(d); ObjectOf@Float32 r = Query@ObjectOf@Float32(d, 'x', n); Print(r.value);\n",
     {"0.00", "0.00", "9.00"}},
    {"a stored Float32 and Int32 under one key are two entries",
     "Dynamic d; d['k'] = 1.5f; d['k'] = 7;\n"
     "Float32 f = d['k']; Int32 i = d['k']; Print(f); Print(i);\n"
     "Clear@Int32(d, 'k'); Float32 g = d['k']; Int32 j = d['k']; Print(g); Print(j);\n",
     {"1.50", "7", "1.50", "0"}},
    {"Query of an absent object gives the null instance and stores nothing; a fallback comes back",
     "Dynamic d; String s = Query@String(d, 'a'); Print(s == \"\");\n"
     "String t = ToString(5); String u = Query@String(d, 'a', t); Print(u);\n"
     "d['a'] = t; String v = Query@String(d, 'a'); Print(v);\n",
     {"1", "5", "5"}},
    {"iteration visits ascending keys of one type; a removed entry shows as the null value",
     "Dynamic d; d['c'] = ToString(3); d['a'] = ToString(1); d['b'] = ToString(2); d['b'] = 4;\n"
     "foreach @String (k, v : d) { Print(k == 'b'); Print(v); Clear@String(d, 'c'); }\n",
     // Each step fetches the entry after the one it hands out, so "c" is
     // fetched once it has gone.
     {"0", "1", "1", "2", "0", ""}},
    {"the first of equal keys in a map literal wins",
     "Dynamic d = {'k' : 1.0f, 'k' : 2.0f, 'j' : ToString(9)};\n"
     "Float32 f = d['k']; Print(f); String s = d['j']; Print(s);\n",
     {"1.00", "9"}},
    {"Store appends the values' bytes; Restore reads them back and empties the array",
     "Array@UInt8 b; Data::Store(b, 1.5f, 2ub);\n"
     "Print(b.GetSize()); Print(b[0]); Print(b[1]); Print(b[2]); Print(b[3]); Print(b[4]);\n"
     "Float32 f = 0f; UInt8 u = 0ub; Data::Restore(b, f, u); Print(f); Print(u); Print(b.GetSize());\n",
     {"5", "0", "0", "192", "63", "2", "1.50", "2", "0"}},
    {"Restore with too few bytes keeps the value and the bytes",
     "Array@UInt8 b; Data::Store(b, 7ub, 9ub); Float32 f = 4f;\n"
     "Data::Restore(b, f); Print(f); Print(b.GetSize());\n",
     {"4.00", "2"}},
    {"boxes, arrays and maps pack and unpack through their byte forms",
     "Array@UInt8 b; ObjectOf@Int32 box(-2); Array@Int32 a; a.Push(4); a.Push(5);\n"
     "Map@(Int32, Int32) m; m[3] = 30;\n"
     "Data::Store(b, box, a, m, 1ub); Print(b.GetSize());\n"
     "ObjectOf@Int32 box2; Array@Int32 a2; Map@(Int32, Int32) m2; UInt8 u = 0ub;\n"
     "Data::Restore(b, box2, a2, m2, u);\n"
     "Print(box2.value); Print(a2.GetSize()); Print(a2[1]); Print(m2[3]); Print(u); Print(b.GetSize());\n",
     // 4 (box) + 2 + 8 (array) + 2 + 8 (map) + 1
     {"25", "-2", "2", "5", "30", "1", "0"}},
    {"hexadecimal text both ways, an odd last character ignored",
     "Array@UInt8 b = Data::HexToBytes(\"0aff1\"); Print(b.GetSize()); Print(b[0]); Print(b[1]);\n"
     "Print(Data::BytesToHex(b, 0ub)); Print(Data::BytesToHex(b, 1ub));\n"
     "Print(Data::HexToBytes(\"AbC\")[0]); Print(Data::HexToBytes(\"a\").GetSize());\n"
     "Array@UInt8 none; Print(Data::BytesToHex(none, 0ub) == \"\");\n",
     {"2", "10", "255", "0aff", "0AFF", "171", "0", "1"}},
    {"HexToBytes rejects no character: each gives its code's value",
     "Print(Data::HexToBytes(\"g0\")[0]); Print(Data::HexToBytes(\"zz\")[0]);\n",
     // 'g' is 103 - 87 = 16, so 16 × 16 + 0 wraps to 0; 'z' is 35: 35 × 16 | 35.
     {"0", "51"}},
};

TEST_F(DataScriptTest, EdgeCasesAsScripts) {
  for (const Case& test : kCases) EXPECT_EQ(Output(test.script), test.printed) << test.what;
}

TEST_F(DataScriptTest, CallsNoInstantiatorTakesDoNotBuild) {
  EXPECT_FALSE(Builds("Dynamic d; Float32 f = Query@Float32(d, 'a');")) << "Query of a value type";
  EXPECT_FALSE(Builds("Dynamic d; foreach @Float32 (k, v : d) {}")) << "Iterator of a value type";
  EXPECT_FALSE(Builds("Dynamic d = {'a' : 1, 'b'};")) << "an odd map literal";
  EXPECT_FALSE(Builds("Array@UInt8 b; Data::Store(b);")) << "Store without values";
  // A correct script must still build in the same harness, which shows that the refusals above
  // come from the scripts and not from the set-up.
  EXPECT_TRUE(Builds("Dynamic d; d['a'] = 1;"));
}

// The -1 differs from the 2.5 the script stores, so a printed 2.50 can only have come out of the
// store.
float NativeRead(Data::Dynamic& store) { return Data::Detail::Setter<float>::Get(store, Key32("x"), -1.0f); }
void NativeWrite(Data::Dynamic& store) { Data::Detail::Setter<float>::Set(store, Key32("y"), 3.25f); }

TEST_F(DataScriptTest, ScriptsAndNativeCodeMeetInTheSameBox) {
  VM::Bind<&NativeRead>(harness.GetEnvironment(), Detail::kGlobalNamespace, "NativeRead");
  VM::Bind<&NativeWrite>(harness.GetEnvironment(), Detail::kGlobalNamespace, "NativeWrite");
  // The first script line carries a value from script to native code, the second one back.
  EXPECT_EQ(Output("Dynamic d; d['x'] = 2.5f; Print(NativeRead(d));\n"
                   "NativeWrite(d); Float32 y = d['y']; Print(y);\n"),
            (Lines{"2.50", "3.25"}));
}

/// What python3's struct.pack gives for format and the values, as hex.
std::string PythonPack(const std::string& format, const std::string& values) {
  // The values are pasted into the program's text, so they may be Python expressions, such as 5381
  // * 33 + 107.
  const std::string command =
      "python3 -c \"import struct; print(struct.pack('" + format + "', " + values + ").hex())\"";
  // If the pipe does not open or Python prints nothing, the result is empty, and the caller's
  // check of the length stops the test.
  FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) text += buffer;
  if (pipe) pclose(pipe);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST_F(DataScriptTest, StoredBytesAreThoseOfPythonsStructInLittleEndianOrder) {
  // Key32 'k' is the djb2 key of "k": 5381 * 33 + 107.
  const std::string expected = PythonPack("<fiBIf", "1.5, -7, 2, 5381 * 33 + 107, -0.25");
  // The "<" gives little-endian order without padding: 4 + 4 + 1 + 4 + 4 is 17 bytes, or 34 hex
  // digits. The key is 177680, 0x2B610, and so appears as 10b60200.
  ASSERT_EQ(expected.size(), 34u);
  EXPECT_EQ(Output("Array@UInt8 b; Data::Store(b, 1.5f, -7, 2ub, 'k', -0.25f); Print(Data::BytesToHex(b, 0ub));\n"),
            (Lines{expected}));
  EXPECT_EQ(Output("Array@UInt8 b; Data::Store(b, 1.5f); Data::Store(b, -7); Data::Store(b, 2ub);\n"
                   "Data::Store(b, 'k'); Data::Store(b, -0.25f); Print(Data::BytesToHex(b, 0ub));\n"),
            (Lines{expected}))
      << "appending call by call gives the same bytes";
}

/// Runs text in a second context of the same registry and returns it.
Reference<Context> RunElsewhere(ScriptHarness& harness, const char* text) {
  // Uses a second file name and leaves the fixture's own context alone, so the source store and
  // its copy belong to different contexts.
  harness.Source(L"other.txt", CStringView(text));
  return harness.BuildAndRun(L"other.txt");
}

/// The store the script hands over; a plain pointer, as a static reference
/// would be made before the framework's null object.
Object* gKept = nullptr;
void Keep(Data::Dynamic& store) {
  // The extra reference lets the store outlast the script's variable d; the test gives it back
  // with Release.
  store.Retain();
  gKept = &store;
}

TEST_F(DataScriptTest, ACopiedStoreKeepsWhatCrossesAndLogsEachEntryLeftOut) {
  VM::Bind<&Keep>(harness.GetEnvironment(), Detail::kGlobalNamespace, "Keep");
  Output("Dynamic d; d['f'] = 2.5f; d['s'] = ToString(4); Map@(Int32, Int32) m; d['m'] = m; Keep(d);\n");
  Reference<Context> target = RunElsewhere(harness, "Int32 unused = 0;\n");
  ASSERT_TRUE(target->IsValid());
  // Cleared here so that the failures counted below come from the copy and not from the two script
  // runs.
  ScriptHarness::ClearLines();
  const Detail::Bindings& registry = harness.GetEnvironment();
  const Detail::Type& store = *registry.GetTypeByRTTID(Data::Dynamic::kObjectType.GetTypeIndex());
  const Reference<Object> copy(store.threadSafeCopy(*target, *gKept, store));
  auto& source = static_cast<Data::Dynamic&>(*gKept);
  auto& copied = static_cast<Data::Dynamic&>(*copy);
  EXPECT_NE(&copied, &source);
  EXPECT_EQ(copied.GetSize(), 2u) << "the float box and the String; the map cannot cross";
  // Compares addresses, not values: a second box that also held 2.5 would fail.
  EXPECT_EQ(Data::Detail::Setter<float>::Find(copied, Data::Detail::Setter<float>::AddressOf(Key32("f"))),
            Data::Detail::Setter<float>::Find(source, Data::Detail::Setter<float>::AddressOf(Key32("f"))))
      << "boxes cross as the same object";
  long failures = 0;
  for (const std::string& line : ScriptHarness::MachineLines())
    failures += line.find("cross-context copy failed") != std::string::npos;
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(copy->GetOwner(), target->GetId());
  // Pairs with the Retain in Keep, and the null leaves no pointer to a store that may be gone.
  gKept->Release();
  gKept = nullptr;
}

}  // namespace
}  // namespace Vantor::VM::Testing
