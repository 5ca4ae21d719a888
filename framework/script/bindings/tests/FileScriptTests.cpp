/*
 * Runs scripts that call the File functions and checks both what they print and what is left on
 * disk. A script run from memory is given absolute paths into the fixture's temporary folder,
 * while one written to disk first is held to the folder it lies in, and the tests cover both.
 * Python's directory listing serves as the reference for File::List. The last test runs its script
 * in a forked child, because dropping root cannot be undone in the test process.
 */
#include "framework/script/bindings/tests/FileFixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The "File" functions over bytes, text, paths and folders, as scripts call
// them.

namespace Vantor::VM::Testing {
namespace {

struct Case {
  const char* what;
  const char* script;
  Lines printed;
};

// SplitExtension and SetExtension treat a dot in a folder name differently: "dir.old/file" is cut
// into "dir" and "old/file", yet "a/b.c/name" counts as having no extension and gets ".txt"
// appended. In the UTF-8 cases "a", c3a9 and e282ac take 1 + 2 + 3 = 6 bytes, and the lone 80
// after f09f8e93 is a continuation byte without a start, so it comes back as efbfbd, the form of
// U+FFFD.
const Case kPathCases[] = {
    {"SplitFilename keeps the last stroke with the folder",
     R"(Tuple@(String, String) p = File::SplitFilename("a/b/c.txt"); Print(p.a); Print(p.b);
        p = File::SplitFilename("c.txt"); Print(p.a == ""); Print(p.b);
        p = File::SplitFilename("a/b/"); Print(p.a); Print(p.b == "");)",
     {"a/b/", "c.txt", "1", "c.txt", "a/b/", "1"}},
    {"SplitExtension cuts at the last dot of the whole path, folder names included",
     R"(Tuple@(String, String) p = File::SplitExtension("a/b/c.tar.gz"); Print(p.a); Print(p.b);
        p = File::SplitExtension("name"); Print(p.a); Print(p.b == "");
        p = File::SplitExtension("dir.old/file"); Print(p.a); Print(p.b);)",
     {"a/b/c.tar", "gz", "name", "1", "dir", "old/file"}},
    {"CheckExtension folds case; an empty extension needs an empty String; no extensions give 0",
     R"(Array@String e = ["aif", "wav"]; Print(File::CheckExtension("Loop.WAV", e));
        Array@String w = ["wav"]; Print(File::CheckExtension("Loop", w));
        Array@String we = ["wav", ""]; Print(File::CheckExtension("Loop", we));
        Array@String none; Print(File::CheckExtension("Loop.wav", none)); Print(File::CheckExtension("Loop", none));
        Array@String wa = ["WA"]; Print(File::CheckExtension("x.wav", wa));)",
     {"1", "0", "1", "0", "0", "0"}},
    {"SetExtension replaces the file name's extension or appends one",
     R"(Print(File::SetExtension("a/b.c/name", "txt")); Print(File::SetExtension("a/name.wav", "aif"));)",
     {"a/b.c/name.txt", "a/name.aif"}},
    {"HexToBytes and BytesToHex as the byte functions promise",
     R"(Print(Data::HexToBytes("").GetSize()); Print(Data::HexToBytes("a").GetSize());
        Array@UInt8 b = Data::HexToBytes("AbC"); Print(b.GetSize()); Print(b[0]);
        Array@UInt8 c = Data::HexToBytes("0A0b"); Print(c[0]); Print(c[1]);
        Array@UInt8 d = Data::HexToBytes("0aff"); Print(Data::BytesToHex(d, 0ub)); Print(Data::BytesToHex(d, 1ub));
        Array@UInt8 none; Print(Data::BytesToHex(none, 1ub) == "");)",
     {"0", "0", "1", "171", "10", "11", "0aff", "0AFF", "1"}},
    {"EncodeUTF8 writes one to three bytes a character; DecodeUTF8 gives the text back",
     R"(String s = ToString(7); String t = Join("a", File::DecodeUTF8(Data::HexToBytes("c3a9e282ac")));
        Array@UInt8 b = File::EncodeUTF8(t); Print(b.GetSize()); Print(Data::BytesToHex(b, 0ub));
        Print(File::DecodeUTF8(b) == t);)",
     {"6", "61c3a9e282ac", "1"}},
    {"DecodeUTF8 reads four-byte forms and gives U+FFFD for a malformed byte",
     R"(Array@UInt8 b = File::EncodeUTF8(File::DecodeUTF8(Data::HexToBytes("f09f8e9380")));
        Print(Data::BytesToHex(b, 0ub));)",
     {"f09f8e93efbfbd"}},
    {"the constants: kKeyMap is the key of keymap",
     R"(Print(File::kKeyMap == 'keymap'); Print(File::kKeyMap == 'keymaps');)",
     {"1", "0"}},
    {"ResolveRelativePath applies .. against the base",
     R"(Print(File::ResolveRelativePath("a/b/", "../c.txt")); Print(File::ResolveRelativePath("a/", "c/d"));)",
     {"a/c.txt", "a/c/d"}},
};

TEST_F(FileScriptTest, PathAndTextEdgeCasesAsScripts) {
  for (const Case& test : kPathCases) EXPECT_EQ(Output(test.script), test.printed) << test.what;
}

// Adds quotes and escapes nothing, so the text must hold no quote or backslash, as the paths built
// from folder do not.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

TEST_F(FileScriptTest, ListMatchesPythonsSortedListingWithoutDotNames) {
  std::filesystem::create_directory(folder + "/b");
  std::filesystem::create_directory(folder + "/B2");
  std::filesystem::create_directory(folder + "/.git");
  // The names pin down the order: upper case before lower, and "a", "a.txt", "ab", since a prefix
  // comes first and '.' sorts before 'b'.
  for (const char* name : {"A", "a.txt", ".hidden", "ab", "a", "Zz"}) Write(folder + "/" + name, "x");
  const std::string script = "Tuple@(Array@String, Array@String) l = File::List(" + Quoted(folder) +
                             ");\n"
                             "foreach (n : l.a) Print(Join(\"d \", n)); foreach (n : l.b) Print(Join(\"f \", n));\n";
  const Lines printed = Output(script);
  std::string joined;
  for (const std::string& line : printed) joined += line + "\n";
  const std::string expected = Python(
      "import os, sys\n"
      "d = sys.argv[1]\n"
      "names = sorted(n for n in os.listdir(d) if not n.startswith('.'))\n"
      "for n in names:\n"
      "    if os.path.isdir(os.path.join(d, n)): print('d ' + n)\n"
      "for n in names:\n"
      "    if not os.path.isdir(os.path.join(d, n)): print('f ' + n)\n");
  EXPECT_EQ(joined, expected);
  // Two empty listings would also be equal, so a known folder must be present.
  EXPECT_NE(joined.find("d b\n"), std::string::npos);
  EXPECT_LT(joined.find("f A\n"), joined.find("f a\n")) << "upper case sorts first";
  EXPECT_LT(joined.find("f a\n"), joined.find("f a.txt\n")) << "a prefix first";
}

TEST_F(FileScriptTest, ListOfNothingOrAMissingFolderGivesEmptyArrays) {
  const std::string script = "Tuple@(Array@String, Array@String) l = File::List(\"\");\n"
                             "Print(l.a.GetSize()); Print(l.b.GetSize());\n"
                             "l = File::List(" +
                             Quoted(folder + "/missing") + "); Print(l.a.GetSize()); Print(l.b.GetSize());\n";
  EXPECT_EQ(Output(script), (Lines{"0", "0", "0", "0"}));
}

// A script on the disk used to find a file of the working folder, and to
// read any absolute path or link.
TEST_F(FileScriptTest, AScriptOnTheDiskOpensTheFileBesideItAndNothingOfTheWorkingFolder) {
  const std::string scripts = folder + "/scripts";
  const std::string work = folder + "/work";
  std::filesystem::create_directory(scripts);
  std::filesystem::create_directory(work);
  Write(scripts + "/data.bin", "beside");
  // The same name with different content tells which file was opened, and only.bin exists nowhere
  // but in the working folder.
  Write(work + "/data.bin", "working");
  Write(work + "/only.bin", "only here");
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(work);
  const Lines printed = OutputFromDisk(scripts + "/main.txt",
                                       "Print(File::DecodeUTF8(File::Open(\"data.bin\")));\n"
                                       "Print(File::Open(\"only.bin\").GetSize());\n"
                                       "Print(File::Open(\"missing.bin\").GetSize());\n");
  // Put back before the check, since the working folder belongs to the whole process and the
  // fixture is about to remove this one.
  std::filesystem::current_path(previous);
  EXPECT_EQ(printed, (Lines{"beside", "0", "0"}));
}

TEST_F(FileScriptTest, EveryFileFunctionOfAScriptOnTheDiskReachesOnlyItsFolder) {
  const std::string scripts = folder + "/scripts";
  std::filesystem::create_directories(scripts + "/sub");
  std::filesystem::create_directories(folder + "/out");
  Write(scripts + "/in.bin", "inside");
  // Holds 6 bytes, so a script that reached it would print 6 and not the 0 expected.
  Write(folder + "/out/secret.bin", "secret");
  // One link leads out as the last part of a path, the other as a folder in the middle, so the
  // path's text alone does not show that it leaves.
  std::filesystem::create_symlink(folder + "/out/secret.bin", scripts + "/link.bin");
  std::filesystem::create_directory_symlink(folder + "/out", scripts + "/away");
  struct Case {
    const char* name;
    std::string path;
    bool reached;
  };
  const Case cases[] = {
      {"beside", "in.bin", true},
      {"absolute, inside", scripts + "/in.bin", true},
      {"dot-dot that stays", "sub/../in.bin", true},
      {"dot-dot out", "../out/secret.bin", false},
      {"absolute, outside", folder + "/out/secret.bin", false},
      {"a link out", "link.bin", false},
      {"a folder linked out", "away/secret.bin", false},
  };
  int file = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptHarness::ClearLines();
    const std::string path = Quoted(c.path);
    // Five calls take the path: Open, GetFileSize, Exists, Copy and Save. Where it is reached it
    // names in.bin, and Save writes that file's own bytes back, so it still holds 6 bytes for the
    // next case. Each case has its own script, case0.txt to case6.txt, in the same folder.
    const Lines printed = OutputFromDisk(scripts + "/case" + std::to_string(file++) + ".txt",
                                         "Print(File::Open(" + path + ").GetSize()); Print(File::GetFileSize(" + path +
                                             ")); Print(System::Exists(" + path + ")); Print(File::Copy(" + path +
                                             ", \"copy.bin\")); Print(File::Save(" + path +
                                             ", File::Open(\"in.bin\")));\n");
    const std::string n = c.reached ? "6" : "0";
    const std::string yes = c.reached ? "1" : "0";
    EXPECT_EQ(printed, (Lines{n, n, yes, yes, yes}));
    // Removes the copy a reached case made, so the next case starts without it; after a refused
    // path there is nothing to remove and the call just returns false.
    std::filesystem::remove(scripts + "/copy.bin");
    const unsigned int refusals = c.reached ? 0 : 5;
    unsigned int said = 0;
    for (const std::string& line : ScriptHarness::MachineLines())
      said += line.find(": path outside the script's folder: " + c.path) != std::string::npos;
    EXPECT_EQ(said, refusals) << "each refusal names the path as given";
  }
  EXPECT_EQ(Read(folder + "/out/secret.bin"), "secret") << "nothing was written outside";
}

TEST_F(FileScriptTest, SizesCopiesAndFoldersAnswerForWhatIsOnDisk) {
  Write(folder + "/five", "12345");
  Write(folder + "/kept", "old bytes");
  const std::string f = folder + "/";
  const std::string script =
      "Print(File::GetFileSize(" + Quoted(f + "five") + ")); Print(File::GetFileSize(" + Quoted(f + "none") +
      "));\n"
      "Print(File::Copy(" + Quoted(f + "none") + ", " + Quoted(f + "kept") + "));\n"
      "Print(File::Copy(" + Quoted(f + "five") + ", " + Quoted(f + "copy") + "));\n"
      "Print(File::CreatePath(" + Quoted(f + "x/y/z/") + ")); Print(File::CreatePath(" + Quoted(f + "x/y/z/") +
      "));\n"
      "Print(File::Save(" + Quoted(f + "saved") + ", Data::HexToBytes(\"00ff41\")));\n";
  EXPECT_EQ(Output(script), (Lines{"5", "0", "0", "1", "1", "1", "1"}));
  EXPECT_EQ(Read(f + "kept"), "old bytes") << "a copy from a missing file leaves the destination";
  EXPECT_EQ(Read(f + "copy"), "12345");
  // The literal is split because \xffA would be read as one escape, and the length is given
  // because the text starts with a zero byte.
  EXPECT_EQ(Read(f + "saved"), std::string("\0\xff" "A", 3));
  EXPECT_TRUE(std::filesystem::is_directory(f + "x/y/z"));
}

TEST_F(FileScriptTest, FilesOf2GiBOrMoreAreBeyondWhatAnInt32Counts) {
  // Sparse files: nothing is written but their sizes.
  std::filesystem::resize_file((Write(folder + "/big", ""), folder + "/big"), 0x80000000ull);
  // Write comes first in the comma expression because resize_file needs a file that exists.
  // 0x7FFFFFFF is 2147483647, the largest Int32, so this file is still measured, while big, one
  // byte longer, gives 0.
  std::filesystem::resize_file((Write(folder + "/under", ""), folder + "/under"), 0x7FFFFFFFull);
  const std::string script = "Print(File::GetFileSize(" + Quoted(folder + "/big") + "));\n"
                             "Print(File::GetFileSize(" + Quoted(folder + "/under") + "));\n"
                             "Print(File::Open(" + Quoted(folder + "/big") + ").GetSize());\n";
  EXPECT_EQ(Output(script), (Lines{"0", "2147483647", "0"}));
}

// Save used to answer 1 whenever the file could be opened; it answers 1
// only when every byte is in place. The tests run as root, whom a
// read-only folder does not stop, so the save runs in a child that has
// given up root.
TEST_F(FileScriptTest, SaveIntoAReadOnlyFolderAnswersZeroAndKeepsTheOldFile) {
  const std::string locked = folder + "/locked";
  std::filesystem::create_directory(locked);
  Write(locked + "/old.bin", "old content");
  // mkdtemp makes the folder for its owner alone; the child, under another user, must be able to
  // pass through it.
  chmod(folder.c_str(), 0755);
  // The file itself may be written by anyone, so it is the folder's 0555 that has to make Save
  // answer 0.
  chmod((locked + "/old.bin").c_str(), 0666);
  chmod(locked.c_str(), 0555);
  // Given to the harness before the fork, so the child has the script in its copy of memory.
  harness.Source(L"main.txt", CStringView(("Print(File::Save(" + Quoted(locked + "/old.bin") +
                                           ", Data::HexToBytes(\"0102\")));")
                                              .c_str()));
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first: once the user is no longer root, setgid would be refused.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    ScriptHarness::ClearLines();
    harness.BuildAndRun(L"main.txt");
    const auto& lines = ScriptHarness::ScriptLines();
    // Only the last character is compared, as a line may carry a prefix. _exit ends the child at
    // once, so it does not go on to the fixture's destructor, which would remove the folder the
    // parent still reads.
    _exit(lines.size() == 1 && lines[0].size() >= 1 && lines[0].back() == '0' ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "Save answered other than 0 (3: could not give up root)";
  EXPECT_EQ(Read(locked + "/old.bin"), "old content");
}

}  // namespace
}  // namespace Vantor::VM::Testing
