#include "framework/core/Dynamic.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/tests/PropertySheetTesting.h"
#include "instrument/ui/tests/ViewResourcesTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// The views' hint file as the "#propertysheet" reader reads it.

namespace Plexa::Testing {
namespace {

namespace Sheet = Vantor::File::PropertySheet;

struct Hint {
  std::string id;
  std::string title;
  std::vector<std::string> body;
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

std::string Text(Vantor::CStringView text) { return std::string(text.GetData(), text.GetSize()); }

/// One read block: its name and its values as the reader keeps them.
struct Block {
  std::string name;
  Vantor::Data::Dynamic* values;
};

class HintFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text = SourceBytes("plexa-hints.txt");
    ASSERT_FALSE(text.empty());
    Sheet::kStringFormat.OnReset(mRoot);
    ASSERT_EQ(Sheet::Testing::Read(Sheet::kStringFormat, mRoot, text), "");
    Vantor::Data::Dynamic* keyMap = Sheet::Format::GetKeyMap(mRoot);
    Sheet::Format::ForEach(mRoot, Vantor::RunTimeTypeIndex<Vantor::Data::Dynamic>::value,
                           [&](Vantor::Key32, Vantor::Object& value) {
                             auto& block = static_cast<Vantor::Data::Dynamic&>(value);
                             if (&block != keyMap)
                               mBlocks.push_back({Text(Sheet::Format::GetString(block, Sheet::kIdKey)), &block});
                           });
  }

  static std::vector<std::string> Lines(Vantor::Data::Dynamic& block) {
    Vantor::Object* found = nullptr;
    block.OnQueryObject(Vantor::Address::Of<Sheet::Strings>(Vantor::Key32("body")), found);
    std::vector<std::string> lines;
    if (found)
      for (const Vantor::CString& line : static_cast<Sheet::Strings&>(*found).GetValue()) lines.push_back(Text(line));
    return lines;
  }
  static bool Has(Vantor::Data::Dynamic& block, const char* name) {
    Vantor::Object* found = nullptr;
    block.OnQueryObject(Vantor::Address::Of<Sheet::String>(Vantor::Key32(name)), found);
    return found != nullptr;
  }

  Vantor::Data::Dynamic mRoot;
  std::vector<Block> mBlocks;
};

TEST_F(HintFile, HoldsEveryHintWithItsTitleLinesAndGuideStep) {
  ASSERT_EQ(mBlocks.size(), std::size(kHints));
  for (std::size_t i = 0; i < mBlocks.size(); ++i) {
    const Hint& hint = kHints[i];
    Vantor::Data::Dynamic& block = *mBlocks[i].values;
    EXPECT_EQ(mBlocks[i].name, hint.id) << "in file order";
    EXPECT_EQ(Text(Sheet::Format::GetString(block, Vantor::Key32("title"))), hint.title) << hint.id;
    EXPECT_EQ(Lines(block), hint.body) << hint.id;
    EXPECT_EQ(Has(block, "tutorial"), hint.tutorial != nullptr) << hint.id;
    if (hint.tutorial)
      EXPECT_EQ(Text(Sheet::Format::GetString(block, Vantor::Key32("tutorial"))), hint.tutorial) << hint.id;
  }
}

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
  std::string names;
  for (const Block& block : mBlocks) names += block.name + " ";
  const std::string fixture = RunPython(kDjb2Program, names);
  std::vector<std::pair<unsigned int, std::string>> keyed;
  for (const Block& block : mBlocks) keyed.emplace_back(Vantor::Key32(block.name.c_str()).GetValue(), block.name);
  std::sort(keyed.begin(), keyed.end());
  std::string ours;
  char line[80];
  for (const auto& [key, name] : keyed) {
    std::snprintf(line, sizeof line, "%s %08X\n", name.c_str(), key);
    ours += line;
  }
  EXPECT_EQ(ours, fixture);
  EXPECT_NE(fixture.find("AsgnMngr 05099CE2"), std::string::npos);
  EXPECT_LT(fixture.find("AsgnMngr"), fixture.find("MainMenu B3317DBF"));
  for (std::size_t i = 1; i < keyed.size(); ++i) EXPECT_NE(keyed[i - 1].first, keyed[i].first) << "keys are unique";
}

}  // namespace
}  // namespace Plexa::Testing
