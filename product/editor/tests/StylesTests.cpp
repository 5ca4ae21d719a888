/*
 * Checks that the editor's stylesheet, its artwork and its hint texts give the pages what they
 * expect. The tests that look up styles open a page first, because the shared Styles instance
 * behind `styles` is awake only while a page holds it. They then fetch styles by id and compare
 * addresses, or look into the layers a style compiles to. The artwork test runs the generating
 * script and compares bytes, and the hint tests need no page at all: they read the hint file from
 * the resource folder and parse it from memory.
 */
#include "framework/core/NullInstance.h"
#include "framework/gui/layers/GraphicLayer.h"
#include "framework/gui/layers/LineLayer.h"
#include "framework/gui/layers/TextLayer.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/system/Platform.h"
#include "instrument/ui/HintFile.h"
#include "product/editor/Styles.h"
#include "product/editor/tests/PageTesting.h"
#include "shell/tests/ShellTesting.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace Kerf::Editor::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

// Compares addresses, not contents, so a real style that happens to be empty does not count as
// null.
bool IsNull(const GLX::Style& style) { return &style == Vantor::Detail::NullInstance<GLX::Style>::instance; }

using StylesTest = PageTest;

TEST_F(StylesTest, EveryTabledStyleIsInTheSheet) {
  OpenPage& page = NewPage();
  ASSERT_TRUE(Styles::IsAwake());
  EXPECT_EQ(styles->GetSheet().GetError(), nullptr);
  // EXPECT lets the loop run on, so one run reports the id of each table entry without a style.
  for (const StylePath& path : kStylePaths) EXPECT_FALSE(IsNull(styles->Get(path.id))) << int(path.id);
  // Equal addresses show that the row uses the shared style object itself and not an equal copy.
  EXPECT_EQ(&page.GetStartRow().GetBaseStyle(), &styles->Get(StyleID::kPropertiesKeyValue));
}

// Follows the shared instance through its life: two pages hold it, the first close leaves it
// alone, the second ends it, and a third page builds it again.
TEST_F(StylesTest, TwoPagesShareOneInstanceAndTheLastCloseLetsItGo) {
  OpenPage& first = NewPage();
  OpenPage& second = NewPage();
  // This reference serves only until the second page closes. After that the style is looked up
  // afresh, since the old object need not exist any more.
  const GLX::Style& keyValue = styles->Get(StyleID::kPropertiesKeyValue);
  EXPECT_EQ(&first.GetStartRow().GetBaseStyle(), &second.GetStartRow().GetBaseStyle());
  ClosePage(first);
  ASSERT_TRUE(Styles::IsAwake()) << "the other page still holds it";
  EXPECT_EQ(&styles->Get(StyleID::kPropertiesKeyValue), &keyValue);
  EXPECT_FALSE(IsNull(styles->Get(StyleID::kHeaderPlay)));
  ClosePage(second);
  EXPECT_FALSE(Styles::IsAwake());
  OpenPage& third = NewPage();
  ASSERT_TRUE(Styles::IsAwake());
  EXPECT_EQ(&third.GetStartRow().GetBaseStyle(), &styles->Get(StyleID::kPropertiesKeyValue))
      << "built again, the styles are those of the sheet obtained anew";
  // Walking from a style up to its root must end at the sheet now held, which a style left over
  // from the earlier sheet would not do. The cast is there because Get hands out const styles.
  EXPECT_EQ(&styles->GetSheet(), &const_cast<GLX::Style&>(styles->Get(StyleID::kHeader)).GetRoot());
}

TEST_F(StylesTest, ARegisteredRowTakesKeyValueAndItsParts) {
  OpenPage& page = NewPage();
  Styles::PropertyRow row(*styles, L"Name", L"");
  const GLX::Style& keyValue = styles->Get(StyleID::kPropertiesKeyValue);
  EXPECT_EQ(&row.GetBaseStyle(), &keyValue);
  EXPECT_EQ(row.key.GetBaseStyle().GetID(), Key32("key"));
  EXPECT_EQ(row.value.GetBaseStyle().GetID(), Key32("value"));
  // A second row goes through InitDragEdit as well and must end with the very same key and value
  // styles as the plain row, so that call may not swap them for others.
  Styles::PropertyRow direct(*styles, L"Other", L"");
  Styles::InitDragEdit(direct);
  EXPECT_EQ(&direct.key.GetBaseStyle(), &row.key.GetBaseStyle());
  EXPECT_EQ(&direct.value.GetBaseStyle(), &row.value.GetBaseStyle());
  EXPECT_EQ(&page.GetTailTimeRow().GetParent(), &page.GetTailRow()) << "shown in the Marker target";
  EXPECT_TRUE(page.GetTailTimeRow().CheckState(Key32("last-child")));
}

// Reads in binary so that the bytes stay as they are on disk. A file that can't be opened yields
// an empty string and no error, so callers have to check for that themselves.
std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

/// The first text layer among the ones style draws in front, or null.
const GLX::Detail::TextLayer* FirstTextLayer(const GLX::Style& style) {
  const GLX::Detail::CStyle& compiled = GLX::Detail::CompiledStyleOf(const_cast<GLX::Style&>(style));
  // Layers are tried in the order the style lists them. The pointer returned holds no reference of
  // its own, so use it only while a page keeps the styles awake.
  for (const Vantor::Reference<const GLX::Detail::Layer>& layer : compiled.GetForegroundLayers())
    if (layer->IsA<GLX::Detail::TextLayer>()) return static_cast<const GLX::Detail::TextLayer*>(layer.Get());
  return nullptr;
}

std::wstring Literal(const GLX::Detail::TextLayer* layer) {
  // A missing layer becomes a readable text, so the comparison fails with a clear message instead
  // of dereferencing null.
  if (!layer) return L"(no text layer)";
  const Vantor::WString& value = layer->GetRecord().value->GetValue();
  return std::wstring(value.begin(), value.end());
}

// Quoted values in the sheet used to stay quoted: the footer popups drew
// "'{label}'" instead of their labels, and the pitch buttons "'-'" and "'+'".
TEST_F(StylesTest, SheetTextValuesBindOrReadWithoutQuotes) {
  NewPage();
  const GLX::Detail::TextLayer* popup = FirstTextLayer(styles->Get(StyleID::kFooterPopup));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetRecord().valueKey, Key32("label"));
  // Stores a text under "label" and reads it back through the key the layer itself carries, so the
  // two have to meet for "Choke" to come out.
  GLX::Object object;
  GLX::SetText(object, Vantor::WString(L"Choke"), Key32("label"));
  const GLX::Text* bound = Vantor::Data::Detail::Setter<GLX::Text>::Get(object, popup->GetRecord().valueKey);
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(std::wstring(bound->GetValue().begin(), bound->GetValue().end()), L"Choke");
  EXPECT_EQ(Literal(FirstTextLayer(styles->Get(StyleID::kParamAreaDec))), L"-");
  EXPECT_EQ(Literal(FirstTextLayer(styles->Get(StyleID::kParamAreaInc))), L"+");
  const GLX::Style* add = styles->Get(StyleID::kFooterMatrix).FindChild(Key32("Add"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(Literal(FirstTextLayer(*add)), L"ADD MODULATOR");
}

// The sample view's rows had no layer, so the slice display drew no waveform.
TEST_F(StylesTest, TheWaveformRowsDrawTheirGraphicInTheirColour) {
  NewPage();
  const GLX::Style* content = styles->Get(StyleID::kSliceDisplaySampleDisplay).FindChild(Key32("content"));
  ASSERT_NE(content, nullptr);
  const GLX::Style* waveform = content->FindChild(Key32("waveform"));
  ASSERT_NE(waveform, nullptr);
  const GLX::Detail::CStyle& compiled = GLX::Detail::CompiledStyleOf(const_cast<GLX::Style&>(*waveform));
  // Exactly one layer: none would leave the waveform undrawn, and the index below relies on there
  // being one.
  ASSERT_EQ(compiled.GetForegroundLayers().GetSize(), 1u);
  const GLX::Detail::Layer& layer = *compiled.GetForegroundLayers()[0];
  ASSERT_TRUE(layer.IsA<GLX::Detail::GraphicLayer>());
  EXPECT_EQ(static_cast<const GLX::Detail::GraphicLayer&>(layer).GetRecord().colourKey, Key32("colour"));
}

// The sheet spelled the centre "centre", which the layers do not read: texts
// and icons stood at their top left, and the sensitivity label on its knob.
TEST_F(StylesTest, TextsStandWhereTheSheetAligns) {
  NewPage();
  // Both centre and bottom are covered, so a layer that fell back to one fixed alignment could not
  // pass every case.
  const struct {
    StyleID id;
    GLX::Alignment alignment;
  } cases[] = {{StyleID::kParamAreaAll, GLX::kAlignCentre},
               {StyleID::kHeaderPoly, GLX::kAlignCentre},
               {StyleID::kParamAreaSensitivity, GLX::kAlignBottom}};
  for (const auto& c : cases) {
    const GLX::Detail::TextLayer* text = FirstTextLayer(styles->Get(c.id));
    ASSERT_NE(text, nullptr) << int(c.id);
    EXPECT_EQ(text->GetRecord().textAlignment, c.alignment) << int(c.id);
  }
}

// The separators were written as a one-pixel rectangle aligned right, which
// a line does not read: they stood at the left edge.
TEST_F(StylesTest, TheRowSeparatorsStandAtTheFarSide) {
  NewPage();
  for (const StyleID id : {StyleID::kPropertiesKeyValue, StyleID::kPropertiesPower, StyleID::kPropertiesUnlink}) {
    const GLX::Detail::CStyle& compiled = GLX::Detail::CompiledStyleOf(const_cast<GLX::Style&>(styles->Get(id)));
    // Starts at null for each style, so a line found in one can't stand in for the next. The loop
    // doesn't stop at a match: with several line layers, the last is the one tested.
    const GLX::Detail::LineLayer* line = nullptr;
    for (const Vantor::Reference<const GLX::Detail::Layer>& layer : compiled.GetForegroundLayers())
      if (layer->IsA<GLX::Detail::LineLayer>()) line = static_cast<const GLX::Detail::LineLayer*>(layer.Get());
    ASSERT_NE(line, nullptr) << int(id);
    // A thin line's half-pixel shift turns inward at the far side.
    EXPECT_LT(line->GetRecord().shift, 0.0f) << int(id);
  }
}

TEST_F(StylesTest, TheCommittedArtworkIsWhatItsScriptWrites) {
  // The script writes below the test's own home folder, so the committed files it is compared with
  // stay untouched.
  const std::string folder = mHome + "/artwork";
  std::filesystem::create_directories(folder);
  ORV::Testing::RunTool("python3 '" KERF_EDITOR_RESOURCES "/make_artwork.py' '" + folder + "' 2>&1");
  for (const char* name : {"kerf-icons.dat", "v2-graphics.png", "texture.bmp"}) {
    const std::string written = Contents(folder + "/" + name);
    // Needed beside the comparison: if the script failed and the committed file were missing too,
    // both reads would be empty and compare equal.
    EXPECT_FALSE(written.empty()) << name;
    EXPECT_EQ(written, Contents(std::string(KERF_EDITOR_RESOURCES "/") + name)) << name;
  }
}

TEST(KerfHints, HoldFiftyThreeEntriesInOrder) {
  std::ifstream file(KERF_EDITOR_RESOURCES "/kerf-hints.txt");
  std::stringstream text;
  text << file.rdbuf();
  const std::string sheet = text.str();
  std::vector<std::string> keys;
  // Only a line made up of letters and a final colon counts as a key: "Play:" gives "Play", while
  // a line with a space, a digit or text after the colon is passed over.
  const std::regex block("^([A-Za-z]+):$");
  std::istringstream lines(sheet);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, block)) keys.push_back(match[1]);
  }
  // Order matters here, not just membership. A new hint needs its place in this list and a higher
  // count in the check on the parsed file below.
  const std::vector<std::string> expected{
      "Play",     "MIDI",       "Cut",       "Panic",       "Track",     "All",        "Trim",      "Marker",
      "Loop",     "LengthUnlink", "LoopEnable", "LoopUnlink", "LoopRelease", "LoopFlip", "Tail",     "FadeOut",
      "TailLength", "Choke",    "Tempo",     "Beats",       "ExportMIDI", "ExportSlice", "ExportLoop", "ExportOptions",
      "SliceMode", "Sensitivity", "RootKey", "AmpEnv",      "Gate",      "Attack",     "Hold",      "Decay",
      "Velocity", "LfoSync",    "LfoShp",    "LfoPhs",      "LfoSpd",    "LfoDiv",     "PitchDec",  "PitchInc",
      "Pitch",    "Reverse",    "Gain",      "Pan",         "FxSlots",   "FxEnable",   "FxPower",   "FxMenu",
      "FxKeyTrk", "ModSource",  "ModDest",   "ModAmount",   "Output"};
  EXPECT_EQ(keys, expected);

  // The view only points into `sheet`, so that string has to stay alive and unchanged during the
  // parse.
  const Vantor::Reference<Plexa::HintFile> hints = Plexa::HintFile::Parse(
      Vantor::ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(sheet.data()),
                                                   static_cast<unsigned int>(sheet.size())),
      L"kerf-hints.txt");
  // The parser's count is checked apart from the line scan above, so an entry it drops or splits
  // shows up even when the file's keys are right.
  EXPECT_EQ(hints->GetEntries().GetSize(), 53u);
  const Plexa::HintFile::Entry* slices = hints->Find(Key32("ExportSlice"));
  ASSERT_NE(slices, nullptr);
  EXPECT_TRUE(slices->Get<Plexa::HintFile::kFlags>().Has(Plexa::HintFile::kMandatoryStep));
  const Plexa::HintFile::Entry* all = hints->Find(Key32("All"));
  ASSERT_NE(all, nullptr);
  EXPECT_FALSE(all->Get<Plexa::HintFile::kFlags>().Has(Plexa::HintFile::kTutorialStep))
      << "an empty tutorial text is no step";
  // A key without an entry gives null, which is why the lookups above are asserted before use.
  EXPECT_EQ(hints->Find(Key32("Poly")), nullptr);
}

TEST(KerfHints, ThePlayModeStepSpeaksOfTheHostInThePlugInsAndOfTheHeadersTempoInTheApplication) {
  std::ifstream file(KERF_EDITOR_RESOURCES "/kerf-hints.txt");
  std::stringstream text;
  text << file.rdbuf();
  const std::string sheet = text.str();
  // The same bytes must yield two lines for the standalone application and a single, different one
  // for each plug-in format.
  const struct {
    unsigned char deliverable;
    std::vector<std::wstring> lines;
  } cases[] = {
      {Vantor::System::kApplicationStandalone,
       {L"Play the loop in time with the tempo in the header", L"Click again to start and stop it"}},
      {Vantor::System::kApplicationVST, {L"Play the loop synchronised with the host transport"}},
      {Vantor::System::kApplicationAudioUnit, {L"Play the loop synchronised with the host transport"}},
  };
  for (const auto& c : cases) {
    // Has to come before the parse and stay in scope for the whole round, so that both parsing and
    // reading the lines happen under this deliverable. The file is parsed anew each round for the
    // same reason.
    const ORV::Testing::PlayedAs deliverable(c.deliverable);
    const Vantor::Reference<Plexa::HintFile> hints = Plexa::HintFile::Parse(
        Vantor::ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(sheet.data()),
                                                     static_cast<unsigned int>(sheet.size())),
        L"kerf-hints.txt");
    const Plexa::HintFile::Entry* play = hints->Find(Key32("Play"));
    ASSERT_NE(play, nullptr);
    std::vector<std::wstring> lines;
    for (const Vantor::WString& line : play->Get<Plexa::HintFile::kBody>()) lines.emplace_back(line.GetData(), line.GetSize());
    // Converted to int because an unsigned char would be printed as a character.
    EXPECT_EQ(lines, c.lines) << int{c.deliverable};
  }
}

}  // namespace
}  // namespace Kerf::Editor::Testing
