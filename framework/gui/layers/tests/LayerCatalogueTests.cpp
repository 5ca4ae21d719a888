/*
 * Checks the way from a layer string to a finished layer: the kind its name selects, the table and
 * index of its implementation, and the record its properties fill. One large table pairs strings
 * with checks that run on the layer made from them. The other tests cover what surrounds that
 * step: the factory a library holds, layer lists compiled into styles, gradients built in advance
 * through the shared colour workspaces, and functions stored in an object for graphic layers.
 * Strings that name no known kind give one shared null layer, which is recognised by its address.
 */
#include "framework/gui/layers/BarGraphLayer.h"
#include "framework/gui/layers/BorderLayer.h"
#include "framework/gui/layers/BoxGridLayer.h"
#include "framework/gui/layers/CircleLayer.h"
#include "framework/gui/layers/FillLayer.h"
#include "framework/gui/layers/GradientLayer.h"
#include "framework/gui/layers/GraphicLayer.h"
#include "framework/gui/layers/InnerShadowLayer.h"
#include "framework/gui/layers/LineLayer.h"
#include "framework/gui/layers/PotiLayer.h"
#include "framework/gui/layers/ShadowGlowLayer.h"
#include "framework/gui/layers/TriangleLayer.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/Workspaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Vantor::GLX::Testing {
namespace {

using namespace Detail;

class LayerCatalogueTest : public HeldLibraryTest {
 protected:
  /// The layer the string stands for, made as a style's list makes it.
  Reference<const Layer> Make(const std::string& text) { return MakeLayer(text, *mStyle); }

  // The style the strings are made against; some tests also put layer lists into it and compile
  // it.
  Reference<Style> mStyle = MakeStyle();
};

// Compares with a tolerance for rounding, as the expected channels are mostly quotients such as 56
// / 255.
void ExpectColour(const Colour& colour, float red, float green, float blue, float alpha) {
  EXPECT_FLOAT_EQ(colour.red, red);
  EXPECT_FLOAT_EQ(colour.green, green);
  EXPECT_FLOAT_EQ(colour.blue, blue);
  EXPECT_FLOAT_EQ(colour.alpha, alpha);
}

// Compares exactly, in the order left, top, right, bottom. It also serves for widths, corners and
// roundness, which are kept as margins too.
void ExpectMargin(const Margin& margin, float left, float top, float right, float bottom) {
  EXPECT_EQ(margin.left, left);
  EXPECT_EQ(margin.top, top);
  EXPECT_EQ(margin.right, right);
  EXPECT_EQ(margin.bottom, bottom);
}

/// Checks a layer as Kind: its table, index and state need, then its record.
template <class Kind>
std::function<void(const Layer&)> Is(unsigned int table, unsigned int index,
                                     std::function<void(const typename Kind::Record&)> record) {
  // Captures by copy, because the function is stored in the case table and runs long after the
  // arguments of Is are gone.
  return [=](const Layer& layer) {
    // ASSERT leaves the lambda on a wrong kind, so the cast below is not reached with another
    // type.
    ASSERT_TRUE(layer.IsA<Kind>()) << layer.GetClass().GetName();
    const auto& kind = static_cast<const Kind&>(layer);
    EXPECT_EQ(kind.GetTable(), table);
    EXPECT_EQ(kind.GetIndex(), index);
    // The virtual answer of the layer has to agree with what its kind works out from the index
    // alone.
    EXPECT_EQ(layer.NeedsState(), Kind::NeedsState(index));
    record(kind.GetRecord());
  };
}

// Pairs a layer string with the function that checks the layer made from it.
struct CatalogueCase {
  const char* text;
  std::function<void(const Layer&)> check;
};

// Built before the tests start. The checks that use the library look at it when they run, so the
// table itself needs no library.
const CatalogueCase kCatalogueCases[] = {
    {"CircleFill(indent: 10,3; align: right; size: 6; colour: 56)",
     Is<CircleLayer>(0, 0x17,
                     [](const CircleProperties& r) {
                       EXPECT_EQ(r.alignment, kAlignRight);
                       // One number for size sets both width and height.
                       EXPECT_EQ(r.width, 6);
                       EXPECT_EQ(r.height, 6);
                       // Two numbers give the horizontal and then the vertical sides.
                       ExpectMargin(r.indent, 10, 3, 10, 3);
                       // One number for a colour is a grey of that level, fully opaque.
                       ExpectColour(r.colour, 56 / 255.0f, 56 / 255.0f, 56 / 255.0f, 1);
                       EXPECT_EQ(r.range, 1);
                       EXPECT_EQ(r.start, 0);
                     })},
    {"Circle(colour: 220; width: 14)", Is<CircleLayer>(0, 0,
                                                       [](const CircleProperties& r) {
                                                         EXPECT_EQ(r.range, 1);
                                                         // For this kind the width property is the thickness
                                                         // of the line; the index of 0 shows that it does not
                                                         // count as a width of the layer.
                                                         EXPECT_EQ(r.lineWidth, 14);
                                                       })},
    {"Circle(range: 0.75; start: 0.125; range-mod: &)", Is<CircleLayer>(0, 0x60,
                                                                        [](const CircleProperties& r) {
                                                                          EXPECT_EQ(r.range, 0.75f);
                                                                          EXPECT_EQ(r.start, 0.125f);
                                                                          // A bare & leaves the key at its default, so the key
                                                                          // alone does not tell this case from a layer without
                                                                          // range-mod; the index does.
                                                                          EXPECT_EQ(r.rangeKey, Key32());
                                                                        })},
    {"Line(position: far; axis: y; width: 1; colour: 200)", Is<LineLayer>(LineLayer::kFar, 0x30,
                                                                          [](const LineProperties& r) {
                                                                            EXPECT_EQ(r.lineWidth, 1);
                                                                            // A line with a given width is not shifted. Compare
                                                                            // the next case, which leaves the width out.
                                                                            EXPECT_EQ(r.shift, 0);
                                                                          })},
    {"Line(axis: y; colour: 200)", Is<LineLayer>(LineLayer::kNear, 0x10,
                                                 [](const LineProperties& r) {
                                                   // Without a width the line is as thin as the densest
                                                   // output can show: a factor of 2 would give a width
                                                   // of 0.5.
                                                   EXPECT_EQ(r.lineWidth, 1 / library->GetMaxDensityFactor())
                                                       << "one physical pixel";
                                                   // The default line is moved by half its own width,
                                                   // here towards the positive side: a width of 0.5
                                                   // would give a shift of 0.25.
                                                   EXPECT_EQ(r.shift, r.lineWidth / 2);
                                                 })},
    {"Line(position: center; dotted: no; offset: &shift)",
     Is<LineLayer>(LineLayer::kCentre, 0xC1,
                   [](const LineProperties& r) {
                     // The key is made from the name without its &.
                     EXPECT_EQ(r.offsetKey, Key32("shift"));
                     // A bound offset is kept as a key and does not go into the indent.
                     ExpectMargin(r.indent, 0, 0, 0, 0);
                   })},
    {"Line(offset: &bar2)", Is<LineLayer>(LineLayer::kNear, 0x81,
                                          [](const LineProperties& r) {
                                            // A digit in the name is part of the name and not
                                            // taken as a number for the indent.
                                            ExpectMargin(r.indent, 0, 0, 0, 0);
                                          })},
    {"Line(position: far)", Is<LineLayer>(LineLayer::kFar, 0,
                                          [](const LineProperties& r) {
                                            EXPECT_EQ(r.shift, -r.lineWidth / 2)
                                                << "the far side's half pixel lies the other way";
                                          })},
    {"Shadow()", Is<ShadowGlowLayer>(0, 0,
                                     [](const ShadowGlowProperties& r) {
                                       // The default shadow reaches 2 beyond the object on each
                                       // side, half of its width of 4.
                                       ExpectMargin(r.indent, -2, -2, -2, -2);
                                       ExpectMargin(r.widths, 4, 4, 4, 4);
                                       ExpectMargin(r.roundness, 1, 1, 1, 1);
                                       ExpectColour(r.colour, 0, 0, 0, 128 / 255.0f);
                                       // The edge is the shadow's colour with alpha 0, which it
                                       // fades to.
                                       ExpectColour(r.edge, 0, 0, 0, 0);
                                       EXPECT_FALSE(r.fill);
                                     })},
    {"Shadow(width: 16)", Is<ShadowGlowLayer>(0, 0,
                                              [](const ShadowGlowProperties& r) {
                                                // The outward indent stays at -2 although the width
                                                // is now 16, so it is not worked out from the width
                                                // given.
                                                ExpectMargin(r.indent, -2, -2, -2, -2);
                                                ExpectMargin(r.widths, 16, 16, 16, 16);
                                              })},
    {"Glow(size: 10,6; fill: true; colour: 255,0,0)", Is<ShadowGlowLayer>(0, 0x06,
                                                                          [](const ShadowGlowProperties& r) {
                                                                            ExpectMargin(r.indent, -8, -8, -8, -8);
                                                                            // The widths come out at half the size, 10 / 2 = 5
                                                                            // across and 6 / 2 = 3 down.
                                                                            ExpectMargin(r.widths, 5, 3, 5, 3);
                                                                            // The edge keeps the red of the colour and drops
                                                                            // just the alpha, so the fade does not pass through
                                                                            // black.
                                                                            ExpectColour(r.edge, 1, 0, 0, 0);
                                                                            EXPECT_TRUE(r.fill);
                                                                          })},
    {"InnerGlow(colour: &glow)", Is<InnerShadowLayer>(0, 0,
                                                      [](const InnerShadowProperties& r) {
                                                        // An inner glow without a width gets 8 on each side.
                                                        ExpectMargin(r.widths, 8, 8, 8, 8);
                                                        // The key is recorded, yet the index stays 0: a
                                                        // bound colour picks no other implementation for
                                                        // this kind.
                                                        EXPECT_EQ(r.colourKey, Key32("glow"));
                                                      })},
    {"InnerShadow(width: 1,2)", Is<InnerShadowLayer>(0, 0,
                                                     [](const InnerShadowProperties& r) {
                                                       // Two widths are left and right, then top and
                                                       // bottom.
                                                       ExpectMargin(r.widths, 1, 2, 1, 2);
                                                       ExpectColour(r.colour, 0, 0, 0, 128 / 255.0f);
                                                     })},
    {"TriFill(direction: left)", Is<TriangleLayer>(0, 0x10,
                                                   [](const TriangleProperties& r) {
                                                     EXPECT_EQ(r.direction, kAlignLeft);
                                                     // The triangle is the library's own for that
                                                     // direction, compared by address, so layers share
                                                     // it.
                                                     EXPECT_EQ(r.triangle.Get(), &library->GetTriangle(kAlignLeft));
                                                   })},
    {"TriFill(direction: sideways)", Is<TriangleLayer>(0, 0x10,
                                                       [](const TriangleProperties& r) {
                                                         // A direction that is not known falls back to the
                                                         // top, and the triangle follows it.
                                                         EXPECT_EQ(r.direction, kAlignTop);
                                                         EXPECT_EQ(r.triangle.Get(), &library->GetTriangle(kAlignTop));
                                                       })},
    {"Gradient(axis: y; from: 45,44,42;to: 23,22,21)",
     Is<GradientLayer>(0, 0,
                       [](const GradientProperties& r) {
                         // Axis y makes the colours run from top to bottom.
                         EXPECT_TRUE(r.vertical);
                         ExpectColour(r.from, 45 / 255.0f, 44 / 255.0f, 42 / 255.0f, 1);
                         ExpectColour(r.to, 23 / 255.0f, 22 / 255.0f, 21 / 255.0f, 1);
                         // A plain gradient has its graphic built when the layer is made, so the
                         // record holds a real one.
                         EXPECT_NE(r.graphic.Get(), Vantor::Detail::NullInstance<System::Graphic>::instance);
                       })},
    {"Gradient(corner: 4; from: 1)",
     Is<GradientLayer>(0, 0x08,
                       [](const GradientProperties& r) {
                         EXPECT_FALSE(r.vertical);
                         // A missing to colour is opaque white.
                         ExpectColour(r.to, 1, 1, 1, 1);
                         ExpectMargin(r.corners, 4, 4, 4, 4);
                         // With corners no graphic is built in advance, and the record keeps the
                         // null one.
                         EXPECT_EQ(r.graphic.Get(), Vantor::Detail::NullInstance<System::Graphic>::instance);
                       })},
    {"Fill(corner: 4; colour: &tint)", Is<FillLayer>(0, 0x18,
                                                     [](const FillProperties& r) {
                                                       // One number for corner applies to the four corners.
                                                       ExpectMargin(r.corners, 4, 4, 4, 4);
                                                       EXPECT_EQ(r.colourKey, Key32("tint"));
                                                     })},
    {"Border(width: 2,1; corner: 3)", Is<BorderLayer>(0, 0,
                                                      [](const BorderProperties& r) {
                                                        ExpectMargin(r.widths, 2, 1, 2, 1);
                                                        ExpectMargin(r.corners, 3, 3, 3, 3);
                                                        // Given corners are noted in the record's flags and
                                                        // not in the index, which stays 0.
                                                        EXPECT_EQ(r.flags, BorderLayer::kCornersGiven);
                                                      })},
    {"Border()", Is<BorderLayer>(0, 0, [](const BorderProperties& r) { ExpectMargin(r.widths, 1, 1, 1, 1); })},
    {"BarGraph(axis: y; bg-colour: 10; value: &bars; gap: 2; autofit: true)",
     Is<BarGraphLayer>(0, 0x30,
                       [](const BarGraphProperties& r) {
                         // Stored without the &, like other bound names.
                         EXPECT_EQ(r.valueKey, Key32("bars"));
                         EXPECT_EQ(r.gap, 2);
                         // The bar width was not given, so this is the default.
                         EXPECT_EQ(r.barWidth, 1);
                         EXPECT_TRUE(r.autofit);
                         ExpectColour(r.bgColour, 10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 1);
                       })},
    {"BoxGrid(indent: 2; cell: &u; dotted: true; colour: 9; size: 4)",
     Is<BoxGridLayer>(0, 3,
                      [](const BoxGridProperties& r) {
                        EXPECT_EQ(r.cellKey, Key32("u"));
                        EXPECT_EQ(r.cell.width, 0) << "a bound grid takes the object's cell";
                        EXPECT_EQ(r.cell.height, 0);
                        EXPECT_TRUE(r.dotted);
                        // The flags hold the indent and the bound cell and nothing else, although
                        // the string also has a size.
                        EXPECT_EQ(r.flags, LayerProperties::kIndentGiven | BoxGridLayer::kCellBound)
                            << "no size is read";
                      })},
    {"Poti(colour: 230,255,4; bg-colour: 98,97,94)", Is<PotiLayer>(0, 0,
                                                          [](const PotiProperties& r) {
                                                            EXPECT_FLOAT_EQ(r.lineWidth, 1.5f);
                                                            EXPECT_FLOAT_EQ(r.dotSize, 0.125f);
                                                            // Without a dot-position the dot is placed at twice
                                                            // its size: 0.125 * 2 = 0.25.
                                                            EXPECT_FLOAT_EQ(r.dotPosition, 0.25f);
                                                            ExpectColour(r.background, 98 / 255.0f, 97 / 255.0f,
                                                                         94 / 255.0f, 1);
                                                            EXPECT_EQ(r.valueKey, Key32());
                                                          })},
    {"Poti(indent: 2; value: &gain; colour: &c; bg-colour: &b; dot-size: 0.2; size: 4; width: 3)",
     Is<PotiLayer>(0, 7,
                   [](const PotiProperties& r) {
                     EXPECT_EQ(r.valueKey, Key32("gain"));
                     EXPECT_EQ(r.colourKey, Key32("c"));
                     EXPECT_EQ(r.backgroundKey, Key32("b"));
                     // The same rule with a given size: 0.2 * 2 = 0.4.
                     EXPECT_FLOAT_EQ(r.dotPosition, 0.4f);
                     // The width property sets the line's thickness, while the size property is
                     // not read and leaves the layer's width at 0.
                     EXPECT_FLOAT_EQ(r.lineWidth, 3);
                     EXPECT_EQ(r.width, 0);
                   })},
    {"Poti(value: gain; dot-size: 0.2; dot-position: 0.1)", Is<PotiLayer>(0, 0,
                                                                  [](const PotiProperties& r) {
                                                                    // A name without & is no binding, so the key stays
                                                                    // at its default.
                                                                    EXPECT_EQ(r.valueKey, Key32());
                                                                    // A given position wins over the one derived from
                                                                    // the dot size, which would be 0.4.
                                                                    EXPECT_FLOAT_EQ(r.dotPosition, 0.1f);
                                                                  })},
    {"BoxGrid(cell: 8,16; offset: 3)", Is<BoxGridLayer>(0, 0,
                                                        [](const BoxGridProperties& r) {
                                                          // Two numbers are the cell's width and then its
                                                          // height.
                                                          EXPECT_EQ(r.cell.width, 8);
                                                          EXPECT_EQ(r.cell.height, 16);
                                                          EXPECT_EQ(r.cellKey, Key32());
                                                          // The offset property does not reach the indent
                                                          // here.
                                                          ExpectMargin(r.indent, 0, 0, 0, 0);
                                                        })},
    {"BoxGrid(cell: 8,16,4)", Is<BoxGridLayer>(0, 0,
                                               [](const BoxGridProperties& r) {
                                                 EXPECT_EQ(r.cell.width, 0) << "three numbers are no cell";
                                                 EXPECT_EQ(r.cell.height, 0);
                                               })},
    {"BoxGrid(unit: 8)", Is<BoxGridLayer>(0, 0,
                                          [](const BoxGridProperties& r) {
                                            // A grid without a cell property gets 32 x 32, unlike
                                            // one whose cell cannot be read, which gets 0.
                                            EXPECT_EQ(r.cell.width, 32) << "the cell is called cell";
                                            EXPECT_EQ(r.cell.height, 32);
                                          })},
    {"Graphic(onredraw: &draw; offset: 3,4; colour: &tint; indent: 5)",
     Is<GraphicLayer>(0, 0x0B,
                      [](const GraphicProperties& r) {
                        EXPECT_EQ(r.redrawKey, Key32("draw"));
                        // Without an oninit there is no function to name, so this key keeps its
                        // default.
                        EXPECT_EQ(r.initKey, Key32());
                        EXPECT_EQ(r.offset.x, 3);
                        EXPECT_EQ(r.offset.y, 4);
                        EXPECT_EQ(r.colourKey, Key32("tint"));
                        // No oninit also means that no copy of the properties is kept; the record
                        // points at the shared null copy.
                        EXPECT_EQ(r.properties.Get(), Vantor::Detail::NullInstance<PropertyCopy>::instance);
                      })},
    {"Graphic(oninit: literal; from: 1; to: 2; axis: y; colour: &unused)",
     Is<GraphicLayer>(0, 0x05,
                      [](const GraphicProperties& r) {
                        // A word without & does not name a function.
                        EXPECT_EQ(r.initKey, Key32());
                        // The copy holds the five properties of the string, including oninit
                        // itself and the colour this case does not use otherwise.
                        EXPECT_EQ(r.properties->GetTable().GetSize(), 5u);
                        // The from and to colours make this layer build a gradient graphic, as a
                        // Gradient layer does.
                        EXPECT_NE(r.gradient.Get(), Vantor::Detail::NullInstance<System::Graphic>::instance);
                      })},
};

TEST_F(LayerCatalogueTest, EachStringMakesItsKindTableIndexAndRecord) {
  for (const CatalogueCase& test : kCatalogueCases) {
    SCOPED_TRACE(test.text);
    // The reference Make returns is a temporary that lasts to the end of this statement, so the
    // layer is alive while it is checked.
    test.check(*Make(test.text));
  }
}

TEST_F(LayerCatalogueTest, EveryKindReachesTheFactory) {
  // Looks the names up by key without making a layer, so a kind that failed to register shows up
  // here by name.
  for (const char* name : {"Line", "Fill", "Gradient", "Border", "Circle", "CircleFill", "TriFill", "Shadow", "Glow",
                           "InnerShadow", "InnerGlow", "BarGraph", "BoxGrid", "Graphic", "Grid",
                           "Slider", "Poti", "Image"})
    EXPECT_NE(mLibrary->GetLayerFactory().Search(Key32(name)), LayerFactory::kNotFound) << name;
}

TEST_F(LayerCatalogueTest, UnknownNamesGiveTheNullLayer) {
  // Names are matched with their case, so fill is unknown while Fill is a kind.
  for (const char* text : {"aText(colour: 1)", "Custom()", "fill()", "Picture(bitmap: x)"})
    EXPECT_EQ(Make(text).Get(), &g_nulllayer) << text;
}

TEST_F(LayerCatalogueTest, ADisabledKindIsTheNullLayerFromTheNextLibraryOn) {
  Layer::Class* fill = nullptr;
  // The classes form one linked list for the whole program, and the flag set below belongs to the
  // class, not to a library.
  for (Layer::Class* kind = Layer::Class::GetFirst(); kind; kind = kind->GetNext())
    if (Key32(kind->GetName()) == Key32("Fill")) fill = kind;
  ASSERT_NE(fill, nullptr);
  fill->enabled = 0;
  EXPECT_TRUE(Make("Fill(colour: 1)")->IsA<FillLayer>()) << "the running library keeps its factory";
  // Lets the held library go before acquiring again, so that the new one builds its factory with
  // the changed flag.
  mLibrary = nullptr;
  mLibrary = &Aquire();
  EXPECT_EQ(Make("Fill(colour: 1)").Get(), &g_nulllayer);
  // The flag outlives this test, so it is set back, and the library is replaced once more to get a
  // factory that has the kind again.
  fill->enabled = 1;
  mLibrary = nullptr;
  mLibrary = &Aquire();
  EXPECT_TRUE(Make("Fill(colour: 1)")->IsA<FillLayer>());
}

TEST_F(LayerCatalogueTest, GradientsArePreBuiltFromTheNextColourWorkspace) {
  for (const char* text : {"Gradient(from: 1; to: 2)", "Graphic(from: 1; to: 2; axis: y)"}) {
    // The workspaces are used in turn in a ring of four: with the counter at 3, (3 + 1) & 3 is 0.
    // This has to be worked out before Make, which moves the counter on.
    const unsigned int next = (gColourPointWorkspaceCounter + 1) & 3u;
    // Clears the log so that the single call expected below is the one from building this
    // gradient.
    renderer.colouredCalls.clear();
    Reference<const Layer> layer = Make(text);
    ASSERT_EQ(renderer.colouredCalls.size(), 1u) << text;
    EXPECT_EQ(renderer.colouredCalls[0].kind, System::kPrimitiveTriangles) << text;
    // The same address shows that the points are handed over straight from the workspace, without
    // another buffer in between.
    EXPECT_EQ(renderer.colouredCalls[0].data, gColourPointWorkspace[next].GetData()) << text;
    EXPECT_EQ(renderer.colouredCalls[0].count, 6u) << text << ": one quad over the unit square";
  }
}

TEST_F(LayerCatalogueTest, ALayerListKeepsItsOrderSkipsUnnamedStringsAndHidesUnknownKinds) {
  PutLayers(*mStyle, "fg", {"Fill(colour: 242)", "no parentheses", "aText(colour: 1)", "Shadow()"});
  Reference<const CStyle> compiled = Compile(*mStyle);
  const CStyle::Layers& layers = compiled->GetForegroundLayers();
  // Four strings give three layers: the one without parentheses is dropped, while the unknown kind
  // keeps its place as the null layer. The rest of the test indexes the list, hence the ASSERT.
  ASSERT_EQ(layers.GetSize(), 3u);
  EXPECT_TRUE(layers[0]->IsA<FillLayer>());
  EXPECT_EQ(layers[1].Get(), &g_nulllayer);
  EXPECT_TRUE(layers[2]->IsA<ShadowGlowLayer>());
  EXPECT_NE(compiled->GetBlock().rendererFlags & CStyle::kRendererState, 0) << "a shadow keeps its mesh per object";
}

TEST_F(LayerCatalogueTest, ALayerThatReadsObjectDataAsksForPerObjectState) {
  // One bound colour is enough to set the flag for the whole style, although the other fill needs
  // no state.
  PutLayers(*mStyle, "bg", {"Fill(colour: 242)", "Fill(colour: &tint)"});
  EXPECT_TRUE(Compile(*mStyle)->GetBlock().rendererFlags & CStyle::kRendererState);
  // A second style, so that the bound layer above has no part in this result.
  Reference<Style> plain = MakeStyle();
  PutLayers(*plain, "bg", {"Fill(colour: 242)"});
  EXPECT_FALSE(Compile(*plain)->GetBlock().rendererFlags & CStyle::kRendererState);
}

// The table the init function reads used to view the style's text, which a
// reloaded sheet frees while older compiled styles still hold the layer.
TEST_F(LayerCatalogueTest, AGraphicKeepsItsOwnCopyOfThePropertiesItHandsTheInitFunction) {
  std::string text = "Graphic(oninit: &init; id: &picture; offset: 1,2)";
  Reference<const Layer> layer = Make(text);
  // Overwrites the characters with the same length, so a view that still pointed into this text
  // would now read # signs.
  text.assign(text.size(), '#');
  // Refers into the layer's record, so the layer has to stay alive while the table is read.
  const PropertyTable& kept = static_cast<const GraphicLayer&>(*layer).GetRecord().properties->GetTable();
  // The typed null pointer is the fallback returned when the key is absent, which the ASSERT below
  // tests for.
  const CStringView* offset = kept.SearchValue(Key32("offset"), static_cast<const CStringView*>(nullptr));
  ASSERT_NE(offset, nullptr);
  EXPECT_EQ(std::string(offset->GetData(), offset->GetSize()), "1,2");
  const CStringView* id = kept.SearchValue(Key32("id"), static_cast<const CStringView*>(nullptr));
  ASSERT_NE(id, nullptr);
  // The copy keeps the value's text as written, with the & still in front.
  EXPECT_EQ(std::string(id->GetData(), id->GetSize()), "&picture");
}

TEST_F(LayerCatalogueTest, GraphicFunctionsAreStoredInTheObjectUnderTheirKeys) {
  Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  // Records which function ran, one letter for each call.
  std::string called;
  SetGraphicLayerInitFn(
      *object, [&called](GLX::Object&, const StyleSheet&, const PropertyTable&) { called += "a"; }, Key32("init"));
  SetGraphicLayerInitFn(
      *object, [&called](GLX::Object&, const StyleSheet&, const PropertyTable&) { called += "b"; }, Key32("init"));
  // Stored under the same key as the init function but with another type, so it must not replace
  // it.
  SetGraphicLayerRedrawFn(
      *object,
      [](GLX::Object&) -> System::Graphic& { return *Vantor::Detail::NullInstance<System::Graphic>::instance; },
      Key32("init"));
  using Init = Data::Detail::Setter<GraphicLayer::InitFn>;
  using Redraw = Data::Detail::Setter<GraphicLayer::RedrawFn>;
  // An unset function is the fallback, so a missing entry shows up as IsSet being false.
  const GraphicLayer::InitFn init = Init::Get(*object, Key32("init"), GraphicLayer::InitFn());
  ASSERT_TRUE(init.IsSet());
  // The function ignores its arguments, so the null sheet and an empty table are enough to call
  // it.
  init(*object, *Vantor::Detail::NullInstance<StyleSheet>::instance, PropertyTable());
  EXPECT_EQ(called, "b") << "the second store replaces the first";
  EXPECT_TRUE(Redraw::Get(*object, Key32("init"), GraphicLayer::RedrawFn()).IsSet()) << "each type has its own entry";
  // A key that nothing was stored under gives the unset fallback.
  EXPECT_FALSE(Init::Get(*object, Key32("other"), GraphicLayer::InitFn()).IsSet());
}

}  // namespace
}  // namespace Vantor::GLX::Testing
