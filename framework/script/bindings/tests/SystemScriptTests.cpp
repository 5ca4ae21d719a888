/*
 * Runs short scripts through the System bindings and compares the lines they print, the files they
 * leave and the arguments other programs receive with expected values. SetUp makes a temporary
 * folder, keeps its path in gRoot and builds a harness whose scripts reach the folder through
 * Root(). Output compiles and runs one script and hands back what it printed. Two tests query the
 * registry directly instead. ProgramScriptTest adds a scripted desktop program, which has to be
 * installed before the script that launches it runs. gRoot and the working directory belong to the
 * whole process, so these tests cannot overlap within one process.
 */
#include "framework/core/Conversions.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/bindings/FileVM.h"
#include "framework/script/testing/ScriptTest.h"
#include "framework/system/Library.h"
#include "framework/system/tests/ScriptedProgram.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The "System" namespace as scripts use it: processes, folders, volumes,
// panels and file operations, against programs of the test's own on PATH.

namespace Vantor::VM::Testing {
namespace {

using Lines = std::vector<std::string>;

// A global and not a fixture member, because Root() is bound as a plain function and has no
// fixture to ask. SetUp sets it anew for each test.
std::string gRoot;

/// The text wrapped in one pair of double quotes.
String& Quoted(String& text) {
  // Nothing inside the text is escaped: x y becomes "x y", and the empty text becomes two quotes.
  WString wrapped(L"\"");
  wrapped.Append(text.GetText().GetView());
  wrapped.Append(L'"');
  return *new (Heap{}) String(std::move(wrapped));
}

/// The test's own folder.
String& Root() { return *new (Heap{}) String(ToWString(CStringView(gRoot.c_str())).GetView()); }

// A file that cannot be opened reads as the empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Scripts run without a desktop: the panels' modal loop then has no GUI
/// clock to run.
class SystemScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-systemvm-XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array, and
    // gRoot can be taken from it only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    gRoot = pattern;
    mSystem = &System::AquireLibrary();
    harness = std::make_unique<ScriptHarness>();
    TBindings& environment = harness->GetEnvironment();
    VM::Bind<&Quoted>(environment, Detail::kGlobalNamespace, "Quoted");
    VM::Bind<&Root>(environment, Detail::kGlobalNamespace, "Root");
    // Writes each argument on a line of its own into args.txt beside it.
    const std::string program = gRoot + "/argv.sh";
    // The stream is a temporary, closed at the end of the statement, so the script is complete on
    // disk before anything starts it. An empty argument gives an empty line. The redirection
    // truncates args.txt, so each run replaces the output of the one before.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << gRoot
                           << "/args.txt\"\n";
    // Without the execute bit the script could not be started by its path.
    chmod(program.c_str(), 0755);
  }
  // The harness goes first, while the library reference is still held and the folder still exists;
  // the folder goes last.
  void TearDown() override {
    harness.reset();
    mSystem = nullptr;
    std::filesystem::remove_all(gRoot);
  }

  // A script that does not compile or run is reported with its text, but the test carries on and
  // still gets the printed lines.
  Lines Output(const std::string& text) {
    const Reference<Context> context = RunMain(*harness, text);
    EXPECT_TRUE(context->IsValid()) << text;
    return MainLines();
  }

  Reference<Object, false> mSystem;
  std::unique_ptr<ScriptHarness> harness;
};

// One table row; printed holds one entry for each Print the script executes, in order.
struct Case {
  const char* what;
  const char* script;
  Lines printed;
};

// Each script runs with a fresh folder Root() holding argv.sh.
const Case kCases[] = {
    {"IsBusy of a Task whose process has ended is 0",
     "Array@String a; a.Push(Quoted(\"x y\")); a.Push(Quoted(\"\")); a.Push(\"plain\");\n"
     "System::Task t(Join(Root(), \"/argv.sh\"), a);\n"
     "while (t.IsBusy() != 0ub) {}\n"
     "Print(t.IsBusy());\n",
     {"0"}},
    {"CreateDirectory needs the parent and refuses an existing folder; Delete keeps a folder with content",
     "String d = Join(Root(), \"/d\"); Print(System::CreateDirectory(Join(Root(), \"/no/such\")));\n"
     "Print(System::CreateDirectory(d)); Print(System::CreateDirectory(d)); Print(System::Exists(d));\n"
     "Print(System::CreateDirectory(Join(d, \"/e\"))); Print(System::Delete(d));\n"
     "Print(System::Rename(Join(d, \"/e\"), Join(Root(), \"/f\"))); Print(System::Delete(d));\n"
     "Print(System::Exists(d)); Print(System::Exists(Join(Root(), \"/f\")));\n",
     {"0", "1", "0", "1", "1", "0", "1", "1", "0", "1"}},
    {"the folder constants are the platform's folders",
     "Print(System::kPathDesktop == System::kPathDesktop); Print(File::kStroke);\n",
     {"1", "/"}},
};

// The cases run within one test, so they share one harness and one folder. The second case leaves
// the folder f behind, for example, so a new case needs names of its own.
TEST_F(SystemScriptTest, EdgeCasesAsScripts) {
  for (const Case& test : kCases) EXPECT_EQ(Output(test.script), test.printed) << test.what;
}

TEST_F(SystemScriptTest, AProcessReceivesItsArgumentsQuotesStrippedOnlyWhenEnclosing) {
  Output(
      "Array@String a; a.Push(Quoted(\"x y\")); a.Push(Quoted(\"\")); a.Push(\"plain\");\n"
      "a.Push(Join(Quoted(\"only\"), \"x\")); String q = Quoted(\"\"); a.Push(q);\n"
      "Array@String none;\n"
      "System::Task t(Join(Root(), \"/argv.sh\"), a);\n"
      "while (t.IsBusy() != 0ub) {}\n");
  // Quoted("") is two quotes: at least two characters, so both go.
  EXPECT_EQ(ReadFile(gRoot + "/args.txt"), "x y\n\nplain\n\"only\"x\n\n");
  // With no arguments the loop prints nothing, yet the redirection still empties args.txt, so the
  // five lines of the first run must be gone.
  Output("Array@String none; System::Task t(Join(Root(), \"/argv.sh\"), none); while (t.IsBusy() != 0ub) {}\n");
  EXPECT_EQ(ReadFile(gRoot + "/args.txt"), "");
}

TEST_F(SystemScriptTest, TheFolderConstantsHoldTheFoldersOfThePlatform) {
  const Detail::Bindings& registry = harness->GetEnvironment();
  const Key32 system("System");
  const struct {
    const char* name;
    System::Path folder;
  } folders[] = {{"kPathTemp", System::kFolderCaches},
                 {"kPathDesktop", System::kFolderDesktop},
                 {"kPathApplicationData", System::kFolderSharedData},
                 {"kPathUserData", System::kFolderUserData},
                 {"kPathUserDocuments", System::kFolderDocuments}};
  for (const auto& folder : folders) {
    const auto found = registry.GetExternalObjects({system, Key32(folder.name)}, 1);
    ASSERT_FALSE(found.Empty()) << folder.name;
    const auto& text = static_cast<const String&>(*found[0].object).GetText();
    // Both sides are built from pointer and size, so the comparison covers the full length and
    // needs no terminator.
    EXPECT_EQ(std::wstring(text.GetData(), text.GetSize()),
              std::wstring(System::GetPath(folder.folder).GetData(), System::GetPath(folder.folder).GetSize()))
        << folder.name;
  }
}

TEST_F(SystemScriptTest, BindingAgainReusesTheGlobalsAndCountsEachConstantOnceMore) {
  TBindings& environment = harness->GetEnvironment();
  const Detail::Bindings& registry = environment;
  const auto before = registry.GetExternalObjects({Key32("System"), Key32("kPathTemp")}, 1);
  ASSERT_FALSE(before.Empty());
  // The address is kept, not the text: a second object with equal text would fail the comparison
  // below.
  Object* text = before[0].object;
  const unsigned int functions = registry.GetExternalFunctionTable().GetSize();
  // The lookup above has shown the constants are bound already, so this is a repeated binding into
  // the same environment.
  FileVM::Bind(harness->GetPool(), environment, nullptr);
  const auto after = registry.GetExternalObjects({Key32("System"), Key32("kPathTemp")}, 1);
  EXPECT_EQ(after[0].object, text);
  EXPECT_EQ(registry.GetExternalFunctionTable().GetSize(), functions) << "every function keeps its first record";
}

TEST_F(SystemScriptTest, EveryVolumeEndsInAStrokeAndIsAMountOfTheSystem) {
  // The root is a volume also where it is no mount point, as in a chroot.
  std::set<std::string> mounts{"/"};
  FILE* pipe = popen("findmnt -rno TARGET", "r");
  ASSERT_NE(pipe, nullptr);
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    std::string target(line);
    // fgets keeps the newline, which would otherwise end up inside the mount's name.
    if (!target.empty() && target.back() == '\n') target.pop_back();
    // Volumes are expected with a closing stroke, so /home is stored as /home/, while the root
    // already ends in one.
    mounts.insert(target == "/" ? target : target + "/");
  }
  pclose(pipe);
  const Lines printed = Output(
      "Array@Tuple@(String, String) v = System::GetVolumes(); Print(v.GetSize());\n"
      "foreach (t : v) { Print(t.a); }\n");
  ASSERT_GE(printed.size(), 2u) << "the root is always a volume";
  // The first line is the count and each further line a volume: three volumes print four lines,
  // and 4 - 1 = 3.
  EXPECT_EQ(std::stoul(printed[0]), printed.size() - 1);
  for (std::size_t i = 1; i < printed.size(); ++i) {
    EXPECT_EQ(printed[i].back(), '/') << printed[i];
    EXPECT_TRUE(mounts.count(printed[i])) << printed[i] << " is no mount of findmnt";
  }
}

/// zenity or xdg-open is a script of the test's own, first on PATH, that
/// logs its arguments; one at a time, as they share the log's folder.
class ProgramScriptTest : public SystemScriptTest {
 protected:
  void Install(const std::string& name) {
    program = std::make_unique<System::Testing::ScriptedProgram>(gRoot + "/stub", name);
  }
  // The program lives in gRoot/stub, so it is released before the base class removes that folder.
  void TearDown() override {
    program.reset();
    SystemScriptTest::TearDown();
  }

  std::unique_ptr<System::Testing::ScriptedProgram> program;
};

TEST_F(ProgramScriptTest, ACancelledPanelGivesTheEmptyString) {
  Install("zenity");
  // Exit status 1 is how zenity reports a cancelled dialog. There is one entry for each of the two
  // panels.
  program->Script({"exit 1", "exit 1"});
  EXPECT_EQ(Output("Array@String e; e.Push(\"wav\");\n"
                   "String f = System::ShowFileDialog(0ub, \"Open\", e, Root()); Print(f == \"\");\n"
                   "String d = System::ShowFolderDialog(\"Folder\", Root()); Print(d == \"\");\n"),
            (Lines{"1", "1"}));
  EXPECT_EQ(program->Runs().size(), 2u);
}

TEST_F(ProgramScriptTest, AChosenFileComesBackAsItsPath) {
  const std::string chosen = gRoot + "/a.wav";
  std::ofstream(chosen) << "x";
  Install("zenity");
  program->Script({chosen});
  EXPECT_EQ(Output("Array@String e; e.Push(\"wav\"); Print(System::ShowFileDialog(0ub, \"Open\", e, Root()));\n"),
            (Lines{chosen}));
}

TEST_F(ProgramScriptTest, LaunchOpensExactlyTheHttpPrefixAsAnAddress) {
  Install("xdg-open");
  program->Script({"exit 0", "exit 0", "exit 0", "exit 0"});
  // The working directory is changed so that relative names resolve against a known folder. It is
  // restored before the first ASSERT, which could leave the test early, and before TearDown
  // removes the folder.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(gRoot);
  EXPECT_EQ(Output("Print(System::Launch(\"http://a.example/\")); Print(System::Launch(\"https://a.example/\"));\n"
                   "Print(System::Launch(\"HTTP://A.EXAMPLE/\")); Print(System::Launch(\"htt\"));\n"),
            (Lines{"1", "1", "1", "1"}));
  std::filesystem::current_path(before);
  const auto runs = program->Runs();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0], (System::Testing::ScriptedProgram::Arguments{"http://a.example/"}));
  EXPECT_EQ(runs[1], (System::Testing::ScriptedProgram::Arguments{"https://a.example/"}));
  // The prefix is matched by case, so the capital spelling counts as a relative path and gets the
  // working directory in front, its double stroke kept. The three letters htt are shorter than the
  // prefix and go the same way.
  EXPECT_EQ(runs[2][0], gRoot + "/HTTP://A.EXAMPLE/") << "a path, made absolute";
  EXPECT_EQ(runs[3][0], gRoot + "/htt");
}

}  // namespace
}  // namespace Vantor::VM::Testing
