/*
 * Runs script texts through the real build and run path and compares what they print, line by
 * line. A table of programs covers the language broadly, all run in turn on one harness. Two
 * further tests bind a native function that notes the address of each String it is handed, which
 * reveals whether a Join extended the existing object or made another. The first of them records
 * in a global list on one thread; the second records per thread, while several threads each set up
 * their own environments.
 */
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

// Small whole programs and what they print: loops, recursion, calls with
// values and objects, function objects, strings, arrays, maps, structures
// and classes. The interpreter's dispatch, its fused instruction pairs, its
// call and return paths and the containers must leave every line as it is.

namespace Vantor::VM::Testing {
namespace {

// One script and its expected output, with one entry in printed for each Print that runs, in
// order. The name only labels a failure.
struct Program {
  const char* name;
  const char* text;
  std::vector<std::string> printed;
};

// Many expected lines encode the path taken. Grid skips j == 2 and appends the digits 0, 1, 3 for
// each of three rows, giving 013013013, printed as 13013013. Dividing by zero yields the dividend,
// so 3.5 / 0 prints 3.50. In the map, i * 7 modulo 50 hits each key from 0 to 49 once, so the sum
// is 1225, and the absent key 99 reads as 0. A foreach over a count runs from 0 up to but not
// including it: the nested one adds 0 + 0 + 1 + 3 = 4.
const Program kPrograms[] = {
    {"counting loops, up and down, with every step form",
     "Int32 s = 0; for (Int32 i = 0; i < 10; i++) s += i; Print(s);\n"
     "Int32 t = 0; for (Int32 j = 10; 0 < j; j--) t = t + j; Print(t);\n"
     "Int32 k = 0; Int32 n = 0; while (k < 5) { ++k; n = n + k; } Print(n); Print(k);\n"
     "Int32 m = 3; Int32 a = m++; Int32 b = ++m; Int32 c = m--; Int32 d = --m; Print(a); Print(b); Print(c); "
     "Print(d);\n",
     {"45", "55", "15", "5", "3", "5", "5", "3"}},
    {"for loops over locals: nested, never entered and below zero",
     "Int32 Grid() { Int32 c = 0; for (Int32 i = 0; i < 3; i++) { for (Int32 j = 0; j < 4; j++) {\n"
     "  if (j != 2) { c = j + c * 10; } } } return c; }\n"
     "Int32 None() { Int32 c = 5; for (Int32 i = 0; i < 0; i++) c = 0; return c; }\n"
     "Int32 Down() { Int32 c = 0; for (Int32 i = -5; i < -1; i++) c += i; return c; }\n"
     "Print(Grid()); Print(None()); Print(Down());\n",
     {"13013013", "5", "-14"}},
    {"comparisons taken as jumps and as values",
     "Int32 x = 4; if (x < 5) { Print(1); } else { Print(0); }\n"
     "if (5 < x) { Print(1); } else { Print(0); }\n"
     "Int32 lt = x < 9; Print(lt); UInt8 eq = x == 4; Print(eq); Print(x != 4);\n"
     "Float32 f = 1.5f; Print(f < 2f); Print(2f <= f); Int32 low = -2147483648; Print(low < 2147483647);\n",
     {"1", "0", "1", "1", "0", "1", "0", "1"}},
    // Operators have no precedence and group to the right: f * 2f - 0.5f is f * (2f - 0.5f).
    {"integer and float arithmetic, wrapping and division by zero",
     "Int32 i = 2147483647; i = i + 1; Print(i); Print(7 * 6); Print(opSubtract(3, 10)); Print(opDivide(9, 2));\n"
     "Float32 f = 1f; f += 0.5f; f *= 3f; f -= 1f; Print(f); Print(f / 0f); Print(f * 2f - 0.5f);\n"
     "Int32 q = 5; q -= 7; q *= 3; Print(q);\n",
     {"-2147483648", "42", "-7", "4", "3.50", "3.50", "5.25", "-6"}},
    {"recursion with values and a frame of locals",
     "Int32 Fib(Int32 n) { if (n < 2) { return n; } return Fib(n - 1) + Fib(n - 2); }\n"
     "Int32 Sum(Int32 n, Int32 acc) { Int32 next = acc + n; if (n == 0) { return acc; } return Sum(n - 1, next); }\n"
     "Float32 Half(Float32 x) { return x / 2f; }\n"
     "UInt8 Odd(Int32 n) { return Modulo(n, 2) == 1; }\n"
     "Print(Fib(15)); Print(Sum(100, 0)); Print(Half(5f)); Print(Odd(7)); Print(Odd(8));\n",
     {"610", "5050", "2.50", "1", "0"}},
    {"calls passing, keeping and returning objects",
     "String Twice(String s) { return Join(s, s); }\n"
     "String Pick(String a, String b, UInt8 first) { if (first) { return a; } return b; }\n"
     "void Say(String s) { Print(s); }\n"
     "String k = \"ab\"; Print(Twice(k)); Print(Pick(k, \"cd\", 0ub)); Say(Twice(Twice(k))); Print(k);\n"
     "String Deep(Int32 n, String s) { if (n == 0) { return s; } return Deep(n - 1, Join(s, \".\")); }\n"
     "Print(Deep(5, \"x\"));\n",
     {"abab", "cd", "abababab", "ab", "x....."}},
    {"frames with object locals, structure and key results",
     "struct V { Int32 a; Int32 b; }; V Make(Int32 n) { V v = {n, n * 2}; return v; }\n"
     "Print(Make(3).b); V w = Make(4); Print(w.a);\n"
     "String Wrap(String s) { String pre = \"<\"; String post = \">\"; return Join(pre, s, post); }\n"
     "Print(Wrap(Wrap(\"x\")));\n"
     "Key32 K(Int32 n) { if (n < 1) { return 'a'; } return 'b'; } Print(K(0) == 'a'); Print(K(2) == 'a');\n",
     {"6", "4", "<<x>>", "1", "0"}},
    {"function objects, bound and captured",
     "Int32 Add(Int32 a, Int32 b) { return a + b; }\n"
     "auto one = bind Add{1}; auto both = bind Add{2, 3}; auto plain = bind Add;\n"
     "Print(one(4)); Print(both()); Print(plain(5, 6));\n"
     "String tag = \"t\"; auto g = [tag] String (Int32 n) { return Join(tag, ToString(n)); };\n"
     "Print(g(1)); Print(g(22)); Int32 total = 0; for (Int32 i = 0; i < 4; i++) total = total + one(i); "
     "Print(total);\n",
     {"5", "5", "11", "t1", "t22", "10"}},
    {"strings joined, cut, searched and compared",
     "String s = \"\"; for (Int32 i = 0; i < 5; i++) s = Join(s, ToString(i)); Print(s);\n"
     "String t = Join(s, \"-\", s); Print(t); Print(Left(t, 3)); Print(Right(t, 2)); Print(Mid(t, 4, 3));\n"
     "Print(s == \"01234\"); Print(s == t); Print(Search(t, \"4-0\", 0)); Print(Trim(\" a b \"));\n"
     "String u = s; s = Join(s, \"5\"); Print(u); Print(s); Print(Join()); Print(Join(\"\", \"\") == \"\");\n"
     "Array@String parts = Split(\"a,b,,c\", \",\"); Print(parts.GetSize()); Print(Merge(parts, \"+\"));\n",
     {"01234", "01234-01234", "012", "34", "4-0", "1", "0", "1", "a b", "01234", "012345", "", "1", "4",
      "a+b++c"}},
    {"a string grown by joins keeps every earlier value",
     "Array@String seen; String s = \"a\";\n"
     "for (Int32 i = 0; i < 6; i++) { seen.Push(s); s = Join(s, \"b\"); }\n"
     "String fork = Join(seen[2], \"x\"); String other = Join(seen[2], \"y\");\n"
     "foreach (v : seen) Print(v); Print(s); Print(fork); Print(other); Print(seen[2]);\n"
     "Print(s == \"abbbbbb\"); Print(fork == \"abbx\");\n",
     {"a", "ab", "abb", "abbb", "abbbb", "abbbbb", "abbbbbb", "abbx", "abby", "abb", "1", "1"}},
    {"arrays pushed, indexed, sorted and walked",
     "Array@Int32 a; for (Int32 i = 0; i < 8; i++) a.Push(Modulo(i * 5, 8));\n"
     "for (Int32 i = 1; i < a.GetSize(); i++) { Int32 v = a[i]; Int32 j = i - 1; UInt8 moving = true;\n"
     "  while (moving) { if (j < 0) { moving = false; } else { if (a[j] <= v) { moving = false; } else {\n"
     "    a[j + 1] = a[j]; j--; } } }\n"
     "  a[j + 1] = v; }\n"
     "String line = \"\"; foreach (x : a) line = Join(line, ToString(x)); Print(line);\n"
     "Array@Float32 f; f.SetSize(4); for (Int32 i = 0; i < 4; i++) f[i] = ToFloat32(i) * 0.5f;\n"
     "Float32 sum = 0f; foreach (y : f) sum += y; Print(sum); Print(f.GetSize());\n",
     {"01234567", "3.00", "4"}},
    {"maps filled out of order read back in full",
     "Map@(Int32, Int32) m; for (Int32 i = 0; i < 50; i++) m[Modulo(i * 7, 50)] = i;\n"
     "Int32 s = 0; for (Int32 i = 0; i < 50; i++) s = s + m[i]; Print(s); Print(m[7]); Print(m[99]);\n"
     "m.Clear(7); Print(m[7]); m[-3] = 4; Print(m[-3]);\n"
     "Map@(Int32, String) names; names[2] = \"two\"; names[1] = \"one\"; names[2] = \"deux\";\n"
     "Print(names[1]); Print(names[2]); Print(names[3] == \"\");\n",
     {"1225", "1", "0", "0", "4", "one", "deux", "1"}},
    {"structures and classes with value and object members",
     "struct P { Int32 x; Float32 y; }; P p = {3, 1.5f}; p.x = p.x + 4; Print(p.x); Print(p.y);\n"
     "object Leaf { Int32 v = 1; Int32 Get() { return this.v; } };\n"
     "object Pair { Leaf left; Leaf right; String name = null; };\n"
     "Leaf a; Leaf b; a.v = 10; b.v = 20; Pair q; q.left = a; q.right = b; q.name = \"q\";\n"
     "Print(q.left.v); Print(q.left.Get() + q.right.Get()); Print(q.name); q.right = a; q.left.v = 3; Print(a.v);\n",
     {"7", "1.50", "10", "30", "q", "3"}},
    {"switches over integers, keys and strings",
     "String Name(Int32 x) { switch (x) { case 1: return \"one\"; case 2: return \"two\"; default: return \"many\"; } "
     "return \"\"; }\n"
     "Print(Name(1)); Print(Name(2)); Print(Name(9));\n"
     "Key32 k = 'b'; switch (k) { case 'a': Print(1); break; case 'b': Print(2); break; }\n"
     "String s = \"xy\"; switch (s) { case 'xy': Print(3); break; default: Print(4); break; }\n",
     {"one", "two", "many", "2", "3"}},
    {"for loops whose body ends in an op-assign, in globals and a function's locals",
     "Int32 s = 0; for (Int32 i = 0; i < 10; i++) s += i; Print(s);\n"
     "Int32 Power(Int32 n) { Int32 t = 1; for (Int32 k = 0; k < n; k++) t *= 3; return t; }\n"
     "Print(Power(4)); Print(Power(0));\n"
     "Int32 d = 0; for (Int32 j = 5; 0 < j; j--) d -= j; Print(d);\n"
     "Int32 m = 0; for (Int32 a = 0; a < 3; a++) { for (Int32 b = 0; b < a; ++b) m += b; m += 10; } Print(m);\n"
     "Float32 f = 0f; for (Int32 c = 0; c < 4; c++) f += 0.5f; Print(f);\n",
     {"45", "81", "1", "-15", "31", "2.00"}},
    {"foreach over counts, nested",
     "Int32 n = 0; foreach (i : 4) { foreach (j : i) { n = n + j; } } Print(n);\n"
     "Int32 Count(Int32 k) { Int32 c = 0; foreach (i : k) c++; return c; } Print(Count(6));\n",
     {"4", "6"}},
};

TEST(ScriptProgramTest, EveryProgramPrintsItsLines) {
  // The harness is shared, so each program runs after all those before it in the table and must
  // still print just its own lines.
  ScriptHarness harness;
  for (const Program& program : kPrograms) {
    RunOutput(harness, program.text);
    // The whole list is compared, so a missing, extra or swapped line fails. MainLines has to be
    // read before the next program runs.
    EXPECT_EQ(MainLines(), program.printed) << program.name;
  }
}

/// The Strings a script showed. Holding them would add a count, so only
/// their addresses: a String grown in place shows as one, while new ones
/// show as at least two, each made while the one before still lives.
std::vector<const String*> gShown;
// Takes the String by reference, so the address is that of the script's own object and not of a
// copy. The pointers are only compared later, never followed, since the Strings may be gone once
// the run is over.
void Show(String& text) { gShown.push_back(&text); }

// "s = Join(s, ...)" appends to s in place when the variable alone holds
// it, in globals and in a function's locals; a String held elsewhere too
// is left as it was and the variable gets a new one.
TEST(ScriptProgramTest, AStringBuiltByJoinGrowsInPlaceOnlyWhileTheVariableAloneHoldsIt) {
  ScriptHarness harness;
  // Has to come before the first run, because the scripts below call Show by this name and
  // wouldn't build without it.
  VM::Bind<&Show>(harness.GetEnvironment(), Detail::kGlobalNamespace, "Show");
  // Adds to a program's text and output whether its Strings are expected to grow in place.
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> printed;
    bool inPlace;
  };
  // The printed lines check the content, so that growing in place can't pass with wrong text. The
  // local case builds an x followed by 30 times yz, so its first seven characters are xyzyzyz and
  // its last four yzyz. In the third case the assignment to kept gives the String a second holder
  // before the next Join, which must then leave it alone; likewise, joining a c onto t must not
  // show up in kept.
  const Case cases[] = {
      {"a global", "String s = \"\"; for (Int32 i = 0; i < 40; i++) { s = Join(s, \"ab\"); Show(s); }\n"
       "Print(s == Merge(Split(s, \"a\"), \"a\")); Print(Left(s, 5));\n",
       {"1", "ababa"}, true},
      {"a local", "String Build(Int32 n) { String t = \"x\"; for (Int32 i = 0; i < n; i++) { t = Join(t, \"y\", \"z\"); "
       "Show(t); } return t; }\n"
       "String r = Build(30); Print(Left(r, 7)); Print(Right(r, 4)); Print(Search(r, \"zz\", 0)); Print(r == Join(r));\n",
       {"xyzyzyz", "yzyz", "0", "1"}, true},
      {"a String kept by another variable at every step",
       "String s = \"a\"; String kept = \"\"; for (Int32 i = 0; i < 10; i++) { s = Join(s, \"b\"); kept = s; Show(s); }\n"
       "Print(kept); String t = kept; t = Join(t, \"c\"); Print(kept); Print(t);\n",
       {"abbbbbbbbbb", "abbbbbbbbbb", "abbbbbbbbbbc"}, false},
  };
  for (const Case& test : cases) {
    // The list is global and outlives a run, so addresses left from the case before would be
    // counted as further Strings of this one.
    gShown.clear();
    RunOutput(harness, test.text);
    EXPECT_EQ(MainLines(), test.printed) << test.name;
    // The set folds repeats: 40 calls with one and the same String leave a single entry.
    const std::set<const String*> strings(gShown.begin(), gShown.end());
    if (test.inPlace) {
      // Show is called only after a Join, so the String the variable started with never appears
      // and exactly one address is expected.
      EXPECT_EQ(strings.size(), 1u) << test.name << ": the first Join makes the String every later one grows";
    } else {
      // Ten new Strings need not mean ten addresses, because memory freed two steps earlier may be
      // used again. Only neighbours are sure to differ, as the old String still lives while the
      // new one is made, so two is the most that can be demanded.
      EXPECT_GE(strings.size(), 2u) << test.name << ": every Join makes a new String";
    }
  }
}

/// What one thread's script kept: the Strings it showed and the last length.
thread_local std::set<const String*> tKept;
// Like the set, one copy exists per thread, so scripts running at the same time record without
// locks and don't mix their results.
thread_local unsigned int tKeptLength = 0;
// Does for the threaded test what Show does for the other one, dropping repeats at once and noting
// the length, so that the final size of the text can be checked too.
void Keep(String& text) {
  tKept.insert(&text);
  tKeptLength = text.GetText().GetSize();
}

TEST(ScriptProgramTest, EnvironmentsMadeOnSeveralThreadsAtOnceEachBuildTheirStringsInPlace) {
  // Every environment gets the core library; while one thread registers it,
  // the others run their "s = Join(s, ...)" loops, which ask which native is
  // the core library's Join.
  const ScriptHarness holder;  // holds the libraries the threads use
  // Forty joins of two characters make a text of 80, the length each round looks for.
  const char* text =
      "String s = \"\"; for (Int32 i = 0; i < 40; i++) { s = Join(s, \"ab\"); Keep(s); }\n";
  constexpr int kThreads = 4;
  // Four threads with six rounds each set up 24 environments, so registering the core library in
  // one thread has many chances to overlap with a running loop in another.
  constexpr int kRounds = 6;
  // Each thread writes only its own element, and the elements are read after the threads have
  // ended, so no lock is needed.
  int inPlace[kThreads] = {};
  std::thread threads[kThreads];
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs. The rest
    // is captured by reference, which holds up because the threads are joined before these locals
    // go away.
    threads[t] = std::thread([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // A new environment in every round makes the registration happen again each time instead
        // of once per thread.
        Reference<TBindings> environment = TBindings::Create();
        BindCore(*environment);
        // The script calls both Join and Keep, so both must be registered before it is built.
        VM::Bind<&Keep>(*environment, Detail::kGlobalNamespace, "Keep");
        // Thread-local data lasts from round to round, so without this the address from the round
        // before could count as a second String. The length isn't reset, but a leftover 80 can't
        // pass by itself: if Keep never ran, the set is empty and its size isn't 1.
        tKept.clear();
        // A failed run ends this thread's remaining rounds. Its count then stays below kRounds,
        // and the check at the end reports it.
        if (!BuildAndRunAlone(*environment, CStringView(text))) return;
        // One address means that every Join after the first extended the same String; the length
        // of 80 shows that the last call saw the complete text.
        if (tKept.size() == 1 && tKeptLength == 80) ++inPlace[t];
      }
    });
  }
  // Must come before the counts are read, and before the array is destroyed, since destroying a
  // std::thread that is still joinable terminates the program.
  for (std::thread& thread : threads) thread.join();
  // The workers assert nothing themselves; results are checked here on the main thread, where a
  // count such as 5 instead of 6 names the thread that fell short.
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(inPlace[t], kRounds) << "thread " << t;
}

}  // namespace
}  // namespace Vantor::VM::Testing
