/*
 * Reads small sheets and compares the fonts their blocks produce with fonts requested straight
 * from Font::Retrieve. The comparison is by address, which works because equal descriptions yield
 * one shared font from the font table. A block without a usable path still stores something, the
 * null font, so an absent name and an empty block can be told apart.
 */
#include "framework/gui/library/Style.h"

#include "framework/gui/library/tests/StyleSheetFixture.h"
#include "framework/gui/render/Font.h"
#include "framework/gui/render/FontTable.h"
#include "framework/gui/render/tests/FontTesting.h"

#include <gtest/gtest.h>

#include <string>

// A sheet's "@Font" blocks read into the library's fonts: the real builder,
// not the stand-in of the other style-sheet tests.

namespace Vantor::GLX::Testing {
namespace {

using Detail::Font;

class FontBlockTest : public StyleSheetTest {
 protected:
  void SetUp() override {
    StyleSheetTest::SetUp();
    mResources.reset();
  }

  /// The font stored under name in sheet, or null.
  static Vantor::Object* FontOf(Style& sheet, const char* name) {
    // A null pointer means that the name is not stored. A block without a path gives the null
    // font's address instead.
    return sheet.FindResource(RunTimeTypeIndex<Font>::value, Key32(name));
  }
  /// The fixture font as face descriptions would ask for it directly.
  Font* Direct(Size size, unsigned char mode, bool antialias) const {
    // Retrieve takes a list of faces, and this passes a list of one.
    Font::FaceDesc face;
    face.data = Detail::RetrieveBlob(*mPool, Wide(kFixtureFont).GetView());
    face.size = size;
    face.mode = mode;
    face.antialias = antialias;
    return Font::Retrieve({&face, 1});
  }
};

TEST_F(FontBlockTest, FontBlocksBecomeTheLibrarysFontsWithTheirValues) {
  const std::string path = "\"" + kFixtureFont + "\"";
  const Reference<StyleSheet> sheet = Read(Write("fonts.txt", "@Font Small: { path: " + path + "; size: 12; };\n"
                                                              "@Font Same: { path: " + path + "; size: 12; };\n"
                                                              "@Font Large: { path: " + path +
                                                              "; size: 12.25, 12.5; render: crisp; antialias: true; };\n"
                                                              "@Font Nameless: { size: 12; };\n"
                                                              "Label: { size: 3; };\n"));
  Vantor::Object* small = FontOf(*sheet, "Small");
  ASSERT_NE(small, nullptr);
  EXPECT_TRUE(small->IsA<Font>());
  // A single size counts for both directions, so 12 becomes {12, 12}. Without render and antialias
  // the block means mode 0 and no antialiasing.
  EXPECT_EQ(small, Direct({12, 12}, 0, false));
  EXPECT_EQ(FontOf(*sheet, "Same"), small) << "equal blocks share one font";
  EXPECT_EQ(FontOf(*sheet, "Large"), Direct({12.25f, 12.5f}, 2, true)) << "size pair, render mode and antialias read";
  EXPECT_NE(FontOf(*sheet, "Large"), small);
  EXPECT_EQ(FontOf(*sheet, "Nameless"), Vantor::Detail::NullInstance<Font>::instance) << "no path: the null font";
  // Small and Same share one entry and Large is the second. The null font takes no entry, and the
  // Direct calls found fonts that were already there.
  EXPECT_EQ(Detail::GetFontTable().GetSize(), 2u);
  EXPECT_TRUE(sheet->HoldsResources());
  Style* label = sheet->FindChild(Key32("Label"));
  ASSERT_NE(label, nullptr);
  // Label has no font of its own, so the search goes on from it to the sheet above.
  EXPECT_EQ(label->FindResource(RunTimeTypeIndex<Font>::value, Key32("Small")), small) << "found up the tree";
}

TEST_F(FontBlockTest, TheLibraryMarksFontsAsResources) {
  EXPECT_EQ(kResourceRTTIDs[0], RunTimeTypeIndex<Font>::value);
  const Reference<StyleSheet> plain = Read(Write("plain.txt", "Label: { size: 3; };\n"));
  EXPECT_FALSE(plain->HoldsResources());
  const Reference<StyleSheet> nameless = Read(Write("nameless.txt", "@Font Nameless: { size: 12; };\n"));
  // What counts is that an entry is stored, not whether its font can draw.
  EXPECT_TRUE(nameless->HoldsResources()) << "the null font is a font too";
}

}  // namespace
}  // namespace Vantor::GLX::Testing
