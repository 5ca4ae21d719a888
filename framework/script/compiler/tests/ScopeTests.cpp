/*
 * Examines the compiler's scopes from the inside, while a build is under way. The word "probe" in
 * a script calls back into the test with the scope and source of that spot, where the test reads
 * usings, types and variables or stacks further scopes on top. Checks therefore run inside the
 * callback, or copy what they need into a local that outlives the build. Tests that need a
 * function body make a root scope by hand and parse a second text into it.
 */
#include "framework/script/compiler/tests/WordCompiler.h"
#include "framework/script/testing/ScriptHarness.h"
#include "framework/system/CriticalSection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::VM::Testing {
namespace {

using Detail::Variable;
using Scope = CompilerImpl::Scope;

class ScopeTest : public ::testing::Test {
 protected:
  ScopeTest() : compiler(new (Heap{}) WordCompiler(harness.GetPool())) {}

  /// Builds text, calling probe at each "probe".
  void Build(const char* text, std::function<void(Scope&, CompilerImpl::Source&)> probe) {
    // The callback has to be in place before the build starts, because the probes fire during it.
    compiler->onProbe = std::move(probe);
    harness.Source(L"main.txt", CStringView(text));
    EXPECT_TRUE(harness.Build(L"main.txt", *compiler)) << text << ": " << harness.Error(L"main.txt").message;
  }

  // Keeps the order of the usings, so the comparisons check their order as well as their content.
  std::vector<unsigned int> Usings(const Scope& scope) const {
    std::vector<unsigned int> keys;
    for (const Key32 key : scope.GetUsings()) keys.push_back(key.GetValue());
    return keys;
  }

  // Must stay declared before compiler: members are initialised in this order, and the constructor
  // takes the pool from harness to make the compiler.
  ScriptHarness harness;
  Reference<WordCompiler> compiler;
};

// The key of the global namespace, which stands first in each list of usings expected below.
constexpr unsigned int kGlobalKey = Key32::kEmpty;

TEST_F(ScopeTest, RegisterUsingMovesAKnownKeyToTheEnd) {
  Build("probe;", [&](Scope& scope, CompilerImpl::Source&) {
    EXPECT_EQ(Usings(scope), std::vector<unsigned int>{kGlobalKey});
    scope.RegisterUsing(Key32("A"));
    scope.RegisterUsing(Key32("B"));
    scope.RegisterUsing(Key32("A"));
    EXPECT_EQ(Usings(scope), (std::vector<unsigned int>{kGlobalKey, Key32("B").GetValue(), Key32("A").GetValue()}));
    // inner inherits global, B, A and then adds its own key B, which leaves global, A, B.
    Detail::NamespaceScope inner(scope, Key32("B"));
    EXPECT_EQ(Usings(inner), (std::vector<unsigned int>{kGlobalKey, Key32("A").GetValue(), Key32("B").GetValue()}))
        << "a scope's own key moves an inherited copy to the end";
  });
}

TEST_F(ScopeTest, AUsingInABlockStaysInTheBlock) {
  harness.GetEnvironment().RegisterNamespace(CString("Outer"));
  harness.GetEnvironment().RegisterNamespace(CString("Outer::Inner"));
  std::vector<std::vector<unsigned int>> seen;
  // The first probe runs inside the block and the second after it has closed, so seen holds the
  // usings with and without the block's own.
  Build("{ using Outer using Inner probe; } probe;",
        [&](Scope& scope, CompilerImpl::Source&) { seen.push_back(Usings(scope)); });
  // Stops the test here if a probe was missed, since the lines below index both entries.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector<unsigned int>{kGlobalKey, Key32("Outer").GetValue(),
                                                Key32("Outer::Inner").GetValue()}))
      << "Inner is found relative to Outer";
  EXPECT_EQ(seen[1], std::vector<unsigned int>{kGlobalKey});
}

TEST_F(ScopeTest, ALocalTypeNameIsSeenInLaterNestedBlocksOnly) {
  std::vector<const Type*> seen;
  // The probes sit in a nested block, in the block that declares the name and at the global level
  // after it, which gives the order int32, int32, nullptr.
  Build("{ typedef Int32 Number { probe; } probe; } probe;", [&](Scope& scope, CompilerImpl::Source&) {
    seen.push_back(scope.FindType("Number"));
  });
  const Type* int32 = harness.GetEnvironment()->GetInt32();
  EXPECT_EQ(seen, (std::vector<const Type*>{int32, int32, nullptr}));
}

TEST_F(ScopeTest, TypesAreFoundThroughTheUsingsAndQualifiedNames) {
  TBindings& environment = harness.GetEnvironment();
  const Key32 outer = environment.RegisterNamespace(CString("Outer"));
  const Key32 inner = environment.RegisterNamespace(CString("Outer::Inner"));
  const unsigned char zero[4] = {};
  const Type* deep = environment->RegisterValueType(0x7001, inner, "Deep", {zero, 4}, {});
  const Type* shallow = environment->RegisterValueType(0x7002, outer, "Shallow", {zero, 4}, {});
  Build("probe;", [&](Scope& scope, CompilerImpl::Source&) {
    // Without a using the bare name is not found, but the qualified names already are. Registering
    // outer below changes only the shorter spellings.
    EXPECT_EQ(scope.FindType("Shallow"), nullptr);
    EXPECT_EQ(scope.FindType("Outer::Shallow"), shallow);
    EXPECT_EQ(scope.FindType("Outer::Inner::Deep"), deep);
    scope.RegisterUsing(outer);
    EXPECT_EQ(scope.FindType("Shallow"), shallow);
    EXPECT_EQ(scope.FindType("Inner::Deep"), deep) << "a namespace part is tried inside each using";
  });
}

TEST_F(ScopeTest, GetRootIsTheInnermostScopeThatIsNotNested) {
  Build("{ { probe; } }", [&](Scope& scope, CompilerImpl::Source&) {
    // The probe sits two blocks deep, so GetRoot has to climb past both to reach the global scope.
    Scope& global = scope.GetRoot();
    EXPECT_FALSE(global.IsNested());
    EXPECT_EQ(global.GetNext(), nullptr) << "at global level the root is the global scope";
    Detail::LayoutTemplateImpl<false> frame;
    Detail::Code code;
    // The two false arguments mean no global storage and not nested. The second makes body a root
    // of its own, as a function's scope is, although it is stacked on the probe's scope.
    Scope body(*compiler, false, false, &scope, frame, code, Key32("anon"));
    Detail::SubScope block(body);
    Detail::SubScope inner(block);
    EXPECT_EQ(&inner.GetRoot(), &body);
    EXPECT_EQ(inner.GetOwner(), &body);
    EXPECT_EQ(compiler->GetState().scopes.GetFirst(), &inner) << "the newest scope is first";
  });
}

TEST_F(ScopeTest, LocalsShadowGlobalsAndOtherFunctionsStayHidden) {
  Build("var i32 shared; var u8 global; probe;", [&](Scope& scope, CompilerImpl::Source& source) {
    Detail::Bindings& registry = scope.GetRegistry();
    Detail::LayoutTemplateImpl<false> firstFrame, secondFrame;
    Detail::Code firstCode, secondCode;
    // The scopes stack up as global, first, second, block. A lookup from block may see second and
    // the globals but must skip first, which stands for a function whose compilation is
    // interrupted by another.
    Scope first(*compiler, false, false, &scope, firstFrame, firstCode, Key32("anonffffffff"));
    first.RegisterVariable(source, "shared", registry.GetUInt8());
    first.RegisterVariable(source, "mine", registry.GetUInt8());
    Scope second(*compiler, false, false, &first, secondFrame, secondCode, Key32("anonfeffffff"));
    Detail::SubScope block(second);
    ASSERT_NE(block.FindVariable(Key32("shared")), nullptr);
    // "shared" exists twice, as a global i32 and as a u8 in first, so the storage kind tells which
    // of them was found.
    EXPECT_EQ(block.FindVariable(Key32("shared"))->GetStorage(), Variable::kGlobal)
        << "the suspended function's local is not seen";
    EXPECT_EQ(block.FindVariable(Key32("mine")), nullptr);
    EXPECT_EQ(first.FindVariable(Key32("shared"))->GetStorage(), Variable::kLocal);
    // The i32 "shared" takes bytes 0 to 3 of the global storage, which puts "global" at 4.
    EXPECT_EQ(block.FindVariable(Key32("global"))->GetOffset(), 4);
  });
}

TEST_F(ScopeTest, ExitKeywordsAreAskedInnermostFirst) {
  std::vector<std::string> asked;
  // A nested scope that borrows its parent's layout, code and key, so that it differs from a plain
  // block only in how it answers exit keywords.
  class Recorder final : public Scope {
   public:
    Recorder(Scope& parent, std::vector<std::string>& asked, const char* name, bool handles)
        : Scope(parent.GetCompiler(), parent.HasGlobalStorage(), true, &parent, parent.GetLayout(), parent.GetCode(),
                parent.GetKey()),
          mAsked(asked),
          mName(name),
          mHandles(handles) {}
    // Returning true ends the search for a handler, and the handler itself moves cursor past the
    // semicolon so that parsing goes on behind the statement. Returning false leaves cursor alone
    // and passes the question outwards.
    bool OnHandleExit(Key32 keyword, CompilerImpl::Source& source, Detail::Token*& cursor) override {
      mAsked.push_back(mName + (keyword == Key32("break") ? " break" : " other"));
      if (mHandles && Detail::IsSymbol(cursor, Detail::kSemicolonKey)) Detail::Consume(source.position, cursor);
      return mHandles;
    }

   private:
    std::vector<std::string>& mAsked;
    std::string mName;
    bool mHandles;
  };
  // The recorders stand in for case bodies: the outer one handles the keyword.
  compiler->onProbe = [&](Scope& scope, CompilerImpl::Source& source) {
    Recorder outer(scope, asked, "outer", true);
    Recorder inner(outer, asked, "inner", false);
    // Both breaks are asked of inner, which declines, and then of outer, which accepts, making
    // four entries. root owns the tokens that cursor walks through and has to outlive the parse.
    Reference<Detail::Token, false> root =
        AquireLibrary().GetScriptTokeniser().Parse(CStringView("break; if (u8) { break; }"), false).Get();
    Detail::Token* cursor = Detail::FirstChild(*root);
    compiler->ParseScope(source, cursor, inner);
  };
  harness.Source(L"main.txt", "probe;");
  EXPECT_TRUE(harness.Build(L"main.txt", *compiler)) << harness.Error(L"main.txt").message;
  EXPECT_EQ(asked, (std::vector<std::string>{"inner break", "outer break", "inner break", "outer break"}))
      << "the if block's sub-scope passes the keyword on";
}

/// Compiles text in a function-like root scope made inside scope.
void CompileInBody(WordCompiler& compiler, Scope& scope, CompilerImpl::Source& source, const char* text,
                   Detail::LayoutTemplateImpl<false>& frame) {
  // The generated code is dropped on return, whereas frame belongs to the caller, who can still
  // measure the locals afterwards.
  Detail::Code code;
  Scope body(compiler, false, false, &scope, frame, code, Key32("anon"));
  Reference<Detail::Token, false> root = AquireLibrary().GetScriptTokeniser().Parse(CStringView(text), false).Get();
  Detail::Token* cursor = Detail::FirstChild(*root);
  compiler.ParseScope(source, cursor, body);
}

TEST_F(ScopeTest, AStaticInAFunctionIsAGlobal) {
  Detail::LayoutTemplateImpl<false> frame;
  Build("var u8 before; probe;", [&](Scope& scope, CompilerImpl::Source& source) {
    // Of the globals, "before" takes byte 0 and "kept" bytes 8 to 15, hence a size of 16. The
    // frame holds just the 4 bytes of "local".
    CompileInBody(*compiler, scope, source, "var i32 local; { static str kept; }", frame);
    EXPECT_EQ(scope.GetLayout().layout.image.GetSize(), 16u) << "stored among the globals, at 8";
    EXPECT_EQ(frame.layout.image.GetSize(), 4u);
  });
}

TEST_F(ScopeTest, ADirectiveInAFunctionIsASyntaxError) {
  Build("probe;", [&](Scope& scope, CompilerImpl::Source& source) {
    Detail::LayoutTemplateImpl<false> frame;
    // The error is caught inside the probe, so the surrounding build still succeeds, as Build
    // expects.
    try {
      CompileInBody(*compiler, scope, source, "{\n#include \"x.txt\"\n}", frame);
      ADD_FAILURE();
    } catch (const CompilerImpl::SyntaxError& error) {
      EXPECT_EQ(std::string(error.message.GetData(), error.message.GetSize()), "syntax error");
      // Lines count from 0 here, and the directive follows the first line break.
      EXPECT_EQ(error.position.line, 1);
    }
  });
}

TEST_F(ScopeTest, ACustomErrorReplacesEveryParameterAndKeepsItsText) {
  Build("probe;", [&](Scope&, CompilerImpl::Source& source) {
    const CompilerImpl::SyntaxError error =
        compiler->MakeCustomError(source, "unknown symbol '[P1]' ([P1])", CStringView("Foo"));
    EXPECT_EQ(std::string(error.message.GetData(), error.message.GetSize()), "unknown symbol 'Foo' (Foo)");
    const char* text = error.message.GetData();
    // Makes many more messages so that the store behind them has to grow; the first text must
    // neither move nor be overwritten, hence the checks of both address and content.
    for (int i = 0; i < 40; ++i) compiler->MakeCustomError(source, "expected [P1]", CStringView("more"));
    EXPECT_EQ(error.message.GetData(), text) << "kept texts stay where they are";
    EXPECT_EQ(std::string(error.message.GetData(), error.message.GetSize()), "unknown symbol 'Foo' (Foo)");
  });
}

/// A recursive lock that counts how deep it is held.
class CountingLock final : public System::CriticalSection {
 public:
  // Counts without blocking, so entering again while already inside cannot hang and simply raises
  // depth.
  void Enter() override { ++depth; }
  void Leave() override { --depth; }
  int depth = 0;
};

TEST_F(ScopeTest, ThePoolsLockIsHeldThroughNestedIncludes) {
  Reference<CountingLock> lock = new (Heap{}) CountingLock();
  Reference<File::FileSystem> fileSystem = new (Heap{}) File::FileSystem(Reference<System::CriticalSection>(*lock));
  Reference<MemoryLocator> memory = new (Heap{}) MemoryLocator();
  {
    // The inner block ends attach before anything is compiled, which keeps it out of the depths
    // recorded later.
    const File::FileSystem::Lock attach(*fileSystem);
    memory->Attach(attach, false);
  }
  // One probe runs in the including file ahead of the include and one in the included file, so
  // depths[0] and depths[1] compare the two levels.
  memory->Set(L"main.txt", "probe;\n#include \"inner.txt\"");
  memory->Set(L"inner.txt", "probe;");
  Reference<File::ResourcePool> pool = File::ResourcePool::Create("Locked", *fileSystem);
  // The fixture's compiler works on the harness's pool, so this test needs its own, tied to the
  // file system that uses the counting lock.
  Reference<WordCompiler> locked = new (Heap{}) WordCompiler(*pool);
  std::vector<int> depths;
  locked->onProbe = [&](Scope&, CompilerImpl::Source&) { depths.push_back(lock->depth); };
  EXPECT_TRUE(locked->Compile(L"main.txt", harness.GetEnvironment(), harness.GetClient()));
  ASSERT_EQ(depths.size(), 2u);
  EXPECT_GE(depths[0], 1);
  EXPECT_GT(depths[1], depths[0]) << "the include takes the lock again inside the including file's hold";
  // Back at 0, each Enter has been matched by a Leave, for the include as well as for the outer
  // file.
  EXPECT_EQ(lock->depth, 0);
  fileSystem->Clear();
}

}  // namespace
}  // namespace Vantor::VM::Testing
