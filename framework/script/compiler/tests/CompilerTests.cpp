/*
 * Drives the compiler through a harness holding in-memory source files, and checks what it
 * publishes: errors with path, stage and line, timing lines, the list of compiled files and the
 * final code. Most tests set sources, build, and then ask the harness for the error or the client
 * for the files added. Later tests publish errors directly to check how records are replaced and
 * logged. The last ones look inside the compiler at its error table, placeholder type, allocator
 * and tuple instances. Recorded line numbers count from 0, while the log counts from 1.
 */
#include "framework/core/file/FileLocator.h"
#include "framework/script/Stack.h"
#include "framework/script/compiler/Build.h"
#include "framework/script/compiler/CompilerImpl.h"
#include "framework/script/compiler/Scope.h"
#include "framework/script/compiler/TextFile.h"
#include "framework/script/testing/ScriptHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::VM::Testing {
namespace {

using Detail::CompilerImpl;
using Detail::ExecutableImpl;
using Detail::Type;

// The cast is unchecked, so the executable must be an ExecutableImpl. Failed builds can be listed
// too, and Fails relies on that.
std::string Listing(const Executable& executable) {
  const CString text = Detail::ListCode(static_cast<const ExecutableImpl&>(executable).GetMainCode().GetView());
  return std::string(text.GetData(), text.GetSize());
}

// Compares whole lines, which matters for the two timing labels, as they differ by a single space.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& seen : lines)
    if (seen == line) return true;
  return false;
}

class CompilerTest : public ::testing::Test {
 protected:
  /// Builds main.txt of text and returns its published error.
  PublishedError Fails(const char* text) {
    harness.Source(L"main.txt", CStringView(text));
    Executable& executable = harness.Build(L"main.txt");
    EXPECT_FALSE(executable) << text;
    // Even a failed build must leave code that can be run, and that code does nothing but stop.
    EXPECT_EQ(Listing(executable), "Quit 0 0\n") << "a failed build quits at once: " << text;
    return harness.Error(L"main.txt");
  }

  ScriptHarness harness;
};

TEST_F(CompilerTest, AnEmptyFileGivesOneQuitAndLogsBothTimings) {
  harness.Source(L"scripts/main.txt", "");
  Executable& executable = harness.Build(L"scripts/main.txt");
  EXPECT_TRUE(executable);
  EXPECT_EQ(Listing(executable), "Quit 0 0\n");
  EXPECT_TRUE(harness.Error(L"scripts/main.txt").Empty());
  // The label without a space times the one file and the label with a space the whole compilation.
  // Both use the file name without its folder, while the client below is given the full path.
  EXPECT_TRUE(HasLine(ScriptHarness::MachineLines(), "compilemain.txt 0.000"));
  EXPECT_TRUE(HasLine(ScriptHarness::MachineLines(), "compile main.txt 0.000"));
  EXPECT_EQ(harness.GetClient().added, std::vector<std::wstring>{L"scripts/main.txt"});
}

TEST_F(CompilerTest, TimingLabelsKeep128Bytes) {
  const std::wstring name = L"dir/" + std::wstring(200, L'n') + L".txt";
  harness.Source(WStringView(name.c_str()), "");
  harness.Build(WStringView(name.c_str()));
  // Both labels are cut at 128 bytes, prefix included: "compile " takes 8 and leaves 120 letters,
  // "compile" takes 7 and leaves 121. The extension is lost in the cut, while the time is still
  // appended in full.
  const std::string whole = "compile " + std::string(120, 'n') + " 0.000";
  const std::string file = "compile" + std::string(121, 'n') + " 0.000";
  EXPECT_TRUE(HasLine(ScriptHarness::MachineLines(), whole));
  EXPECT_TRUE(HasLine(ScriptHarness::MachineLines(), file));
}

struct FailingSource {
  const char* text;
  const char* stage;
  const char* message;
  unsigned int line;
};

TEST_F(CompilerTest, FailingSourcesPublishTheirFirstError) {
  const FailingSource cases[] = {
      {"\n\n{", "parse", "scope mismatch", 2},
      {"\n`", "parse", "error", 1},
      {"return;", "compile", "keyword invalid here", 0},
      {"\nbreak;", "compile", "keyword invalid here", 1},
      {"continue;", "compile", "keyword invalid here", 0},
      {"{ { continue; } }", "compile", "keyword invalid here", 0},
      {"\n\nstatic i32 x;", "compile", "keyword invalid here", 2},
      {"#include \"other.txt\" // why", "compile", "syntax error", 0},
      {"#lang script", "compile", "syntax error", 0},
      {"#include other", "compile", "syntax error", 0},
      {"#include \"\"", "compile", "syntax error", 0},
      {"#polyfill \"other.txt\"", "compile", "syntax error", 0},
      {"\n#include \"missing.txt\"", "compile", "path not found", 1},
      {"x;", "compile", "unknown symbol 'x'", 0},
      {"if x;", "compile", "expected brackets", 0},
      {"while x;", "compile", "expected brackets", 0},
      {"for x;", "compile", "expected brackets", 0},
      {"using Nowhere", "compile", "expected namespace", 0},
      {"using", "compile", "expected namespace", 0},
      {"typedef Nothing X", "compile", "expected type", 0},
      {"typedef Int32 ;", "compile", "syntax error", 0},
      {"break; `", "parse", "error", 0},
      {"1; return;", "compile", "keyword invalid here", 0},
  };
  for (const FailingSource& test : cases) {
    const PublishedError error = Fails(test.text);
    EXPECT_EQ(error.stage, test.stage) << test.text;
    EXPECT_EQ(error.message, test.message) << test.text;
    EXPECT_EQ(error.line, test.line) << test.text;
    EXPECT_EQ(error.path, L"main.txt") << test.text;
  }
}

TEST_F(CompilerTest, AMissingMainFileIsPathNotFound) {
  // It used to compile as an empty text with no error at all.
  Executable& executable = harness.Build(L"nowhere/main.txt");
  EXPECT_FALSE(executable);
  const PublishedError error = harness.Error(L"nowhere/main.txt");
  EXPECT_EQ(error.stage, "compile");
  EXPECT_EQ(error.message, "path not found");
  EXPECT_EQ(error.line, 0u);
}

TEST_F(CompilerTest, LinesPastTheSixteenBitsAreClamped) {
  const std::string text = std::string(70000, '\n') + "`";
  harness.Source(L"main.txt", CStringView(text.c_str()));
  harness.Build(L"main.txt");
  EXPECT_EQ(harness.Error(L"main.txt").line, 65535u);
}

TEST_F(CompilerTest, RepeatedAndCircularIncludesCompileOnce) {
  // The sources form a cycle, as a.txt includes main.txt again, and a.txt is reached three times.
  // The list of added files must name each once, in the order of first inclusion.
  harness.Source(L"lib/main.txt", "#include \"a.txt\"\n#include \"b.txt\"\n#include \"a.txt\"");
  harness.Source(L"lib/a.txt", "#include \"main.txt\"");
  harness.Source(L"lib/b.txt", "#include \"a.txt\"\n{ }");
  Executable& executable = harness.Build(L"lib/main.txt");
  EXPECT_TRUE(executable);
  EXPECT_EQ(harness.GetClient().added, (std::vector<std::wstring>{L"lib/main.txt", L"lib/a.txt", L"lib/b.txt"}));
  ASSERT_EQ(executable.GetSourcePaths().GetSize(), 3u);
  EXPECT_EQ(Listing(executable), "Quit 0 0\n");
  unsigned int files = 0;
  // Finding the prefix at position 0 is a starts-with test that matches both label forms, and its
  // result is added as 0 or 1. Three files and one whole compilation make 4.
  for (const std::string& line : ScriptHarness::MachineLines()) files += line.rfind("compile", 0) == 0;
  EXPECT_EQ(files, 4u) << "three files and the whole compilation";
}

TEST_F(CompilerTest, AnIncludedFilesErrorCarriesItsPathAndLine) {
  harness.Source(L"main.txt", "\n#include \"sub/inner.txt\"");
  harness.Source(L"sub/inner.txt", "\n\n{ return; }");
  EXPECT_FALSE(harness.Build(L"main.txt"));
  // The error is recorded under the included file, with a line counted in that file. The including
  // file gets no record, though the build of the whole fails.
  const PublishedError error = harness.Error(L"sub/inner.txt");
  EXPECT_EQ(error.path, L"sub/inner.txt");
  EXPECT_EQ(error.message, "keyword invalid here");
  EXPECT_EQ(error.line, 2u);
  EXPECT_TRUE(harness.Error(L"main.txt").Empty());
}

TEST_F(CompilerTest, ALocatorNameChoosesTheBaseFolder) {
  {
    // The inner block releases the file system lock before the build starts. Two search paths are
    // attached so that the name in brackets has to select the right one and not just the first.
    const File::FileSystem::Lock lock(harness.GetPool().GetFileSystem());
    File::CreateSearchPath(L"/nowhere/", Key32("other"))->Attach(lock, false);
    File::CreateSearchPath(L"/shared/", Key32("shared"))->Attach(lock, false);
  }
  harness.Source(L"app/main.txt", "#include \"[shared]lib/x.txt\"\n#include \"[unknown]y.txt\"");
  harness.Source(L"/shared/lib/x.txt", "");
  // The bad character makes the file fail to parse, which proves that its text was read from the
  // including folder.
  harness.Source(L"app/y.txt", "`");
  harness.Build(L"app/main.txt");
  EXPECT_EQ(harness.GetClient().added,
            (std::vector<std::wstring>{L"app/main.txt", L"/shared/lib/x.txt", L"app/y.txt"}));
  EXPECT_EQ(harness.Error(L"app/y.txt").stage, "parse") << "an unknown locator leaves the including folder";
}

TEST_F(CompilerTest, APolyfillOfARegisteredNamespaceCompilesNothing) {
  // No source is given for host.txt, so trying to include it would fail the build. Success
  // therefore shows that the registered namespace skips the file, while the unregistered Guest
  // still brings in guest.txt.
  harness.GetEnvironment().RegisterNamespace(CString("Host"));
  harness.Source(L"main.txt", "#polyfill Host \"host.txt\"\n#polyfill Guest \"guest.txt\"");
  harness.Source(L"guest.txt", "");
  EXPECT_TRUE(harness.Build(L"main.txt"));
  EXPECT_EQ(harness.GetClient().added, (std::vector<std::wstring>{L"main.txt", L"guest.txt"}));
}

TEST_F(CompilerTest, AFileIndexPastTheByteFailsTheCompile) {
  std::string main;
  for (int i = 0; i < 256; ++i) {
    const std::wstring name = L"f" + std::to_wstring(i) + L".txt";
    harness.Source(WStringView(name.c_str()), "");
    main += "#include \"f" + std::to_string(i) + ".txt\"\n";
  }
  harness.Source(L"main.txt", CStringView(main.c_str()));
  EXPECT_FALSE(harness.Build(L"main.txt"));
  const PublishedError error = harness.Error(L"main.txt");
  EXPECT_EQ(error.message, "internal error");
  EXPECT_EQ(error.line, 255u) << "the include of the 257th file";
}

TEST_F(CompilerTest, ASecondPublishReplacesTheFirst) {
  harness.Source(L"main.txt", "");
  harness.Build(L"main.txt");
  Detail::PublishError(harness.GetPool(), L"main.txt", 3, CString("bind"), CString("first"));
  const IDE::ErrorRecord* first = harness.GetClient().GetError(L"main.txt");
  ASSERT_NE(first, nullptr);
  // This reference keeps the first record alive past its replacement. A count of 1 afterwards then
  // means that the file has dropped its own reference.
  Reference<const IDE::ErrorRecord> held(first);
  CString stage("link");
  CString message("second");
  Detail::PublishError(harness.GetPool(), L"main.txt", 4, std::move(stage), std::move(message));
  EXPECT_TRUE(stage.Empty() && message.Empty()) << "both texts are moved into the record";
  EXPECT_EQ(held->GetRetainCount(), 1u) << "the first record is let go";
  const PublishedError error = harness.Error(L"main.txt");
  EXPECT_EQ(error.line, 4u);
  EXPECT_EQ(error.stage, "link");
  EXPECT_EQ(error.message, "second");
}

TEST_F(CompilerTest, APublishedErrorIsAlsoAFailureOfTheScriptLog) {
  harness.Source(L"main.txt", "");
  harness.Build(L"main.txt");
  // Clears the lines of the build, so that a match below comes from the publishing call.
  ScriptHarness::ClearLines();
  Detail::PublishError(harness.GetPool(), L"main.txt", 3, CString("bind"), CString("void OnInitalise() not found"));
  EXPECT_TRUE(HasLine(ScriptHarness::MachineLines(), "main.txt:4: bind: void OnInitalise() not found"))
      << "the record's line 3 is the fourth line: the log counts from 1";
}

// A handler that is not there has no place in the file: its line named the
// line alone, "main.txt:1: bind: ...", which an editor's "file:line:column"
// reader passed over.
TEST_F(CompilerTest, ABindErrorIsPlacedAtTheStartOfItsFile) {
  harness.Source(L"main.txt", "Int32 x = 1;");
  harness.Build(L"main.txt");
  ScriptHarness::ClearLines();
  Detail::PublishBindError(harness.GetPool(), L"main.txt", CString("void OnInitalise() not found"));
  EXPECT_TRUE(HasLine(ScriptHarness::MachineLines(), "main.txt:1:1: bind: void OnInitalise() not found"));
  const PublishedError error = harness.Error(L"main.txt");
  EXPECT_EQ(error.line, 0u);
  EXPECT_EQ(error.stage, "bind");
}

// A run-time error reached neither the log's failures nor the IDE: only the
// context kept it.
TEST_F(CompilerTest, ARunTimeErrorIsPublishedAtItsFileAndLineAsACompileErrorIs) {
  harness.Source(L"inc.txt", "Int32 Grow(Int32 n) {\n  Array@Int32 a;\n  a.SetSize(n);\n  return 1;\n}\n");
  harness.Source(L"main.txt", "#include \"inc.txt\"\nInt32 first = Grow(2);\n");
  ScriptHarness::ClearLines();
  // The first run must succeed, to give a valid context in which Grow can be called again with a
  // bad size.
  Reference<Context> context = harness.BuildAndRun(L"main.txt");
  ASSERT_TRUE(context->IsValid());
  EXPECT_TRUE(harness.Error(L"inc.txt").Empty()) << "a valid run publishes nothing";
  const auto grow = context->GetExecutable().GetScriptFunctions({Detail::kGlobalNamespace, Key32("Grow")});
  ASSERT_EQ(grow.GetSize(), 1u);
  // The argument is pushed by hand, as a script caller would do, before the function is called. A
  // negative size makes SetSize refuse, and the call returns false.
  Detail::Push(context->GetStack(), -1);
  EXPECT_FALSE(context->DoCall(grow[0]));
  Detail::Pop<int>(context->GetStack());
  // The call above was made directly on the context, outside a build, so its error has to be
  // published explicitly.
  Detail::PublishRunError(harness.GetPool(), *context);
  const PublishedError error = harness.Error(L"inc.txt");
  EXPECT_EQ(error.stage + ": " + error.message, "runtime: size out of range");
  EXPECT_EQ(error.line, 2u) << "the line of the refused call";
  // The column counts from 1 and points at the method: two spaces, then "a" at 3, the dot at 4 and
  // SetSize at 5.
  EXPECT_TRUE(HasLine(ScriptHarness::MachineLines(), "inc.txt:3:5: runtime: size out of range"))
      << "the third line, at the method's name";

  // An initialisation that aborts is published by the build itself.
  harness.Source(L"main.txt", "#include \"inc.txt\"\nInt32 first = Grow(-5);\n");
  // The new main.txt text replaces the old one. Grow(-5) now runs while the globals are
  // initialised, so the returned context is not valid and the record is there without a call to
  // PublishRunError.
  EXPECT_FALSE(harness.BuildAndRun(L"main.txt")->IsValid());
  EXPECT_EQ(harness.Error(L"inc.txt").stage, "runtime");
}

TEST_F(CompilerTest, PublishingForAFileNeverCompiledChangesNothing) {
  CString stage("bind");
  CString message("kept");
  // A move is only a permission to take the texts. With no file to attach a record to, nothing is
  // taken, and the checks below still find both texts in place.
  Detail::PublishError(harness.GetPool(), L"never.txt", 1, std::move(stage), std::move(message));
  EXPECT_EQ(std::string(stage.GetData()), "bind");
  EXPECT_EQ(std::string(message.GetData()), "kept");
}

// The file is called like a function with a key that selects the operation. Without a record, or
// with a key it does not know, it answers with the shared null object and not a null pointer. The
// counts show ownership: 2 while the file holds the record, and 1 again after the null object is
// stored in its place.
TEST_F(CompilerTest, ATextFileKeepsTheLatestRecordOnly) {
  Reference<Detail::TextFile> file = new (Heap{}) Detail::TextFile();
  Reference<Object> record = new (Heap{}) Object();
  EXPECT_EQ(&(*file)(Detail::TextFile::kGetError, Vantor::Detail::gNullObject), &Vantor::Detail::gNullObject);
  (*file)(Detail::TextFile::kSetError, *record);
  EXPECT_EQ(&(*file)(Detail::TextFile::kGetError, Vantor::Detail::gNullObject), record.Get());
  EXPECT_EQ(&(*file)(Key32("Other"), *record), &Vantor::Detail::gNullObject);
  EXPECT_EQ(record->GetRetainCount(), 2u);
  (*file)(Detail::TextFile::kSetError, Vantor::Detail::gNullObject);
  EXPECT_EQ(record->GetRetainCount(), 1u);
}

TEST_F(CompilerTest, BuildAndRunGivesTheNullContextOnFailure) {
  harness.Source(L"main.txt", "{");
  Reference<Context> context = harness.BuildAndRun(L"main.txt");
  // The comparison is by address: a failed build gives the one shared null context, so the caller
  // still has an object to query.
  EXPECT_EQ(context.Get(), &AquireLibrary().GetNullContext());
  EXPECT_EQ(harness.Error(L"main.txt").stage, "parse");
}

TEST_F(CompilerTest, BuildAndRunKeepsTheClientInTheContext) {
  harness.Source(L"main.txt", "");
  Reference<Context> context = harness.BuildAndRun(L"main.txt");
  ASSERT_NE(context.Get(), &AquireLibrary().GetNullContext());
  Object* client = nullptr;
  // The client is looked up in the context by its address key, and it must be the harness's own
  // client, not a copy.
  context->OnQueryObject(Detail::ClientAddress(), client);
  EXPECT_EQ(client, &harness.GetClient());
  EXPECT_TRUE(context->IsValid()) << "the main code ran to its Quit";
}

TEST_F(CompilerTest, CompilingAgainStartsAfresh) {
  harness.Source(L"bad.txt", "`");
  harness.Source(L"good.txt", "");
  // The reference keeps the first executable alive when the second build replaces the compiler's
  // current one. Without it, the check on bad below could read a released object.
  Reference<Executable> bad(harness.Build(L"bad.txt"));
  Executable& good = harness.Build(L"good.txt");
  EXPECT_TRUE(good);
  EXPECT_FALSE(*bad) << "the earlier executable survives where it was retained";
  ASSERT_EQ(good.GetSourcePaths().GetSize(), 1u);
  EXPECT_EQ(good.GetSourcePaths()[0], WString(L"good.txt"));
}

std::string Text(CStringView text) { return std::string(text.GetData(), text.GetSize()); }

TEST(CompilerErrors, TheTableHoldsFortyTexts) {
  EXPECT_EQ(static_cast<unsigned int>(Detail::CompilerError::kCount), 40u);
  EXPECT_EQ(Text(CompilerImpl::kErrorPathNotFound), "path not found");
  // Two error constants may share one wording, so this compares their texts and not their
  // positions in the table.
  EXPECT_EQ(Text(CompilerImpl::kErrorCanNotPassTemporaryByRef), Text(CompilerImpl::kErrorCanNotAccessTemporaryMember));
  EXPECT_EQ(Text(CompilerImpl::kErrorNonNewableType), "matching constructor not found");
  EXPECT_EQ(Text(CompilerImpl::kErrorInternalError), "internal error");
  // Fixed positions are checked so that an entry inserted or moved within the table is noticed.
  // The text at index 1 holds the placeholder [P1], which is filled in when the error is
  // published, as in "unknown symbol 'x'".
  EXPECT_EQ(Text(Detail::kCompilerErrors[32]), "zero or invalid size");
  EXPECT_EQ(Text(Detail::kCompilerErrors[1]), "unknown symbol '[P1]'");
}

}  // namespace
}  // namespace Vantor::VM::Testing

namespace Vantor::VM::Testing {
namespace {

using Detail::Type;

TEST_F(CompilerTest, TheAutoPlaceholderMayBeMadeAssignedAndNull) {
  Reference<Compiler> compiler = Compiler::Create(harness.GetPool());
  const Type& placeholder = static_cast<CompilerImpl&>(*compiler).GetPlaceholderType();
  // The value 7 sets the three lowest flag bits and no others, so adding a flag to the placeholder
  // fails here.
  EXPECT_EQ(placeholder.flags, 7);
  EXPECT_EQ(placeholder.name, Key32("auto"));
  EXPECT_EQ(placeholder.nameSpace, Key32());
  EXPECT_FALSE(placeholder.IsObjectType());
}

TEST_F(CompilerTest, EachCompilationHasABlockAllocatorOfItsOwn) {
  Reference<Compiler> compiler = Compiler::Create(harness.GetPool());
  CompilerImpl& impl = static_cast<CompilerImpl&>(*compiler);
  harness.Source(L"main.txt", "");
  // The compiler is passed in so that both builds use the same one and its state can be read
  // between them.
  harness.Build(L"main.txt", *compiler);
  // Holding the first allocator keeps its memory from being reused, so the different address after
  // the second build really means a new allocator. It also leaves this reference as the last one,
  // which the count of 1 confirms.
  Reference<Vantor::Detail::Allocator, false> first(impl.GetState().allocator.Get());
  EXPECT_STREQ(first->GetClass().GetName(), "Detail::BlockAlloc");
  harness.Build(L"main.txt", *compiler);
  EXPECT_NE(impl.GetState().allocator.Get(), first.Get());
  EXPECT_EQ(first->GetRetainCount(), 1u) << "the earlier state let its allocator go";
}

const unsigned char kPairBytes[8] = {};

// Ignores the type arguments and registers a memberless 8-byte type under a fixed id, which lets
// the test recognise a type made here.
void InstantiatePair(TBindings& environment, Key32 nameSpace, CStringView name, TBindings::TypeList) {
  environment->RegisterValueType(0x7A11, nameSpace, name, {kPairBytes, 8}, {});
}

TEST_F(CompilerTest, InstantiateTupleAsksTheTupleTemplate) {
  const Type* int32 = harness.GetEnvironment()->GetInt32();
  const Type* arguments[] = {int32, int32};
  const Type* core = InstantiateTuple(harness.GetEnvironment(), {arguments, 2});
  ASSERT_NE(core, nullptr) << "the core library's Tuple";
  EXPECT_EQ(std::string(core->GetName().GetData(), core->GetName().GetSize()), "Tuple@(Int32,Int32)");
  EXPECT_EQ(core->members.GetSize(), 2u);
  // Asking again with the same arguments must return the same type object, not a second
  // registration.
  EXPECT_EQ(InstantiateTuple(harness.GetEnvironment(), {arguments, 2}), core);
  harness.GetEnvironment().RegisterTemplateType(kGlobal, "Tuple", 8, &InstantiatePair);
  const Type* float32 = harness.GetEnvironment()->GetFloat32();
  // Different arguments are needed from here on. The Int32 pair has been instantiated already and
  // would be found again without the new template being asked.
  const Type* floats[] = {float32, float32};
  const Type* pair = InstantiateTuple(harness.GetEnvironment(), {floats, 2});
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->id, 0x7A11u) << "made by the template registered in its place";
  EXPECT_EQ(pair->size, 8);
  EXPECT_EQ(InstantiateTuple(harness.GetEnvironment(), {floats, 2}), pair);
}

}  // namespace
}  // namespace Vantor::VM::Testing
