/*
 * Checks the product's hint texts at three levels: the sheet as the property sheet reader stores
 * it, the entries that HintFile::Parse builds from text, and the files that HintFile::Retrieve
 * fetches through the shell. The kHints table is the shared expectation: the fixture reads
 * plexa-hints.txt into a list of blocks, and the tests hold blocks, raw text, keys and parsed
 * entries against the table. The parsing tests feed small sheets to ParseText and open no shell.
 * The pooled tests call Open before they retrieve anything, and the last test retrieves with no
 * shell open.
 */
#include "framework/core/Dynamic.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/tests/PropertySheetTesting.h"
#include "framework/system/Platform.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/ViewTexts.h"
#include "instrument/ui/tests/ViewResourcesTesting.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// The views' hint file as the "#propertysheet" reader reads it, and hint
// files as the views read them.

namespace Plexa::Testing {
namespace {

namespace Sheet = Vantor::File::PropertySheet;

struct Hint {
  std::string id;
  std::string title;
  std::vector<std::string> body;
  // An empty string is not the same as null: the entry is then in the file but has no text, as for
  // WaveformZoombar and Info.
  const char* tutorial;  // null: no tutorial entry
};

// The file's blocks in file order. This build is the macOS one in its Linux
// words: the OSX entries, which it attaches, say "Ctrl" where Apple's
// keyboards say "Cmd".
const Hint kHints[] = {
    {"MainMenu", "Main Menu", {"Click here to access the User Manual", "Also for file actions and Setup"}, "mandatory"},
    {"AsgnMngr", "Assignment Manager", {"Assign MIDI Controllers and configure Host Automation"}, "mandatory"},
    {"Browser", "Browser", {"Show the Browser pane", "Keyboard: F8"}, nullptr},
    {"Nimbus", "Nimbus", {"Show the Nimbus content browser"}, nullptr},
    {"Files", "File Browser", {"Show the File Browser"}, nullptr},
    {"History", "History", {"View the Undo/Redo History"}, nullptr},
    {"BPM", "BPM", {"Set the playback tempo"}, nullptr},
    {"WaveformZoombar",
     "Zoombar",
     {"Drag to zoom and scroll", "Drag with Ctrl/Cmd or Alt for x/y axis lock",
      "Right/Cmd-click to toggle zoom in/out"},
     ""},
    {"Shop", "Shop", {"Show demo content from expansion SoundPacks"}, nullptr},
    {"Cycle", "Cycle", {"Enable Cycle mode to quickly exchange presets and samples"}, nullptr},
    {"Back", "Back to Parent", {"Navigate to the parent folder"}, nullptr},
    {"Favourite", "Favourite", {"Click here to add the current folder to the favourites list"}, nullptr},
    {"Audition", "Audition", {"Enable / disable sample audition"}, nullptr},
    {"AuditionVolume", "Audition Volume", {"Set the sample audition volume", "Right/Cmd-click to reset"}, nullptr},
    {"BrowserPrev", "Previous File", {"Select the previous file"}, nullptr},
    {"BrowserNext", "Next File", {"Select the next file"}, nullptr},
    {"AsgnFilt", "Filter", {"Show only assigned parameters"}, nullptr},
    {"Prev", "Previous Preset", {"Load the previous preset in the current folder"}, nullptr},
    {"Next", "Next Preset", {"Load the next preset in the current folder"}, nullptr},
    {"PresetMenu", "Preset Menu", {"Click here to browse presets"}, nullptr},
    {"Embed", "Saved With Samples", {"Indicates that the current preset is saved with samples"}, nullptr},
    {"SaveWin", "Save Preset", {"Click here to save the current sound", "Keyboard: Ctrl+Shift+S"}, nullptr},
    {"SaveOSX", "Save Preset", {"Click here to save the current sound", "Keyboard: Ctrl+Shift+S"}, nullptr},
    {"UndoOSX", "Undo", {"Undo the last action", "Keyboard: Ctrl+Z"}, nullptr},
    {"RedoOSX", "Redo", {"Redo the last undo", "Keyboard: Ctrl+Shift+Z"}, nullptr},
    {"UndoWin", "Undo", {"Undo the last action", "Keyboard: Ctrl+Z"}, nullptr},
    {"RedoWin", "Redo", {"Redo the last undo", "Keyboard: Ctrl+Y"}, nullptr},
    {"Info", "Info", {"Show / hide the info bubble", "Keyboard: F1"}, ""},
};

// Copies by pointer and size, so the result does not depend on a terminating zero.
std::string Text(Vantor::CStringView text) { return std::string(text.GetData(), text.GetSize()); }

/// One read block: its name and its values as the reader keeps them.
struct Block {
  std::string name;
  // Not owned: it points at an object met while walking the fixture's mRoot, so a Block must not
  // outlive that root.
  Vantor::Data::Dynamic* values;
};

// The fixture has the same name as the class under test and hides it inside this namespace, which
// is why the tests write Plexa::HintFile in full.
class HintFile : public ::testing::Test {
 protected:
  // A fatal failure in here keeps GoogleTest from running the test body, so the tests can rely on
  // a sheet that was read without an error.
  void SetUp() override {
    const std::string text = SourceBytes("plexa-hints.txt");
    ASSERT_FALSE(text.empty());
    Sheet::kStringFormat.OnReset(mRoot);
    // The reader reports through the text it returns; an empty text counts as success.
    ASSERT_EQ(Sheet::Testing::Read(Sheet::kStringFormat, mRoot, text), "");
    // The key map sits in the root beside the blocks and has their type, so the walk below could
    // hand it over as if it were a hint. It is told apart by its address.
    Vantor::Data::Dynamic* keyMap = Sheet::Format::GetKeyMap(mRoot);
    // The order of the visits becomes the order of mBlocks, which the first test compares with the
    // table row by row.
    Sheet::Format::ForEach(mRoot, Vantor::RunTimeTypeIndex<Vantor::Data::Dynamic>::value,
                           [&](Vantor::Key32, Vantor::Object& value) {
                             // The walk asks for objects of the type Dynamic alone, which is what
                             // allows the unchecked cast.
                             auto& block = static_cast<Vantor::Data::Dynamic&>(value);
                             if (&block != keyMap)
                               mBlocks.push_back({Text(Sheet::Format::GetString(block, Sheet::kIdKey)), &block});
                           });
  }

  // Looks for "body" as a list of strings. A body that is absent or not found under that type
  // gives an empty vector, which then fails the comparison with the table, since each row there
  // has at least one line.
  static std::vector<std::string> Lines(Vantor::Data::Dynamic& block) {
    Vantor::Object* found = nullptr;
    block.OnQueryObject(Vantor::Address::Of<Sheet::Strings>(Vantor::Key32("body")), found);
    std::vector<std::string> lines;
    if (found)
      for (const Vantor::CString& line : static_cast<Sheet::Strings&>(*found).GetValue()) lines.push_back(Text(line));
    return lines;
  }
  // Presence is asked for apart from the text, because a tutorial entry can be there and still be
  // empty.
  static bool Has(Vantor::Data::Dynamic& block, const char* name) {
    Vantor::Object* found = nullptr;
    block.OnQueryObject(Vantor::Address::Of<Sheet::String>(Vantor::Key32(name)), found);
    return found != nullptr;
  }

  Vantor::Data::Dynamic mRoot;
  std::vector<Block> mBlocks;
};

TEST_F(HintFile, HoldsEveryHintWithItsTitleLinesAndGuideStep) {
  // Must hold before the loop, which uses the block number as an index into kHints.
  ASSERT_EQ(mBlocks.size(), std::size(kHints));
  for (std::size_t i = 0; i < mBlocks.size(); ++i) {
    const Hint& hint = kHints[i];
    Vantor::Data::Dynamic& block = *mBlocks[i].values;
    EXPECT_EQ(mBlocks[i].name, hint.id) << "in file order";
    EXPECT_EQ(Text(Sheet::Format::GetString(block, Vantor::Key32("title"))), hint.title) << hint.id;
    EXPECT_EQ(Lines(block), hint.body) << hint.id;
    EXPECT_EQ(Has(block, "tutorial"), hint.tutorial != nullptr) << hint.id;
    // A null expectation cannot be compared with a std::string, so the text is checked just where
    // the table has one.
    if (hint.tutorial) {
      EXPECT_EQ(Text(Sheet::Format::GetString(block, Vantor::Key32("tutorial"))), hint.tutorial) << hint.id;
    }
  }
}

// Searches the raw text, because the values the reader keeps no longer show whether quotes were
// written. Browser must appear as title: Browser; and Main Menu with quotes around it. The
// semicolon ends the match, so a longer title that begins with the same word does not count. Hints
// that share a title, such as UndoOSX and UndoWin, are satisfied by the same place in the file.
TEST_F(HintFile, OneWordTitlesAreWrittenBare) {
  const std::string text = SourceBytes("plexa-hints.txt");
  for (const Hint& hint : kHints) {
    const bool word = hint.title.find(' ') == std::string::npos;
    EXPECT_NE(text.find("title: " + (word ? hint.title : '"' + hint.title + '"') + ";"), std::string::npos) << hint.id;
  }
}

// The hint views find a hint by the key of its block's name and keep the
// hints in ascending key order; the keys come from an independent djb2.
TEST_F(HintFile, InKeyOrderTheAssignmentManagerComesBeforeTheMainMenu) {
  // The names travel to the script as one string with spaces between them; no id in the table
  // contains a space.
  std::string names;
  for (const Block& block : mBlocks) names += block.name + " ";
  const std::string fixture = RunPython(kDjb2Program, names);
  std::vector<std::pair<unsigned int, std::string>> keyed;
  for (const Block& block : mBlocks) keyed.emplace_back(Vantor::Key32(block.name.c_str()).GetValue(), block.name);
  // Pairs compare by key first, as unsigned numbers, so 05099CE2 comes before B3317DBF. The name
  // would decide only between equal keys.
  std::sort(keyed.begin(), keyed.end());
  std::string ours;
  // The longest id, WaveformZoombar, has 15 characters; with the space, eight digits and the
  // newline that makes 25, well within the buffer.
  char line[80];
  for (const auto& [key, name] : keyed) {
    // The whole text is compared with the script's output, so the format has to agree to the
    // character: capital hex digits, padded with zeros to eight.
    std::snprintf(line, sizeof line, "%s %08X\n", name.c_str(), key);
    ours += line;
  }
  EXPECT_EQ(ours, fixture);
  // A fixed value ties down the hash itself, so the test does not rest only on both sides agreeing
  // with each other.
  EXPECT_NE(fixture.find("AsgnMngr 05099CE2"), std::string::npos);
  EXPECT_LT(fixture.find("AsgnMngr"), fixture.find("MainMenu B3317DBF"));
  // After sorting, equal keys would stand next to each other, so comparing neighbours is enough to
  // find a duplicate.
  for (std::size_t i = 1; i < keyed.size(); ++i) EXPECT_NE(keyed[i - 1].first, keyed[i].first) << "keys are unique";
}

// Hint files as the views read them.

std::wstring WideOf(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

// Hands over a view of the bytes without the terminating zero, so an empty string arrives with
// length zero.
Vantor::Reference<Plexa::HintFile> ParseText(const std::string& text) {
  return Plexa::HintFile::Parse(
      {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())}, L"test");
}

struct ParseCase {
  const char* what;
  const char* block;  // the body of block A
  const wchar_t* title;
  std::vector<std::wstring> lines;
  // 0 for no guide step, 1 for an optional step and 3 for a mandatory one.
  unsigned int flags;
};

// Commas split quoted texts into lines with or without brackets, while bare words keep their comma
// and stay one text. "mandatory" counts wherever it occurs in the value and in any case, so
// xMandatory gives 3 but mandator gives 1. In the UTF-8 case the last letter is written \x65,
// because a plain e after \x9F would be read as one more hex digit of that escape.
const ParseCase kParseCases[] = {
    {"no body gives one empty line", "title: T;", L"T", {L""}, 0},
    {"no title gives an empty title", "body: [ \"x\" ];", L"", {L"x"}, 0},
    {"a quoted title", "title: \"Main Menu\";", L"Main Menu", {L""}, 0},
    {"a bare title", "title: Browser;", L"Browser", {L""}, 0},
    {"a list gives a line per element", "body: [ \"one\", \"two\" ];", L"", {L"one", L"two"}, 0},
    {"a single text is one line", "body: \"one, two\";", L"", {L"one, two"}, 0},
    {"quoted texts without brackets are a list", "body: \"one\", \"two\";", L"", {L"one", L"two"}, 0},
    {"bare words without brackets are one text", "body: one, two;", L"", {L"one, two"}, 0},
    {"UTF-8 becomes wide text", "title: \"Gr\xC3\xB6\xC3\x9F\x65\";", L"Gr\u00F6\u00DFe", {L""}, 0},
    {"an empty tutorial is no step", "tutorial: \"\";", L"", {L""}, 0},
    {"mandatory in capitals", "tutorial: MANDATORY;", L"", {L""}, 3},
    {"mandatory inside other words", "tutorial: \"not mandatory\";", L"", {L""}, 3},
    {"mandatory at the very end", "tutorial: xMandatory;", L"", {L""}, 3},
    {"eight letters of it are an optional step", "tutorial: mandator;", L"", {L""}, 1},
    {"any other value is an optional step", "tutorial: yes;", L"", {L""}, 1},
    {"other properties are ignored", "p3: 7; title: T; p4: [ a ];", L"T", {L""}, 0},
};

TEST(HintParsing, ReadsTitlesLinesAndGuideFlagsOfEachBlock) {
  for (const ParseCase& test : kParseCases) {
    const Vantor::Reference<Plexa::HintFile> file = ParseText(std::string("A:\n{\n") + test.block + "\n};\n");
    ASSERT_EQ(file->GetEntries().GetSize(), 1u) << test.what;
    const Plexa::HintFile::Entry* entry = file->Find(Vantor::Key32("A"));
    // The entry is dereferenced below, so a missing one has to end the test here.
    ASSERT_NE(entry, nullptr) << test.what;
    EXPECT_EQ(WideOf(entry->Get<Plexa::HintFile::kTitle>()), test.title) << test.what;
    std::vector<std::wstring> lines;
    for (const Vantor::WString& line : entry->Get<Plexa::HintFile::kBody>()) lines.push_back(WideOf(line));
    EXPECT_EQ(lines, test.lines) << test.what;
    EXPECT_EQ(entry->Get<Plexa::HintFile::kFlags>().GetBits(), test.flags) << test.what;
  }
}

TEST(HintParsing, TheStandaloneLinesAreTheBodyInTheApplicationAndTheBodyInThePlugIns) {
  // The application's guide used to speak of a host transport it has not.
  const std::string block = "A: { body: [ \"with the host\" ]; standalone: [ \"on its own\", \"alone\" ]; };\n";
  // The first three cases use one text, so only the deliverable can make the difference. The last
  // two show that the application falls back to the body when there are no standalone lines, and
  // that standalone lines need no body beside them.
  const struct {
    unsigned char deliverable;
    std::string text;
    std::vector<std::wstring> lines;
  } cases[] = {
      {Vantor::System::kApplicationStandalone, block, {L"on its own", L"alone"}},
      {Vantor::System::kApplicationVST, block, {L"with the host"}},
      {Vantor::System::kApplicationAudioUnit, block, {L"with the host"}},
      {Vantor::System::kApplicationStandalone, "A: { body: \"the same\"; };\n", {L"the same"}},
      {Vantor::System::kApplicationStandalone, "A: { standalone: \"on its own\"; };\n", {L"on its own"}},
  };
  for (const auto& c : cases) {
    // Lives for one pass of the loop, so it covers both the parse and the reads and is gone before
    // the next case makes its own.
    const ORV::Testing::PlayedAs deliverable(c.deliverable);
    const Vantor::Reference<Plexa::HintFile> file = ParseText(c.text);
    const Plexa::HintFile::Entry* entry = file->Find(Vantor::Key32("A"));
    ASSERT_NE(entry, nullptr) << c.text;
    std::vector<std::wstring> lines;
    for (const Vantor::WString& line : entry->Get<Plexa::HintFile::kBody>()) lines.push_back(WideOf(line));
    // Converted to int because a stream would print an unsigned char as a character instead of a
    // number.
    EXPECT_EQ(lines, c.lines) << c.text << " played as " << int{c.deliverable};
  }
}

TEST(HintParsing, EmptyOrRefusedTextGivesNoHints) {
  // The third text holds a finished title but never closes its block, and the fourth never closes
  // its quote. Nothing of a refused sheet is kept, yet Parse still returns a file that can be
  // queried.
  for (const char* text : {"", "#propertysheet\n", "A:\n{\n\ttitle: T;\n", "A: { title: \"open; };"}) {
    const Vantor::Reference<Plexa::HintFile> file = ParseText(text);
    EXPECT_EQ(file->GetEntries().GetSize(), 0u) << text;
    EXPECT_EQ(file->Find(Vantor::Key32("A")), nullptr) << text;
  }
}

TEST(HintParsing, ALaterBlockOfTheSameNameReplacesTheEarlier) {
  const Vantor::Reference<Plexa::HintFile> file = ParseText("A: { title: one; };\nB: { };\nA: { title: two; };\n");
  // Three blocks give two entries; the empty block B counts as one of them.
  ASSERT_EQ(file->GetEntries().GetSize(), 2u);
  EXPECT_EQ(WideOf(file->Find(Vantor::Key32("A"))->Get<Plexa::HintFile::kTitle>()), L"two");
}

TEST(HintParsing, EntriesStandInUnsignedKeyOrderWhateverTheFileOrder) {
  // MainMenu's key has its top bit set: as a signed number it would come first.
  const Vantor::Reference<Plexa::HintFile> file = ParseText(SourceBytes("plexa-hints.txt"));
  const Vantor::Array<Plexa::HintFile::Entry>& entries = file->GetEntries();
  ASSERT_EQ(entries.GetSize(), std::size(kHints));
  // The comparison is strict, so it rules out two entries with the same key as well as a wrong
  // order.
  for (unsigned int i = 1; i < entries.GetSize(); ++i)
    EXPECT_LT(entries[i - 1].Get<Plexa::HintFile::kID>().GetValue(), entries[i].Get<Plexa::HintFile::kID>().GetValue());
  const Plexa::HintFile::Entry* asgnMngr = file->Find(Vantor::Key32("AsgnMngr"));
  const Plexa::HintFile::Entry* mainMenu = file->Find(Vantor::Key32("MainMenu"));
  ASSERT_NE(asgnMngr, nullptr);
  ASSERT_NE(mainMenu, nullptr);
  // Comparing the pointers compares positions, which relies on Find returning addresses inside the
  // one entry array.
  EXPECT_LT(asgnMngr, mainMenu);
  for (const Hint& hint : kHints) {
    const Plexa::HintFile::Entry* entry = file->Find(Vantor::Key32(hint.id.c_str()));
    ASSERT_NE(entry, nullptr) << hint.id;
    EXPECT_EQ(entry->Get<Plexa::HintFile::kBody>().GetSize(), hint.body.size()) << hint.id;
  }
  EXPECT_EQ(file->Find(Vantor::Key32("NoSuchHint")), nullptr);
}

TEST(HintParsing, TheViewsGuideStepsAreTheMainMenuAndTheAssignmentManager) {
  const Vantor::Reference<Plexa::HintFile> file = ParseText(SourceBytes("plexa-hints.txt"));
  // Info and WaveformZoombar have a tutorial entry with empty text and Browser has none; both
  // forms give 0.
  const std::pair<const char*, unsigned int> kFlags[] = {
      {"MainMenu", 3}, {"AsgnMngr", 3}, {"Info", 0}, {"WaveformZoombar", 0}, {"Browser", 0}};
  for (const auto& [id, flags] : kFlags) {
    const Plexa::HintFile::Entry* entry = file->Find(Vantor::Key32(id));
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_EQ(entry->Get<Plexa::HintFile::kFlags>().GetBits(), flags) << id;
  }
  EXPECT_EQ(WideOf(file->Find(Vantor::Key32("MainMenu"))->Get<Plexa::HintFile::kTitle>()), L"Main Menu");
}

// Hint files from the shell's resource pool.
class PooledHintFile : public ORV::Testing::ShellTest {
 protected:
  std::wstring Write(const std::string& name, const std::string& text) {
    const std::string path = mHome + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is handed out.
    std::ofstream(path, std::ios::binary) << text;
    // Widens the path byte by byte, which calls for a plain ASCII path.
    return std::wstring(path.begin(), path.end());
  }
};

TEST_F(PooledHintFile, TheEmbeddedFileIsOpenedOnceAndShared) {
  Open();
  const Vantor::Reference<Plexa::HintFile> first = Plexa::HintFile::Retrieve(kPlexaHintsTxt);
  // The first reference is still held here, so equal addresses mean one shared object and not
  // memory that was used again.
  const Vantor::Reference<Plexa::HintFile> second = Plexa::HintFile::Retrieve(kPlexaHintsTxt);
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(first->GetEntries().GetSize(), std::size(kHints));
  EXPECT_NE(first->Find(Vantor::Key32("UndoOSX")), nullptr);
}

TEST_F(PooledHintFile, WhileTheIDEIsOnTheFileIsListedWithTheProductsFiles) {
  Open();
  ORV::global->EnableIDE(true);
  const Vantor::Reference<Plexa::HintFile> file = Plexa::HintFile::Retrieve(kPlexaHintsTxt);
  std::vector<std::wstring> listed;
  ORV::global->GetIDEClient().EnumerateFiles([&](const Vantor::WString& path, const Vantor::Object& object) {
    // Picks the file out by address, so whatever else is listed does not matter. The comparison
    // below then demands exactly one listing, under the name it was retrieved by.
    if (&object == file.Get()) listed.emplace_back(path.GetData(), path.GetSize());
  });
  EXPECT_EQ(listed, std::vector<std::wstring>{std::wstring(kPlexaHintsTxt.GetData(), kPlexaHintsTxt.GetSize())});
  // The switch sits on the global shell object, so it is turned back; the checks above are
  // non-fatal, so a failed one still gets here.
  ORV::global->EnableIDE(false);
}

TEST_F(PooledHintFile, AMissingFileGivesNoHints) {
  Open();
  const Vantor::Reference<Plexa::HintFile> file = Plexa::HintFile::Retrieve(L"no-such-hints.txt");
  EXPECT_EQ(file->GetEntries().GetSize(), 0u);
}

TEST_F(PooledHintFile, ARefusedSheetGivesNoHintsAndALogLine) {
  Open();
  // The block is never closed, which makes the reader refuse the sheet.
  const std::wstring path = Write("broken-hints.txt", "A:\n{\n\ttitle: T;\n");
  const Vantor::Reference<Plexa::HintFile> file =
      Plexa::HintFile::Retrieve(Vantor::WStringView(path.c_str(), static_cast<unsigned int>(path.size())));
  EXPECT_EQ(file->GetEntries().GetSize(), 0u);
  std::string logged;
  for (const std::string& line : Logged()) logged += line + "\n";
  // Looks for the file's name alone, so the wording of the log line is free to change.
  EXPECT_NE(logged.find("broken-hints.txt"), std::string::npos) << logged;
}

TEST(HintFileWithoutShell, RetrieveGivesTheEmptyHintFile) {
  const Vantor::Reference<Plexa::HintFile> file = Plexa::HintFile::Retrieve(kPlexaHintsTxt);
  EXPECT_EQ(file->GetEntries().GetSize(), 0u);
  // A default-constructed reference leads to the shared empty file. Equal addresses show that
  // Retrieve returned that very object, not merely some file without entries.
  EXPECT_EQ(file.Get(), Vantor::Reference<Plexa::HintFile>().Get());
}

}  // namespace
}  // namespace Plexa::Testing
