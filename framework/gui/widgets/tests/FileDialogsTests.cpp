/*
 * Checks the file and folder dialogs at two levels: with a scripted panel that records each
 * chooser call, and with a scripted zenity program when no panel is given. A suggested path is
 * split into a start folder and a name, the chooser answers, and a save may then repair the
 * extension, ask about replacing a file and choose again. The remembering variants also keep the
 * chosen folder as UTF-16 bytes under a key in places. The tests work in a temporary folder with a
 * desktop of its own, and files there decide which start folder and which question come up.
 */
#include "framework/gui/widgets/FileDialogs.h"

#include "framework/core/Decoder.h"
#include "framework/core/UTF8.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/render/tests/CommandOutput.h"
#include "framework/system/Library.h"
#include "framework/system/tests/ScriptedProgram.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Vantor::GLX {
namespace {

std::wstring Text(WStringView text) { return std::wstring(text.GetData(), text.GetSize()); }
// The inverse of Text: the length is passed along, so neither direction relies on a terminator.
WString Make(const std::wstring& text) {
  return WString(WStringView(text.data(), static_cast<unsigned int>(text.size())));
}

// Encodes as UTF-8 instead of cutting characters down, since the paths go to the file system and
// may lie outside ASCII.
std::string Narrow(const std::wstring& text) {
  CString bytes;
  EncodeUTF8(WStringView(text.data(), static_cast<unsigned int>(text.size())), bytes);
  return std::string(bytes.GetData(), bytes.GetSize());
}

/// One call of a chooser, as the dialogs made it.
struct Call {
  std::string kind;  ///< "save", "open", "folder" or "replace"
  std::wstring folder, name, types;
  bool operator==(const Call&) const = default;
};

// GoogleTest prints a failed comparison through this operator, which it finds because it stands in
// the namespace of Call.
std::ostream& operator<<(std::ostream& out, const Call& call) {
  return out << call.kind << "(" << Narrow(call.folder) << ", " << Narrow(call.name) << ", " << Narrow(call.types)
             << ")";
}

/// Answers each chooser from a script and writes the calls down; a replace
/// question takes a "yes" or a "no" from the same script.
class ScriptedPanel final : public FilePanel {
 public:
  WString ChooseSave(WStringView, WStringView type, WStringView folder, WStringView name) override {
    calls.push_back({"save", Text(folder), Text(name), Text(type)});
    return Next();
  }
  WString ChooseOpen(WStringView, ArrayViewOfType<const WString> types, WStringView folder, WStringView name) override {
    std::wstring listed;
    // Each type is followed by a space, so an open with two types is recorded as "wav aif " while
    // a save records its single type bare, as "wav".
    for (const WString& type : types) listed += Text(type) + L" ";
    calls.push_back({"open", Text(folder), Text(name), listed});
    return Next();
  }
  WString ChooseFolder(WStringView, WStringView folder) override {
    calls.push_back({"folder", Text(folder), L"", L""});
    return Next();
  }
  bool MayReplace(WStringView, WStringView path) override {
    // The path asked about is kept in the folder field; name and types stay empty.
    calls.push_back({"replace", Text(path), L"", L""});
    // Anything but "yes" counts as a no, and so does a script that has run out.
    return Next() == WStringView(L"yes", 3);
  }

  std::deque<std::wstring> answers;
  std::vector<Call> calls;

 private:
  WString Next() {
    // An empty string is what a cancelled chooser returns, so a test cancels by giving no more
    // answers.
    if (answers.empty()) return WString();
    const std::wstring answer = answers.front();
    answers.pop_front();
    return Make(answer);
  }
};

/// A folder of the test's own with a desktop and a folder "D" in it; the
/// GUI library's desktop draws through the recording renderer.
class FileDialogTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    // This must be a writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/kerf-filedialogs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    std::filesystem::create_directories(root + "/Desktop");
    std::filesystem::create_directories(root + "/D");
    // Set before the library starts and before GetPath is asked, so that the desktop folder is the
    // one made above.
    setenv("KERF_FOLDER_DESKTOP", (root + "/Desktop").c_str(), 1);
    HeldLibraryTest::SetUp();
    desktop = Text(System::GetPath(System::kFolderDesktop));
    ASSERT_EQ(Narrow(desktop), root + "/Desktop/") << "the test's desktop, not the user's";
    // The trailing "/" matters: the tests append file names to it and compare it with the folder
    // the chooser is given.
    folder = FromUTF8(root) + L"/D/";
  }
  void TearDown() override {
    // The library goes down while the folder still exists; the variable and the files are removed
    // after it.
    HeldLibraryTest::TearDown();
    unsetenv("KERF_FOLDER_DESKTOP");
    std::filesystem::remove_all(root);
  }

  static std::wstring FromUTF8(const std::string& text) {
    WString wide;
    DecodeUTF8(CStringView(text.data(), static_cast<unsigned int>(text.size())), wide);
    return Text(wide);
  }
  // The temporary stream is closed at the end of the statement, so the file is on the disk when
  // the method returns.
  void Touch(const std::wstring& path) const { std::ofstream(Narrow(path)) << "old"; }
  // The recorded events add up over the whole test, so callers take the count before a dialog and
  // compare it afterwards.
  long BeginAccesses() const {
    return std::count(renderer.events.begin(), renderer.events.end(), std::string("BeginAccess"));
  }

  std::string root;
  std::wstring desktop;
  std::wstring folder;  ///< "D", ending in "/"
  ScriptedPanel panel;
  Data::Dynamic places;
  // The order counts: the first entry is the extension given to a repaired or suggested name, the
  // second is merely accepted.
  const WString wavAif[2] = {L"wav", L"aif"};
};

constexpr Key32 kImport("Sample import");

TEST_F(FileDialogTest, ASaveRepairsOnlyAnUnlistedExtensionAndAsksBeforeTheRepairReplacesAFile) {
  struct Case {
    const char* name;
    bool existingWav;                  ///< D/x.wav is on the disk
    std::vector<std::wstring> script;  ///< the chooser's answers, in order
    std::wstring expected;             ///< within D
    std::vector<std::string> kinds;    ///< the calls after the first save
  };
  const Case cases[] = {
      {"aif kept", false, {L"x.aif"}, L"x.aif", {}},
      {"aif kept beside a wav", true, {L"x.aif"}, L"x.aif", {}},
      {"mp3 repaired", false, {L"x.mp3"}, L"x.wav", {}},
      {"mp3 repaired over a wav, yes", true, {L"x.mp3", L"yes"}, L"x.wav", {"replace"}},
      // Before, the repaired name replaced the existing x.wav unasked.
      {"mp3 repaired over a wav, no", true, {L"x.mp3", L"no", L"y.wav"}, L"y.wav", {"replace", "save"}},
      // Before, the case-sensitive comparison turned x.WAV into x.wav, another file.
      {"upper case kept", false, {L"x.WAV"}, L"x.WAV", {}},
      {"upper case kept beside a wav", true, {L"x.WAV"}, L"x.WAV", {}},
      {"no extension", false, {L"x"}, L"x.wav", {}},
      {"cancelled", false, {}, L"", {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A row may have left x.wav behind. Removing it first makes existingWav alone decide whether a
    // replace question is due.
    std::filesystem::remove(Narrow(folder + L"x.wav"));
    if (test.existingWav) Touch(folder + L"x.wav");
    panel.calls.clear();
    // "yes" and "no" answer the replace question and go in as they are; the other answers are file
    // names and get the path of D in front.
    for (const std::wstring& answer : test.script)
      panel.answers.push_back(answer == L"yes" || answer == L"no" ? answer : folder + answer);
    const WString chosen = ShowFileDialog(true, L"Export", {wavAif, 2}, Make(folder + L"loop"), panel);
    EXPECT_EQ(Text(chosen), test.expected.empty() ? L"" : folder + test.expected);
    ASSERT_FALSE(panel.calls.empty());
    // The suggested "loop" has no extension, so the first chooser already opens with "loop.wav".
    EXPECT_EQ(panel.calls[0], (Call{"save", folder, L"loop.wav", L"wav"}));
    std::vector<std::string> kinds;
    // Starts at 1, since the first save is checked in full above.
    for (std::size_t i = 1; i < panel.calls.size(); ++i) kinds.push_back(panel.calls[i].kind);
    EXPECT_EQ(kinds, test.kinds);
    // Two further calls mean that the replacement was refused: x.mp3 becomes x.wav, the question
    // gets "no", and a second save opens, which answers y.wav.
    if (kinds.size() == 2) {
      EXPECT_EQ(panel.calls[1].folder, folder + L"x.wav") << "the repaired name is the one asked about";
      EXPECT_EQ(panel.calls[2], (Call{"save", folder, L"x.wav", L"wav"})) << "a no chooses again";
    }
    // An answer left over would mean that a chooser or question the script counted on never came
    // up.
    EXPECT_TRUE(panel.answers.empty());
  }
}

TEST_F(FileDialogTest, TheSuggestedPathPicksTheStartFolderAndName) {
  std::filesystem::create_directories(root + "/D/sub");
  struct Case {
    const char* name;
    bool save;
    std::vector<std::wstring> extensions;
    std::wstring path;
    Call expected;
  };
  const std::wstring d = folder;
  // The first path exists as a folder, so all of it becomes the start folder and the name is
  // empty. In the second, neither "gone" nor "gone/deeper" exists, so the search climbs to D and
  // keeps "loop". The bare "song.mp3" has no folder, and its unlisted extension gives way to
  // "wav".
  const Case cases[] = {
      {"an existing folder opens without a name", true, {L"wav"}, d + L"sub", {"save", d + L"sub", L"", L"wav"}},
      {"a missing folder gives way to the nearest",
       true,
       {L"wav"},
       d + L"gone/deeper/loop",
       {"save", d, L"loop.wav", L"wav"}},
      {"a bare name opens on the desktop", false, {L"wav"}, L"song.mp3", {"open", desktop, L"song.wav", L"wav "}},
      {"an open gets every type", false, {L"wav", L"aif"}, d + L"loop", {"open", d, L"loop.wav", L"wav aif "}},
      {"without types the name stays", true, {}, d + L"loop.mp3", {"save", d, L"loop.mp3", L""}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<WString> extensions;
    for (const std::wstring& extension : test.extensions) extensions.push_back(Make(extension));
    panel.calls.clear();
    const long accesses = BeginAccesses();
    // The panel has no answers, so each chooser is cancelled at once and exactly one call is
    // recorded.
    ShowFileDialog(test.save, L"Choose", {extensions.data(), static_cast<unsigned int>(extensions.size())},
                   Make(test.path), panel);
    ASSERT_EQ(panel.calls.size(), 1u);
    EXPECT_EQ(panel.calls[0], test.expected);
    // Even a cancelled dialog has to give the renderer its access back, and no more than once.
    EXPECT_EQ(BeginAccesses(), accesses + 1) << "the renderer's access begins again once";
  }
}

TEST_F(FileDialogTest, ASaveWithoutTypesReturnsTheChoiceUnchanged) {
  // With an empty type list no extension counts as wrong, so "mp3" stays and no question follows.
  panel.answers = {folder + L"x.mp3"};
  EXPECT_EQ(Text(ShowFileDialog(true, L"Export", {}, Make(folder + L"loop"), panel)), folder + L"x.mp3");
}

/// The bytes stored under key, or none.
std::vector<unsigned char> StoredBytes(Data::Dynamic& places, Key32 key) {
  using Places = Data::Detail::Setter<Array<unsigned char>>;
  const auto* stored = Places::Find(places, Places::AddressOf(key));
  // A missing entry and an empty one both give an empty vector; the tests do not tell them apart.
  if (!stored) return {};
  // The two pointers select the vector's range constructor, so the caller gets a copy of the
  // bytes.
  return {stored->GetValue().GetData(), stored->GetValue().GetData() + stored->GetValue().GetSize()};
}

/// The bytes decoded by another program's UTF-16 decoder, as UTF-8.
std::string DecodedByPython(const std::string& folder, const std::vector<unsigned char>& bytes) {
  const std::string file = folder + "/stored";
  // The temporary stream is closed at the end of this statement, before the command opens the
  // file.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The file's path is passed as an argument in single quotes. The codec has its byte order fixed,
  // so bytes stored high byte first would decode to other characters and fail the comparison.
  const std::string command =
      "python3 -c \"import sys; sys.stdout.buffer.write(open(sys.argv[1], 'rb').read().decode('utf-16-le')"
      ".encode('utf-8'))\" '" +
      file + "'";
  return Vantor::GLX::Testing::CommandOutput(command);
}

TEST_F(FileDialogTest, TheRememberingFileDialogStoresTheChosenFolderAsLittleEndianUnits) {
  // This path need not exist: the chooser's answer is returned and its folder stored without a
  // file being there.
  panel.answers = {L"/a/b/c.wav"};
  EXPECT_EQ(Text(ShowFileDialog(places, kImport, false, L"Load", {wavAif, 2}, L"c", panel)), L"/a/b/c.wav");
  EXPECT_EQ(panel.calls.back(), (Call{"open", desktop, L"c.wav", L"wav aif "})) << "first use: the desktop";
  // "/a/b/" is five units and so ten bytes, low byte first. The file name is cut off, the last "/"
  // is kept and no terminator is stored.
  EXPECT_EQ(StoredBytes(places, kImport), (std::vector<unsigned char>{0x2f, 0, 0x61, 0, 0x2f, 0, 0x62, 0, 0x2f, 0}));
  EXPECT_EQ(DecodedByPython(root, StoredBytes(places, kImport)), "/a/b/");
}

TEST_F(FileDialogTest, TheRememberedFolderIsWhereTheNextDialogOpensUnlessTheNameHasOne) {
  // The folder has to exist this time, because a start folder that is missing gives way to the
  // nearest one that is there.
  std::filesystem::create_directories(root + "/a/b");
  const std::wstring b = FromUTF8(root) + L"/a/b/";
  panel.answers = {b + L"c.wav"};
  ShowFileDialog(places, kImport, true, L"Save", {wavAif, 2}, L"c", panel);
  EXPECT_EQ(panel.calls.back(), (Call{"save", desktop, L"c.wav", L"wav"}));
  // Kept for the comparison after the next call, which finds the script empty and is therefore
  // cancelled.
  const std::vector<unsigned char> stored = StoredBytes(places, kImport);

  ShowFileDialog(places, kImport, true, L"Save", {wavAif, 2}, L"next", panel);
  EXPECT_EQ(panel.calls.back(), (Call{"save", b, L"next.wav", L"wav"})) << "the remembered folder";
  EXPECT_EQ(StoredBytes(places, kImport), stored) << "a cancel stores nothing";

  // The suggestion brings a folder of its own, D, which goes before the remembered one for this
  // call.
  ShowFileDialog(places, kImport, true, L"Save", {wavAif, 2}, Make(folder + L"own"), panel);
  EXPECT_EQ(panel.calls.back(), (Call{"save", folder, L"own.wav", L"wav"})) << "the name's folder wins";

  // Nothing is stored under this second key, so its first dialog opens on the desktop although the
  // other key has a folder.
  ShowFileDialog(places, Key32("Preset export"), true, L"Save", {wavAif, 2}, L"other", panel);
  EXPECT_EQ(panel.calls.back(), (Call{"save", desktop, L"other.wav", L"wav"})) << "each key its own place";
}

TEST_F(FileDialogTest, TheRememberedFolderWinsOverTheGivenPath) {
  std::filesystem::create_directories(root + "/a/b");
  const std::wstring b = FromUTF8(root) + L"/a/b/";
  // A folder chooser's answer is itself the place to remember, so nothing is cut off as it is with
  // a file.
  panel.answers = {b};
  const long accesses = BeginAccesses();
  EXPECT_EQ(Text(ShowFolderDialog(places, kImport, L"Folder", Make(folder + L"gone/x"), panel)), b);
  EXPECT_EQ(BeginAccesses(), accesses + 1) << "the renderer's access begins again once";
  EXPECT_EQ(panel.calls.back(), (Call{"folder", folder, L"", L""})) << "first use: the nearest folder of the path";
  // D exists and is given in full, yet the remembered folder is used. This is the reverse of the
  // file dialog, where a folder in the suggested name wins.
  ShowFolderDialog(places, kImport, L"Folder", Make(folder), panel);
  EXPECT_EQ(panel.calls.back(), (Call{"folder", b, L"", L""}));
  EXPECT_EQ(DecodedByPython(root, StoredBytes(places, kImport)), Narrow(b)) << "the whole folder, kept by the cancel";
}

TEST_F(FileDialogTest, AFolderBeyondTheBasicPlaneRoundTrips) {
  // Before, only each character's low 16 bits were stored: U+1F600 came
  // back as U+F600 and named another folder.
  const std::wstring smiley = FromUTF8(root) + L"/\U0001F600/";
  std::filesystem::create_directories(Narrow(smiley));
  panel.answers = {smiley};
  ShowFolderDialog(places, kImport, L"Folder", L"", panel);
  // The character counts once in the wide string but takes two UTF-16 units, so there are size + 1
  // units of two bytes each.
  EXPECT_EQ(StoredBytes(places, kImport).size(), 2 * (smiley.size() + 1)) << "a surrogate pair";
  EXPECT_EQ(DecodedByPython(root, StoredBytes(places, kImport)), Narrow(smiley));
  // The script is empty, so this call only shows where the dialog opens: reading has to join the
  // two units into one character again.
  ShowFolderDialog(places, kImport, L"Folder", L"", panel);
  EXPECT_EQ(panel.calls.back(), (Call{"folder", smiley, L"", L""}));
}

TEST_F(FileDialogTest, AnOddLastStoredByteIsIgnored) {
  Array<unsigned char> bytes;
  // Packs the folder in the form the dialogs read, so that the extra byte is the only thing
  // unusual about the entry.
  ASSERT_TRUE(Data::Detail::Packer<WString>::Pack(Make(folder), bytes));
  // This leaves half a unit at the end. Had it been read as a character, the folder would have
  // another name and the dialog would not open in D.
  bytes.Append(0x41);
  Data::Detail::Setter<Array<unsigned char>>::Set(places, kImport, bytes);
  ShowFolderDialog(places, kImport, L"Folder", L"", panel);
  EXPECT_EQ(panel.calls.back(), (Call{"folder", folder, L"", L""}));
}

// End to end: zenity is a script first on PATH that logs its arguments and
// answers from a list, one line per run ("exit N" ends it with N instead).

using Arguments = System::Testing::ScriptedProgram::Arguments;

// Runs the same dialogs without a panel argument, so the calls go through the default panel to the
// zenity program found on PATH. The stub lies inside the test's folder, so it is made after that
// folder and let go before it is removed.
class ZenityFileDialogTest : public FileDialogTest {
 protected:
  void SetUp() override {
    FileDialogTest::SetUp();
    zenity = std::make_unique<System::Testing::ScriptedProgram>(root + "/stub", "zenity");
  }
  void TearDown() override {
    // The stub is destroyed before the base class deletes the folder it lies in.
    zenity.reset();
    FileDialogTest::TearDown();
  }

  void Script(const std::vector<std::string>& lines) const { zenity->Script(lines); }
  std::vector<Arguments> Runs() const { return zenity->Runs(); }
  static bool Has(const Arguments& arguments, const std::string& argument) {
    return System::Testing::ScriptedProgram::Has(arguments, argument);
  }

  std::unique_ptr<System::Testing::ScriptedProgram> zenity;
};

TEST_F(ZenityFileDialogTest, ASaveThroughZenityKeepsListedExtensionsAndAsksAboutTheRepairedName) {
  const std::string d = Narrow(folder);
  struct Case {
    const char* name;
    bool existingWav;
    std::vector<std::string> script;  ///< file names within D, or "exit N"
    std::string expected;             ///< within D; empty for none
    unsigned int runs;
  };
  // The lines are used up in the order of the runs. After "x.mp3" over an existing x.wav, "exit 0"
  // means yes to the question and "exit 1" means no; for a file chooser "exit 1" means cancelled.
  // A yes therefore takes two runs, and a no followed by a cancel takes three.
  const Case cases[] = {
      {"aif kept", false, {"x.aif"}, "x.aif", 1},
      {"aif kept beside a wav", true, {"x.aif"}, "x.aif", 1},
      {"mp3 repaired", false, {"x.mp3"}, "x.wav", 1},
      // Before, an existing x.wav was replaced unasked.
      {"mp3 repaired over a wav, yes", true, {"x.mp3", "exit 0"}, "x.wav", 2},
      {"mp3 repaired over a wav, no, then cancelled", true, {"x.mp3", "exit 1", "exit 1"}, "", 3},
      // Before, x.WAV came back as x.wav, which is another file here.
      {"upper case kept", false, {"x.WAV"}, "x.WAV", 1},
      {"upper case kept beside a wav", true, {"x.WAV"}, "x.WAV", 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::filesystem::remove(d + "x.wav");
    if (test.existingWav) Touch(folder + L"x.wav");
    std::vector<std::string> lines;
    // rfind with position 0 tests whether the line begins with "exit"; such lines stay as they
    // are, and file names get the path of D.
    for (const std::string& line : test.script) lines.push_back(line.rfind("exit", 0) == 0 ? line : d + line);
    Script(lines);
    const WString chosen = ShowFileDialog(true, L"Export", {wavAif, 2}, Make(folder + L"loop"));
    EXPECT_EQ(Narrow(Text(chosen)), test.expected.empty() ? "" : d + test.expected);
    const std::vector<Arguments> runs = Runs();
    // An ASSERT, because the checks below index into runs.
    ASSERT_EQ(runs.size(), test.runs);
    EXPECT_TRUE(Has(runs[0], "--save"));
    EXPECT_TRUE(Has(runs[0], "--filename=" + d + "loop.wav"));
    // A pair of brackets for each letter makes the filter match any mix of cases, so x.WAV is
    // offered as a wav too.
    EXPECT_TRUE(Has(runs[0], "--file-filter=wav | *.[wW][aA][vV]"));
    if (runs.size() > 1) {
      EXPECT_TRUE(Has(runs[1], "--question"));
    }
    if (runs.size() > 2) {
      // The second chooser suggests the repaired name, not the "x.mp3" that was typed or the
      // "loop.wav" from the start.
      EXPECT_TRUE(Has(runs[2], "--filename=" + d + "x.wav")) << "a no chooses again";
    }
    EXPECT_EQ(std::filesystem::exists(d + "x.wav"), test.existingWav) << "the dialog writes no file";
  }
}

TEST_F(ZenityFileDialogTest, WithoutTypesAnOpenFromTheDesktopAndTheChoiceAsGiven) {
  const std::string d = Narrow(folder);
  Script({d + "x.mp3"});
  EXPECT_EQ(Narrow(Text(ShowFileDialog(true, L"Export", {}, Make(folder + L"loop")))), d + "x.mp3");
  const std::vector<Arguments> runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  // rfind gives 0 exactly when the argument begins with the prefix, so no argument may be a filter
  // when there are no types.
  for (const std::string& argument : runs[0]) EXPECT_NE(argument.rfind("--file-filter=", 0), 0u) << argument;

  // A new script also starts a new list of runs: the count below is 1 again, not 2.
  Script({d + "song.wav"});
  const WString wav[] = {L"wav"};
  EXPECT_EQ(Narrow(Text(ShowFileDialog(false, L"Load", {wav, 1}, L"song.mp3"))), d + "song.wav");
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_FALSE(Has(Runs()[0], "--save"));
  // The bare "song.mp3" shows both rules at once: without a folder it opens on the desktop, and
  // its unlisted extension becomes "wav".
  EXPECT_TRUE(Has(Runs()[0], "--filename=" + Narrow(desktop) + "song.wav"));
  EXPECT_TRUE(Has(Runs()[0], "--file-filter=wav | *.[wW][aA][vV]"));
}

TEST_F(ZenityFileDialogTest, TheRememberedFolderOpensTheNextZenity) {
  const std::string d = Narrow(folder);
  Script({d + "take.wav"});
  ShowFileDialog(places, kImport, false, L"Load", {wavAif, 2}, L"take");
  EXPECT_TRUE(Has(Runs()[0], "--filename=" + Narrow(desktop) + "take.wav"));
  EXPECT_EQ(DecodedByPython(root, StoredBytes(places, kImport)), d);
  // The chooser is cancelled, so the dialog returns an empty path, but it must still have opened
  // in the folder of take.wav.
  Script({"exit 1"});
  EXPECT_EQ(Text(ShowFileDialog(places, kImport, false, L"Load", {wavAif, 2}, L"next")), L"");
  EXPECT_TRUE(Has(Runs()[0], "--filename=" + d + "next.wav"));
  EXPECT_EQ(DecodedByPython(root, StoredBytes(places, kImport)), d) << "the cancel stored nothing";
}

}  // namespace
}  // namespace Vantor::GLX
