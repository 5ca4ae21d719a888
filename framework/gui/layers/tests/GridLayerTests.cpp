#include "framework/gui/layers/GridLayer.h"

#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

class GridLayerTest : public HeldLibraryTest {
 protected:
  Reference<const Detail::Layer> Make(const std::string& text) { return MakeLayer(text, *mStyle); }

  Reference<Style> mStyle = MakeStyle();
};

struct GridCase {
  const char* text;
  Key32 key;
  unsigned int index;
  float colourRed, textRed, minimumSpacing, indent;
  Point textOffset;
  std::vector<std::string> log;
};

TEST_F(GridLayerTest, LayerStringsGiveTheirRecordsAndVariant) {
  const GridCase cases[] = {
      {"Grid()", Key32(), 0, 1, 1, 128, 0, {0, 0}, {}},
      {"Grid(id: &ruler)", Key32("ruler"), 0, 1, 1, 128, 0, {0, 0}, {}},
      {"Grid(id: {ruler})", Key32("ruler"), 0, 1, 1, 128, 0, {0, 0}, {"{id} is deprecated"}},
      {"Grid(id: ruler)", Key32(), 0, 1, 1, 128, 0, {0, 0}, {}},
      {"Grid(id: &)", Key32(), 0, 1, 1, 128, 0, {0, 0}, {}},
      {"Grid(colour: 51; minpx: 40; indent: 3)", Key32(), 0, 0.2f, 0.2f, 40, 3, {0, 0}, {}},
      {"Grid(colour: 51; text-colour: 102; text-offset: 4)", Key32(), 0, 0.2f, 0.2f, 128, 0, {0, 0}, {}},
      {"Grid(font: none; text-colour: 102; text-offset: 4,5)", Key32(), 1, 1, 0.4f, 128, 0, {4, 5}, {}},
      {"Grid(font: none; text-offset: 4)", Key32(), 1, 1, 1, 128, 0, {4, 4}, {}},
      {"Grid(dotted: true)", Key32(), 2, 1, 1, 128, 0, {0, 0}, {}},
      {"Grid(dotted: yes)", Key32(), 0, 1, 1, 128, 0, {0, 0}, {}},
      {"Grid(dotted: true; font: none; powerfade: 1)", Key32(), 3, 1, 1, 128, 0, {0, 0}, {}},
  };
  for (const GridCase& c : cases) {
    const LogCapture capture;
    const Reference<const Detail::Layer> layer = Make(c.text);
    ASSERT_TRUE(layer->IsA<Grid::Layer>()) << c.text;
    const Grid::Layer& grid = static_cast<const Grid::Layer&>(*layer);
    const Grid::Layer::Properties& properties = grid.GetProperties();
    EXPECT_EQ(grid.GetIndex(), c.index) << c.text;
    EXPECT_TRUE(grid.NeedsState()) << c.text;
    EXPECT_EQ(properties.gridKey, c.key) << c.text;
    EXPECT_FLOAT_EQ(properties.colour.red, c.colourRed) << c.text;
    EXPECT_FLOAT_EQ(properties.textColour.red, c.textRed) << c.text;
    EXPECT_FLOAT_EQ(properties.minimumSpacing, c.minimumSpacing) << c.text;
    EXPECT_FLOAT_EQ(properties.indent, c.indent) << c.text;
    EXPECT_FLOAT_EQ(properties.textOffset.x, c.textOffset.x) << c.text;
    EXPECT_FLOAT_EQ(properties.textOffset.y, c.textOffset.y) << c.text;
    EXPECT_EQ(capture.GetLines(), c.log) << c.text;
    if (!c.log.empty()) EXPECT_EQ(capture.GetTypes()[0], Debug::kLogDeprecated) << c.text;
  }
}

TEST_F(GridLayerTest, StateSharesTheObjectsGridOrStoresADefaultOne) {
  const Reference<const Detail::Layer> layer = Make("Grid(id: &ruler)");
  Reference<GLX::Object> bare(new (Heap{}) GLX::Object());
  Reference<Vantor::Object> state(layer->CreateState(*bare));
  Grid* stored = Data::Detail::Setter<Grid>::Get(*bare, "ruler");
  ASSERT_NE(stored, nullptr);
  const auto& data = static_cast<const Grid::Layer::ObjectData&>(*state);
  EXPECT_EQ(data.grid.Get(), stored);
  EXPECT_FALSE(stored->GetAxis());
  EXPECT_FLOAT_EQ(stored->GetUnit(), 1);
  EXPECT_FLOAT_EQ(stored->GetOrigin(), 0);

  Reference<GLX::Object> ruled(new (Heap{}) GLX::Object());
  Grid& own = *new (Heap{}) Grid(true);
  Data::Detail::Setter<Grid>::Set(*ruled, "ruler", own);
  Reference<Vantor::Object> shared(layer->CreateState(*ruled));
  EXPECT_EQ(static_cast<const Grid::Layer::ObjectData&>(*shared).grid.Get(), &own);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
