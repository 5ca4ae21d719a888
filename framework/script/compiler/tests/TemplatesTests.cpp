/*
 * Tests script templates by building small programs and comparing their output, their error
 * message or the number of functions they produce. Output and Failure each start from a fresh
 * harness, because a type instantiated by one program would still be there for the next. The
 * threaded test leaves the harness's own compiler aside and gives each thread OwnCompiler objects,
 * each with its own environment, file system and pool, so that two compilations overlap while
 * sharing just what the process shares.
 */
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/compiler/TextFile.h"
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Vantor::VM::Testing {
namespace {

class TemplatesTest : public ::testing::Test {
 protected:
  /// Instances stay in the environment after a build: each program gets a new one.
  void Fresh() {
    // The old harness must be gone before the new one is built; a plain assignment would construct
    // the new one first and have both alive at once.
    harness.reset();
    harness = std::make_unique<ScriptHarness>();
  }

  std::vector<std::string> Output(const std::string& text) {
    Fresh();
    return RunOutput(*harness, text);
  }

  PublishedError Failure(const std::string& text) {
    Fresh();
    return BuildFailure(*harness, text);
  }

  // Null until Fresh runs, so a test that uses it directly has to call Fresh first.
  std::unique_ptr<ScriptHarness> harness;
};

struct Program {
  const char* text;
  std::vector<std::string> printed;
};

TEST_F(TemplatesTest, ProgramsWithTemplatesPrintWhatTheyCompute) {
  // Spacing inside an argument list does not matter: Pair@(Int32, Float32) and
  // Pair@(Int32,Float32) are one type, or q = p would not compile, and q.a prints 0 because
  // members start at zero. An auto parameter takes its type from the argument, while a T function
  // is named with its type, as in First@Int32.
  const Program cases[] = {
      {"template (T) T First@T(T a) { return a; } Print(First@Int32(5));", {"[main.txt] 5"}},
      {"template (T) T First@T(T a) { return a; } Print(First@Float32(2f)); Print(First@Int32(3));",
       {"[main.txt] 2.00", "[main.txt] 3"}},
      {"template () auto Same(auto a) { return a; } Print(Same(4)); Print(Same(\"s\")); Print(Same(6));",
       {"[main.txt] 4", "[main.txt] s", "[main.txt] 6"}},
      {"template (A, B) struct Pair { A a; B b; }; Pair@(Int32, Float32) p = {1, 2f}; Print(p.b);",
       {"[main.txt] 2.00"}},
      {"template (A, B) struct Pair { A a; B b; }; Pair@(Int32, Float32) p; Pair@(Int32,Float32) q = p; "
       "Print(q.a);",
       {"[main.txt] 0"}},
      {"template (T) object Box { T v; }; template (T) impl Box T Get() { return this.v; } "
       "Box@Int32 i; i.v = 3; Box@String s; s.v = \"x\"; Print(i.Get()); Print(s.Get());",
       {"[main.txt] 3", "[main.txt] x"}},
      {"template (T) object Box { T v; }; template (T) T Open@T(Box@T b) { return b.v; } "
       "Box@Int32 i; i.v = 7; Box@String s; s.v = \"y\"; Print(Open@Int32(i)); Print(Open@String(s));",
       {"[main.txt] 7", "[main.txt] y"}},
      {"template (A, B) struct Pair { A a; B b; }; template (T) T Second@T(Pair@(Int32, T) p) { return p.b; } "
       "Pair@(Int32, Float32) p = {1, 2f}; Print(Second@Float32(p));",
       {"[main.txt] 2.00"}},
  };
  for (const Program& test : cases) EXPECT_EQ(Output(test.text), test.printed) << test.text;
}

// In the first pair A@Int32 holds B@Int32, which holds A@Int32 again, so the chain returns to an
// instance that is still being built.
TEST_F(TemplatesTest, AnInstanceThatNeedsItselfIsRefused) {
  // Each used to ask for the next instance inside the last until the
  // machine stack ran out.
  EXPECT_EQ(Failure("template (T) struct A { B@T b; }; template (T) struct B { A@T a; }; A@Int32 x;").message,
            "zero or invalid size");
  // Here the chain does not simply repeat: B@Int32 asks for A@B@Int32, and the type names grow
  // with each step.
  EXPECT_EQ(Failure("template (T) struct A { B@T b; }; template (T) struct B { A@B@T a; }; A@Int32 x;").message,
            "zero or invalid size");
}

TEST_F(TemplatesTest, AnAutoParameterCompilesOncePerArgumentType) {
  Fresh();
  harness->Source(L"main.txt", "template () auto Same(auto a) { return a; } Same(1); Same(2); Same(1f);");
  Executable& executable = harness->Build(L"main.txt");
  ASSERT_TRUE(executable) << harness->Error(L"main.txt").message;
  // Same(1) and Same(2) share the Int32 version and Same(1f) adds a Float32 one: three calls, two
  // functions.
  EXPECT_EQ(executable.GetScriptFunctions({Detail::kGlobalNamespace, Key32("Same")}).GetSize(), 2u);
}

struct Failing {
  const char* text;
  const char* message;
};

// None of these texts uses its template, so the errors come from the declaration alone. The first
// fails because a function with template parameters must repeat them after its name, as in
// First@T.
TEST_F(TemplatesTest, MalformedTemplatesFailWithTheirMessage) {
  const Failing cases[] = {
      {"template (T) T First(T a) { return a; }", "explicit template args mismatch"},
      {"template T", "expected brackets"},
      {"template (5) struct S { };", "expected type"},
      {"template (T U) struct S { };", "syntax error"},
      {"template (T)", "syntax error"},
      {"template (T) struct { };", "expected name"},
      {"template (T) struct S { T a; }", "expected semicolon"},
      {"template (T) impl Nowhere Int32 f();", "expected template typename"},
      {"template (T) T f@T;", "expected brackets"},
      {"template (T) T f::g@T(T a);", "todo"},
      {"template (T) T f@T(T);", "syntax error"},
  };
  for (const Failing& test : cases) EXPECT_EQ(Failure(test.text).message, test.message) << test.text;
}

TEST_F(TemplatesTest, AnErrorInsideATemplateBodyShowsAtItsFirstUseAtTheKeptLine) {
  // An unused template with a faulty body still builds and prints nothing.
  EXPECT_EQ(Output("template (T) struct S { T a = 1; };"), std::vector<std::string>{}) << "not compiled unused";
  const PublishedError error = Failure("template (T) struct S {\n T a = 1;\n};\nS@Int32 s;");
  EXPECT_EQ(error.message, "structs members are zero initalised");
  // Lines count from zero: the faulty member is on the second line of the text, while the use that
  // triggers the error is on the fourth.
  EXPECT_EQ(error.line, 1u);
}

/// A compiler with an environment and a pool of its own, for one thread.
struct OwnCompiler {
  OwnCompiler()
      : environment(TBindings::Create()),
        fileSystem(File::FileSystem::Create(true)),
        pool(File::ResourcePool::Create("Templates", *fileSystem)),
        compiler(Compiler::Create(*pool)) {}

  void Source(WStringView path, const char* text) {
    Reference<Detail::TextFile> file = new (Heap{}) Detail::TextFile();
    // The length comes from strlen, so the terminating zero is not part of the source.
    file->GetValue() = ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text),
                                                            static_cast<unsigned int>(std::strlen(text)));
    pool->InsertToken(path, 1, Detail::SourceFileType(), *file);
  }

  // Members are initialised in this order, which the constructor relies on: the pool needs the
  // file system and the compiler needs the pool. They are released in reverse.
  Reference<TBindings> environment;
  Reference<File::FileSystem> fileSystem;
  Reference<File::ResourcePool> pool;
  Reference<Compiler> compiler;
};

TEST_F(TemplatesTest, TwoThreadsCompileTemplatesAtOnce) {
  // Each compiler's instantiators must work for that compiler, and the
  // tokenisers' shared allocator is used by both threads at once (it used to
  // corrupt its free lists: leaks, crashes and hangs).
  Fresh();  // holds the libraries the compilers use
  const char* text =
      "template (T) object Box { T v; }; template (T) impl Box T Get() { return this.v; } "
      "template () auto Same(auto a) { return a; } "
      "template (T) T Open@T(Box@T b) { return b.v; } "
      "Box@Int32 i; Box@Float32 f; Box@UInt8 u; Int32 a = Same(i.Get()); Float32 b = Same(f.Get()); "
      "UInt8 c = Same(u.Get()); Key32 k = Same('k'); Int32 d = Open@Int32(i);";
  // Each thread writes its own element and the main thread reads them after the joins, so no lock
  // is needed.
  bool linked[2] = {false, false};
  std::thread threads[2];
  for (int t = 0; t < 2; ++t) {
    // t is captured by value because the loop changes it while the thread runs; text and linked
    // outlive the threads, which are joined below.
    threads[t] = std::thread([&, t] {
      IDE::Client& client = *Vantor::Detail::NullInstance<IDE::Client>::instance;
      // A new environment each round means the templates are instantiated again each time, giving
      // the two threads many chances to overlap.
      for (int round = 0; round < 20; ++round) {
        OwnCompiler fresh;
        fresh.Source(L"main.txt", text);
        linked[t] = static_cast<bool>(fresh.compiler->Compile(L"main.txt", *fresh.environment, client));
        // Stops at the first failure, which a later successful round would otherwise overwrite.
        if (!linked[t]) return;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(linked[0]);
  EXPECT_TRUE(linked[1]);
}

}  // namespace
}  // namespace Vantor::VM::Testing
