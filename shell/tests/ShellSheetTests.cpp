/*
 * Reads the embedded sheet through the pool and checks what the GUI library makes of it: block
 * order, fonts, images, geometry, compiled layers and inheritance by another sheet. Fonts and
 * sheets are compared by address, which relies on the pool and the font lookup handing out one
 * shared instance for equal requests. Tests that compile styles or measure text hold a graphics
 * access while they do so, apart from the one that leaves this to CompileEveryBlock. The log
 * caught by the fixture shows whether reading or compiling reported anything.
 */
#include "framework/gui/library/Style.h"

#include "framework/core/Node.h"
#include "framework/gui/layers/ImageLayer.h"
#include "framework/gui/layers/TextLayer.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/StyleTesting.h"
#include "framework/gui/render/Font.h"
#include "framework/gui/render/ImageSet.h"
#include "framework/gui/tree/Context.h"
#include "shell/tests/ShellSheetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The shell's embedded sheet as the GUI library reads it: its rules, its
// blocks and their geometry, its fonts and the sheets that include it.

namespace ORV::Testing {
namespace {

using Vantor::Key32;
using Vantor::Reference;
using Vantor::GLX::Style;
using Vantor::GLX::StyleSheet;
using Vantor::GLX::Detail::Font;
using Vantor::GLX::Detail::ImageSet;
using Vantor::GLX::Testing::ChildIds;
using Vantor::GLX::Testing::Floats;
using Vantor::GLX::Testing::KeysOf;
using Vantor::GLX::Testing::SameFloats;
using Vantor::GLX::Testing::Strings;

// The length is written out and must match the literal: 14 characters without the closing zero.
// Change both together when the name changes.
constexpr Vantor::WStringView kSheet{L"orv-styles.txt", 14};

class ShellSheet : public ShellSheetTest {
 protected:
  /// A face of an embedded font file.
  Font::FaceDesc Face(const wchar_t* file, float size, unsigned char mode, bool antialias) const {
    // One size serves as both width and height. The remaining settings must equal those of the
    // sheet's rule, or the lookup in the font test yields a different font.
    Font::FaceDesc face;
    face.data = Vantor::GLX::Detail::RetrieveBlob(*mPool, Vantor::WStringView(file));
    face.size = {size, size};
    face.mode = mode;
    face.antialias = antialias;
    return face;
  }
  // Looks the font up by type and name, starting at the given style. The tests compare the result
  // with the null font to tell whether the name was really found.
  static Font* FontOf(Style& style, const char* name) {
    return static_cast<Font*>(style.FindResource(Vantor::RunTimeTypeIndex<Font>::value, Key32(name)));
  }
};

TEST_F(ShellSheet, ReadsWithItsIdAndNoErrorAndItsBlocksInOrder) {
  const Reference<StyleSheet> sheet = Read(kSheet);
  EXPECT_EQ(sheet->GetID(), Key32("orv"));
  EXPECT_EQ(sheet->GetError(), nullptr);
  // The list is in sheet order, so moving a block in the sheet fails here as well as adding or
  // removing one.
  EXPECT_EQ(ChildIds(*sheet), KeysOf({"DragOver", "Menu", "Dialog", "LargeDialog", "Section", "PropertySection",
                                      "Prefs", "Overlay", "Wizard", "Paragraph", "Message", "Busy", "Notifications"}));
  // The first log line is fetched only when the check fails, so indexing the list is fine while it
  // is empty.
  EXPECT_TRUE(mLog.GetLines().empty()) << mLog.GetLines()[0];
}

// Describes the faces by hand and asks for the font made of them. The sheet's rule is right when
// it leads to the same font object.
TEST_F(ShellSheet, FontRulesMakeTheFacesTheyName) {
  const Reference<StyleSheet> sheet = Read(kSheet);
  struct Case {
    const char* name;
    std::vector<Font::FaceDesc> faces;
  };
  // The order of faces counts: RobotoRegularLarge has the regular face first and the bold one as
  // its fallback. RobotoMedium is made from the bold file.
  const Case cases[] = {
      {"RobotoSmall", {Face(L"roboto-regular.ttf", 12, 0, false)}},
      {"RobotoRegular", {Face(L"roboto-regular.ttf", 12, 1, true)}},
      {"RobotoMedium", {Face(L"roboto-bold.ttf", 12, 1, false)}},
      {"RobotoLightLarge", {Face(L"roboto-light.ttf", 14, 1, true)}},
      {"RobotoRegularLarge", {Face(L"roboto-regular.ttf", 14, 1, true), Face(L"arialbd.ttf", 14, 0, true)}},
  };
  for (const Case& c : cases) {
    // Proves that the font data was found before fonts are compared, since two fonts built from
    // missing data could agree as well.
    for (const Font::FaceDesc& face : c.faces) ASSERT_GT(face.data->GetValue().GetSize(), 0u) << c.name;
    Font* font = FontOf(*sheet, c.name);
    // Rules out the null font first, so that the equality below cannot hold merely because both
    // sides are null.
    EXPECT_NE(font, Vantor::Detail::NullInstance<Font>::instance) << c.name;
    EXPECT_EQ(font, Font::Retrieve({c.faces.data(), static_cast<unsigned int>(c.faces.size())})) << c.name;
  }
}

// The rule's set is found under the rule's name, but the image inside is keyed by its file name.
TEST_F(ShellSheet, TheLogoRuleMakesOneImageOfTheLogo) {
  const Reference<StyleSheet> sheet = Read(kSheet);
  Vantor::Object* found = sheet->FindResource(Vantor::RunTimeTypeIndex<ImageSet>::value, Key32("logo"));
  ASSERT_NE(found, nullptr);
  const ImageSet& logo = static_cast<const ImageSet&>(*found);
  ASSERT_EQ(logo.GetValue().GetSize(), 1u);
  EXPECT_EQ(logo.GetValue()[0].key, Key32("logo.png"));
}

// The header gave the logo only a height, so it stretched across the whole
// header: a white blur over the dialog's title.
TEST_F(ShellSheet, TheDialogHeaderDrawsTheLogoSquareAtTheRightInsideItsPadding) {
  const Reference<StyleSheet> sheet = Read(kSheet);
  // Held from here to the end of the test, because the header is compiled and its layers are
  // aligned below.
  const Vantor::GLX::Core::Context access;
  Style& header = *FindStyle(*sheet, "Dialog > header");
  const auto& layers = Vantor::GLX::Detail::CompiledStyleOf(header).GetForegroundLayers();
  // Asserted because the layers are indexed: the title text is layer 0 and the logo is layer 1.
  ASSERT_EQ(layers.GetSize(), 2u);
  ASSERT_TRUE(layers[1]->IsA<Vantor::GLX::Detail::ImageLayer>());
  const auto& logo = static_cast<const Vantor::GLX::Detail::ImageLayer&>(*layers[1]);
  const Reference<Vantor::GLX::Object> object(*new (Vantor::Heap{}) Vantor::GLX::Object());
  // The size a header has in the sheet: the dialog's width of 320 and the header's height of 56.
  object->SetSize({320, 56});
  // The layer itself is shared and const, so the placement for this object goes into a separate
  // state. OnAlign fills it, and nothing has to be drawn to read it.
  Reference<Vantor::Object> state(&logo.CreateState(*object));
  float unused = 0;
  logo.OnAlign(*object, state, unused);
  const auto& placed = static_cast<const Vantor::GLX::Detail::ImageObjectData&>(*state);
  EXPECT_EQ(placed.size.width, 24.0f);
  EXPECT_EQ(placed.size.height, 24.0f);
  // The right edge less the padding of 28 and the logo's width of 24 gives 268.
  EXPECT_EQ(placed.position.x, 320.0f - 28.0f - 24.0f);
  // The header's 56 less the logo's 24 leaves 32, so 16 above and 16 below centre it.
  EXPECT_EQ(placed.position.y, 16.0f);
  const auto& title = static_cast<const Vantor::GLX::Detail::TextLayer&>(*layers[0]);
  EXPECT_EQ(title.GetRecord().indent.left, 28.0f) << "the title stands inside the same padding";
}

// Compares the geometry of the blocks with a table, then checks that the listed states and nested
// blocks exist. A deliberate change of a size in the sheet needs the same change here.
TEST_F(ShellSheet, BlocksHoldTheirChildrenStatesAndGeometry) {
  const Reference<StyleSheet> sheet = Read(kSheet);
  struct Case {
    const char* path;
    const char* property;
    std::vector<float> values;
  };
  // A block has one row for each property checked, so a path may appear more than once. The values
  // stand in the order the sheet gives them, as in 28 then 12 for the padding of the dialog's
  // header.
  const Case cases[] = {
      {"DragOver", "opacity", {0.25f}},
      {"Menu", "padding", {3}},
      {"Menu > x", "size", {16}},
      {"Menu > y", "size", {16}},
      {"Menu > item", "size", {26}},
      {"Menu > item", "max", {256}},
      {"Menu > folder", "size", {25}},
      {"Menu > option", "size", {26}},
      {"Menu > separator", "size", {8}},
      {"Dialog", "size", {320}},
      {"Dialog > header", "size", {56}},
      {"Dialog > header", "padding", {28, 12}},
      {"Dialog > body", "padding", {28, 16}},
      {"Dialog > footer", "padding", {24, 16}},
      {"Dialog > footer > Button", "size", {72, 28}},
      {"Dialog > footer > Button", "margin", {4, 0}},
      {"LargeDialog", "size", {320, 448}},
      {"LargeDialog > footer > Button", "size", {72, 28}},
      {"Section", "margin", {0, 0, 0, 12}},
      {"Section > header", "size", {40}},
      {"Section > body > List", "indent", {18}},
      {"Section > body > List", "size", {48}},
      {"Section > body > List > content", "item-size", {24}},
      {"Section > body > List > y", "size", {16}},
      {"Section > body > List > y", "margin", {-16, 0, 0, 0}},
      {"Section > body > List > item", "size", {24}},
      {"Section > body > List > KeyValueItem", "size", {24}},
      {"Section > body > List > node > body", "margin", {16, 0, 0, 0}},
      {"Section > body > ButtonBar", "size", {28}},
      {"Section > body > ButtonBar", "padding", {0, 0, 8, 0}},
      {"PropertySection", "margin", {0, 0, 0, 12}},
      {"PropertySection > body", "padding", {4}},
      {"PropertySection > body > Item", "size", {26}},
      {"PropertySection > body > Info", "size", {26}},
      {"PropertySection > body > Popup", "indent", {-4, 0, -10, 0}},
      {"PropertySection > body > TextEdit", "indent", {-4, 0, -10, 0}},
      {"PropertySection > body > Option", "size", {26}},
      {"PropertySection > body > Option > disabled", "opacity", {0.5f}},
      {"PropertySection > body > Action", "size", {28}},
      {"Prefs", "margin", {0, -16, 0, 0}},
      {"Prefs", "size", {0, 348}},
      {"Prefs > header", "margin", {0, 0, 0, 8}},
      {"Prefs > header", "size", {44}},
      {"Prefs > header", "padding", {-8, 0}},
      {"Prefs > body", "padding", {0}},
      {"Wizard", "size", {320}},
      {"Wizard > body", "size", {368, 292}},
      {"Wizard > Page", "padding", {0, 0, 0, 8}},
      {"Wizard > Page > header", "size", {40}},
      {"Wizard > InputSection", "margin", {0, 4, 0, 12}},
      {"Wizard > InputSection > key", "size", {36}},
      {"Wizard > InputSection > value", "size", {40}},
      {"Wizard > Option", "margin", {0, 8, 0, 0}},
      {"Wizard > Option", "size", {20}},
      {"Wizard > ActionButton", "size", {40}},
      {"Wizard > ActionButton", "margin", {0, 4, 0, 12}},
      {"Paragraph", "margin", {0, 10, 16, 10}},
      {"Message", "margin", {12, 8}},
      {"Busy", "size", {96}},
      {"Notifications", "margin", {10, 8}},
      {"Notifications", "opacity", {0.8f}},
      {"Notifications > Item", "margin", {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    Style* style = FindStyle(*sheet, c.path);
    // Stops the whole test at the first missing block, since the next line dereferences it. The
    // path in the message tells which one it was.
    ASSERT_NE(style, nullptr) << c.path;
    EXPECT_TRUE(SameFloats(Floats(*style, c.property), c.values)) << c.path << " " << c.property;
  }
  // These are checked for presence alone. A path such as "Menu > option > hover > selected" is
  // followed child by child, so a combined state is a state nested in another.
  const char* states[] = {"Menu > item > hover",
                          "Menu > option > hover > selected",
                          "Menu > option > selected > disabled",
                          "Menu > option > focused > selected",
                          "Dialog > footer > Button > disabled",
                          "Section > header > tab > selected",
                          "PropertySection > body > Item > Warning",
                          "PropertySection > body > Item > Error",
                          "PropertySection > body > Info > key > disabled",
                          "PropertySection > body > TextEdit > value > content > used",
                          "PropertySection > body > TextEdit > value > content > active",
                          "PropertySection > body > Option > hover > selected",
                          "Overlay > entering",
                          "Wizard > InputSection > value > focused",
                          "Wizard > ActionButton > value > disabled",
                          "Busy > Logo"};
  // Nothing is dereferenced here, so the loop carries on and reports all missing paths in one run.
  for (const char* path : states) EXPECT_NE(FindStyle(*sheet, path), nullptr) << path;
  // Being found by name is not enough: the block must also be marked as a state and not be an
  // ordinary child.
  EXPECT_TRUE(FindStyle(*sheet, "Menu > option > selected")->IsState());
}

// Compiles the whole tree, so a layer whose kind is not registered shows up as a null layer even
// in blocks that no other test touches.
TEST_F(ShellSheet, EveryBlockCompilesIntoLayersOfKnownKindsWithTheSheetsFonts) {
  const Reference<StyleSheet> sheet = Read(kSheet);
  const CompiledLayers compiled = CompileEveryBlock(*sheet);
  EXPECT_EQ(compiled.unknown, 0u) << "layers of an unknown kind";
  // Lower bounds, not exact counts: they make sure the walk really went through the sheet, as zero
  // unknown layers would also hold for an empty one.
  EXPECT_GT(compiled.blocks, 100u);
  EXPECT_GT(compiled.layers, 100u);
  EXPECT_TRUE(mLog.GetLines().empty()) << mLog.GetLines()[0];
}

/// The record of the only foreground layer of style, a text layer; null otherwise.
const Vantor::GLX::Detail::TextProperties* ForegroundText(Style& style) {
  // Compiles the style, so the caller must hold a graphics access. The result points into the
  // compiled layer and is valid only as long as that layer lives.
  const auto& layers = Vantor::GLX::Detail::CompiledStyleOf(style).GetForegroundLayers();
  // The count is tested first, so the index is not used on an empty list.
  if (layers.GetSize() != 1 || !layers[0]->IsA<Vantor::GLX::Detail::TextLayer>()) return nullptr;
  return &static_cast<const Vantor::GLX::Detail::TextLayer&>(*layers[0]).GetRecord();
}

TEST_F(ShellSheet, AnEmptyTextFieldShowsTheHintTextAndAUsedOneItsOwn) {
  const Reference<StyleSheet> sheet = Read(kSheet);
  // Covers both calls of ForegroundText below.
  const Vantor::GLX::Core::Context access;
  Style* content = FindStyle(*sheet, "PropertySection > body > TextEdit > value > content");
  ASSERT_NE(content, nullptr);
  const Vantor::GLX::Detail::TextProperties* empty = ForegroundText(*content);
  ASSERT_NE(empty, nullptr);
  // The literal key says that the text comes from the sheet itself, here the hint compared on the
  // next line.
  EXPECT_EQ(empty->valueKey, Vantor::GLX::Detail::TextLayerProperties::kLiteralKey);
  EXPECT_EQ(empty->value->GetValue(), Vantor::WString(L"[Enter Value]"));
  // The search starts at the content block, so this is its own "used" state.
  const Vantor::GLX::Detail::TextProperties* used = ForegroundText(*FindStyle(*content, "used"));
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used->valueKey, Key32()) << "the field's own text";
  EXPECT_EQ(used->font.Get(), FontOf(*sheet, "RobotoMedium"));
}

// Writes a second sheet that includes the shell's by name and inherits two of its blocks, then
// checks that sizes, children and fonts come through. The path "orv > Dialog" starts with the
// included sheet's ID.
TEST_F(ShellSheet, ASheetThatIncludesItUsesItsFontsAndInheritsItsBlocks) {
  const Reference<StyleSheet> shell = Read(kSheet);
  const Reference<StyleSheet> product = Read(Write("product.txt", R"sheet(#propertysheet
id: product;
include: "orv-styles.txt";
Panel:
{
	inherit: orv > Dialog;
	fg: [ "Text(font: RobotoSmall)" ];
	Choice: { inherit: orv > Menu; };
};
)sheet")
                                                 .GetView());
  EXPECT_EQ(product->GetError(), nullptr);
  ASSERT_EQ(product->GetIncludes().GetSize(), 1u);
  // Compares the sheet objects, so a second reading of the same file would fail even with equal
  // contents.
  EXPECT_EQ(product->GetIncludes()[0], shell) << "the one sheet of the pool";
  Style* panel = FindStyle(*product, "Panel");
  ASSERT_NE(panel, nullptr);
  // Panel sets no size of its own, so 320 can only come from Dialog.
  EXPECT_TRUE(SameFloats(Floats(*panel, "size"), {320}));
  // The button is declared two levels below Dialog and not in Panel, so inheritance has to reach
  // nested blocks too.
  ASSERT_NE(FindStyle(*panel, "footer > Button"), nullptr);
  EXPECT_TRUE(SameFloats(Floats(*FindStyle(*panel, "footer > Button"), "size"), {72, 28}));
  // Choice inherits from a different block than the Panel around it: the padding of 3 is Menu's,
  // whereas Dialog has no such row above.
  EXPECT_TRUE(SameFloats(Floats(*FindStyle(*panel, "Choice"), "padding"), {3}));
  EXPECT_EQ(FontOf(*panel, "RobotoSmall"), FontOf(*shell, "RobotoSmall"));
  // Two failed lookups would also be equal, so the null font is excluded separately.
  EXPECT_NE(FontOf(*panel, "RobotoSmall"), Vantor::Detail::NullInstance<Font>::instance);
}

// U+1D5D4, a mathematical sans-serif bold A, is in the bold face only.
TEST_F(ShellSheet, AGlyphTheRegularFaceLacksComesFromTheFallbackFace) {
  const Reference<StyleSheet> sheet = Read(kSheet);
  const Vantor::GLX::Core::Context access;
  // The code point lies above 16 bits and fits a single character only where wchar_t has 32 bits,
  // as on Linux. The zero ends the string.
  const wchar_t glyph[] = {static_cast<wchar_t>(0x1D5D4), 0};
  // The two faces repeat the settings of RobotoRegularLarge, so widths measured with each alone
  // can be compared with those of the combined font.
  const Font::FaceDesc regular = Face(L"roboto-regular.ttf", 14, 1, true);
  const Font::FaceDesc bold = Face(L"arialbd.ttf", 14, 0, true);
  const float large = FontOf(*sheet, "RobotoRegularLarge")->GetTextWidth(glyph);
  const float boldOnly = Font::Retrieve({&bold, 1})->GetTextWidth(glyph);
  const float regularOnly = Font::Retrieve({&regular, 1})->GetTextWidth(glyph);
  // A width of zero would let the next check pass without any glyph being found.
  EXPECT_GT(boldOnly, 0);
  EXPECT_FLOAT_EQ(large, boldOnly);
  // If both faces gave the same width, the equality above could not tell which of them had
  // supplied the glyph.
  EXPECT_NE(regularOnly, boldOnly) << "the regular face shows its missing glyph";
  // The opposite case: an ordinary letter has to keep the width of the regular face, so the
  // fallback must not take over glyphs the first face has.
  EXPECT_FLOAT_EQ(FontOf(*sheet, "RobotoRegularLarge")->GetTextWidth(L"A"),
                  Font::Retrieve({&regular, 1})->GetTextWidth(L"A"))
      << "what the regular face has comes from it";
}

}  // namespace
}  // namespace ORV::Testing
