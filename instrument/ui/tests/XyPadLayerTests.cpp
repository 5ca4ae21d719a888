/*
 * Aligns a layer made from a text description over a 200 by 100 pad and compares the result with
 * fixed numbers. The layout tests first set the pad up, through its setters or by writing to its
 * layer data, and then call AlignPad, which rebuilds the draw list. Data gives the colours, labels
 * and draw order, while Drawn follows an entry's graphic to the call that the recording renderer
 * kept for it and so finds its geometry. A change made after one align shows up in these results
 * after the next.
 */
#include "framework/gui/layers/tests/ShapeLayerTesting.h"
#include "framework/gui/layers/tests/TextLayerTesting.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "instrument/ui/XyPadImpl.h"
#include "instrument/ui/tests/XyPadTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The "XyPad" layer's align pass over a pad: the cells' blend towards the
// morph colour, the cell rectangles, the labels and the marker, as numbers.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using GLX::Testing::Box;
using LayerData = XyPadImpl::LayerData;

/// The box around every point of a recorded graphic.
Box BoxOf(const std::vector<GLX::Point>& points) {
  // Starts from the first point rather than from zeros, which would stretch the box to the origin.
  // The list must therefore hold at least one point.
  Box box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const GLX::Point& p : points) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

// Turns a size into edges, the form BoxOf returns: (101, 1, 98, 48) becomes left 101, top 1, right
// 199, bottom 49.
Box RectBox(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }

class XyPadLayerTest : public GLX::Testing::ShapeLayerTest {
 protected:
  void SetUp() override {
    ShapeLayerTest::SetUp();
    // The font goes into the style before Make, whose description refers to it by the name
    // "labels".
    GLX::Testing::PutFont(*mStyle, "labels", font);
    // Cells run from black to white, so a colour channel of a blended cell equals its weight: 0.25
    // of the way gives red 0.25.
    layer = Make("XyPad(font: labels; bg-from: 0; bg-to: 255; colour: 255,0,0; width: 2)");
    pad = XyPad::Create();
    pad->SetSize({200, 100});
  }
  void TearDown() override {
    pad = nullptr;
    layer = nullptr;
    ShapeLayerTest::TearDown();
  }

  XyPadImpl& Impl() const { return static_cast<XyPadImpl&>(*pad); }
  LayerData& Data() const { return Impl().GetLayerData(); }

  /// One align pass; the pad's state is its own layer data.
  void AlignPad() {
    const Vantor::Reference<Vantor::Object> state = Align(*layer, *pad);
    EXPECT_EQ(state.Get(), &Data()) << "the layer draws the pad's own data";
  }

  /// The box of what draw-list entry i draws, from the renderer's record.
  Box Drawn(unsigned int i) const {
    // Matches by the graphic's address, not by call order. Without a match the test is marked
    // failed and an empty box comes back, so the caller carries on.
    for (const GLX::Testing::RecordingRenderer::Call& call : renderer.calls)
      if (call.graphic == Data().drawList[i].graphic.Get()) return BoxOf(call.points);
    ADD_FAILURE() << "entry " << i << " is no recorded graphic";
    return {};
  }

  /// On the heap: the style holds it past this fixture's members.
  Vantor::Reference<GLX::Testing::GridFont> fontHeld{new (Vantor::Heap{}) GLX::Testing::GridFont(10, 3)};
  // Bound to the object fontHeld owns, so it has to be declared after it: members are initialised
  // in order of declaration.
  GLX::Testing::GridFont& font = *fontHeld;
  Vantor::Reference<const GLX::Detail::Layer> layer;
  Vantor::Reference<XyPad> pad;
};

TEST_F(XyPadLayerTest, TheKindIsListedEnabledUnderItsName) {
  ASSERT_TRUE(layer->IsA<XyPadImpl::Layer>());
  const auto& made = static_cast<const XyPadImpl::Layer&>(*layer);
  EXPECT_EQ(&made.GetFont(), &font);
  EXPECT_EQ(Rgba(made.GetMarkerColour()), Rgba((GLX::Colour{1, 0, 0, 1})));
  EXPECT_TRUE(layer->NeedsState());
  EXPECT_EQ(XyPadImpl::Layer::GetKind().enabled, 1);
  EXPECT_EQ(XyPadImpl::Layer::GetKind().GetCreate(), &XyPadImpl::Layer::Create);
}

TEST_F(XyPadLayerTest, AttributesDefaultToBlackCellsAWhiteMarkerTwoWide) {
  const Vantor::Reference<const GLX::Detail::Layer> plain = Make("XyPad()");
  const auto& made = static_cast<const XyPadImpl::Layer&>(*plain);
  EXPECT_EQ(Rgba(made.GetCellColour()), Rgba(GLX::kBlack));
  EXPECT_EQ(Rgba(made.GetMorphColour()), Rgba(GLX::kBlack)) << "the morph colour is the cells' colour";
  EXPECT_EQ(Rgba(made.GetMarkerColour()), Rgba(GLX::kWhite));
  EXPECT_EQ(made.GetWidth(), 2.0f);
  // A layer without a font refers to the shared null instance, so GetFont can still return a
  // reference.
  EXPECT_EQ(&made.GetFont(), Vantor::Detail::NullInstance<GLX::Detail::Font>::instance);
  // Black alone could be a fixed default; giving just bg-from a blue shows that the morph colour
  // follows it.
  const Vantor::Reference<const GLX::Detail::Layer> blue = Make("XyPad(bg-from: 0,0,255)");
  EXPECT_EQ(Rgba(static_cast<const XyPadImpl::Layer&>(*blue).GetMorphColour()), Rgba((GLX::Colour{0, 0, 1, 1})));
}

// Cells count row by row, and their centres of influence are spread evenly from 0 to 1 on each
// axis. With three columns, x 0.25 lies halfway between column 0 (at 0) and column 1 (at 0.5),
// hence 0.5, 0.5, 0. Positions outside are clamped: (1.5, -2) acts as (1, 0), which is cell 1. An
// axis with one cell does not affect the weights.
TEST_F(XyPadLayerTest, TheCellsBlendByTheirClosenessToThePosition) {
  const struct {
    Vantor::System::Size<int> grid;
    GLX::Point position;
    std::vector<float> weights;
  } cases[] = {
      {{2, 2}, {0.5f, 0.5f}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {{2, 2}, {1, 1}, {0, 0, 0, 1}},
      {{2, 2}, {0, 0}, {1, 0, 0, 0}},
      {{3, 1}, {0.25f, 0.5f}, {0.5f, 0.5f, 0}},
      {{2, 2}, {1.5f, -2}, {0, 1, 0, 0}},
      // One column used to lose the weight of the cell at the position to
      // the wrapped neighbour's zero, written after it.
      {{1, 2}, {0.5f, 0.5f}, {0.5f, 0.5f}},
      {{1, 1}, {0.3f, 0.7f}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.grid.width) + "x" + std::to_string(c.grid.height) + " at " +
                 std::to_string(c.position.x) + "," + std::to_string(c.position.y));
    pad->SetGrid(c.grid);
    pad->SetPosition(c.position);
    AlignPad();
    // An assertion that stops the test, since the loop below indexes the cells by the expected
    // count.
    ASSERT_EQ(Data().cells.GetSize(), c.weights.size());
    for (unsigned int i = 0; i < c.weights.size(); ++i) {
      const GLX::Colour& shown = Data().cells[i].shown;
      EXPECT_FLOAT_EQ(shown.red, c.weights[i]) << "cell " << i;
      EXPECT_FLOAT_EQ(shown.alpha, 1) << "cell " << i;
      EXPECT_TRUE(std::isfinite(shown.green)) << "cell " << i;
    }
  }
}

TEST_F(XyPadLayerTest, CellsFillTheirShareLessAUnitUsedOnesFilledTheOthersOutlined) {
  pad->SetCellInfo(1, false, GLX::kWhite, Vantor::WStringView(L"B", 1));
  // Set directly in the layer data, so the marker is drawn without a parameter component.
  Data().connected = 1;
  AlignPad();
  // Four cells, one label, and the two bars of the marker.
  ASSERT_EQ(Data().drawList.GetSize(), 7u);
  // A 2 by 2 grid gives each cell 100 by 50; one unit off every side leaves 98 by 48, starting at
  // 1 or 101 across and 1 or 51 down.
  const Box cells[4] = {RectBox(1, 1, 98, 48), RectBox(101, 1, 98, 48), RectBox(1, 51, 98, 48),
                        RectBox(101, 51, 98, 48)};
  EXPECT_EQ(Drawn(0), cells[0]);
  EXPECT_EQ(Drawn(1), cells[1]);
  // The label follows its own cell in the draw list as entry 2, which moves cells 2 and 3 to
  // entries 3 and 4.
  EXPECT_EQ(Drawn(3), cells[2]);
  EXPECT_EQ(Drawn(4), cells[3]);
  // Counts the recorded points: a filled rectangle takes 6, so four sides take 4 × 6 = 24. An
  // entry without a record counts 0 and fails the comparison.
  const auto points = [&](unsigned int i) {
    for (const auto& call : renderer.calls)
      if (call.graphic == Data().drawList[i].graphic.Get()) return call.points.size();
    return std::size_t{0};
  };
  EXPECT_EQ(points(0), 6u) << "a used cell is one filled rectangle";
  EXPECT_EQ(points(1), 24u) << "an unused one four sides";
  ASSERT_EQ(Data().texts.GetSize(), 1u);
  const auto& label = static_cast<const GLX::Testing::GridText&>(*Data().texts[0]);
  EXPECT_EQ(label.shown, L"B");
  EXPECT_EQ(label.origin, (GLX::Point{109, 41})) << "8 in from the cell's left and bottom";
  EXPECT_EQ(Rgba(Data().drawList[2].colour), Rgba(GLX::kWhite)) << "a label takes the cell's own colour";
  // No position was set, so this also fixes the starting one at the middle. Width 2 around x 100
  // spans 99 to 101, and the ends stop one unit inside the pad.
  EXPECT_EQ(Drawn(5), RectBox(99, 1, 2, 98)) << "the vertical bar, centred on x 100";
  EXPECT_EQ(Drawn(6), RectBox(1, 49, 198, 2)) << "the horizontal bar, centred on y 50";
  EXPECT_EQ(Rgba(Data().drawList[6].colour), Rgba((GLX::Colour{1, 0, 0, 1})));
}

TEST_F(XyPadLayerTest, TheMarkerIsACellFrameWithoutMorphAndAbsentUnbound) {
  pad->SetPosition({1, 0});
  AlignPad();
  EXPECT_EQ(Data().drawList.GetSize(), 4u) << "unbound: the cells only";
  Data().connected = 1;
  pad->EnableMorph(false);
  AlignPad();
  ASSERT_EQ(Data().drawList.GetSize(), 5u);
  // Position (1, 0) picks the top right cell, and the frame takes the same inset rectangle as that
  // cell. It is one entry, where the morph marker has two bars.
  EXPECT_EQ(Drawn(4), RectBox(101, 1, 98, 48));
  pad->SetGrid({3, 1});
  pad->EnableMorph(true);
  AlignPad();
  EXPECT_EQ(Data().drawList.GetSize(), 3u + 1u) << "one row: no horizontal bar";
}

TEST_F(XyPadLayerTest, PositionsOutsideTheUnitSquareStayInsideThePad) {
  Data().connected = 1;
  // The NaN position has to stay last, because the check after the loop reads the cell it leaves
  // behind.
  for (const GLX::Point position : {GLX::Point{1.5f, -2}, GLX::Point{-1, 7}, GLX::Point{NAN, INFINITY}}) {
    pad->SetGrid({3, 3});
    pad->SetPosition(position);
    AlignPad();
    for (unsigned int i = 0; i < Data().drawList.GetSize(); ++i) {
      const Box box = Drawn(i);
      EXPECT_TRUE(box.left >= 0 && box.right <= 200 && box.top >= 0 && box.bottom <= 100) << "entry " << i;
    }
    const XyPad::Cell cell = pad->GetIntegerPosition();
    EXPECT_LT(cell.x, 3u);
    EXPECT_LT(cell.y, 3u);
  }
  EXPECT_EQ(pad->GetIntegerPosition().x, 0u) << "NaN counts as the first cell";
}

TEST_F(XyPadLayerTest, AnEmptyPadBuildsNothingAndEachAlignReplacesTheLastBuild) {
  AlignPad();
  ASSERT_EQ(Data().drawList.GetSize(), 4u);
  // A raw pointer, so the test holds no reference of its own that would keep the count above 0
  // after the second align.
  const Vantor::System::Graphic* first = Data().drawList[0].graphic.Get();
  AlignPad();
  EXPECT_EQ(first->GetRetainCount(), 0u) << "the first build is let go";
  // One side of zero is enough to leave the draw list empty; the height stays 100.
  pad->SetSize({0, 100});
  AlignPad();
  EXPECT_EQ(Data().drawList.GetSize(), 0u);
}

TEST_F(XyPadLayerTest, AnObjectWithoutPadDataGetsItsOwn) {
  const Vantor::Reference<GLX::Object> object = NewObject({80, 40});
  const Vantor::Reference<Vantor::Object> state = Align(*layer, *object);
  ASSERT_TRUE(state->IsA<LayerData>());
  // The data the layer made is stored on the object itself under the default key, and it is the
  // same instance that Align returned. Its four entries match a new, unbound pad.
  EXPECT_EQ(Vantor::Data::Detail::Setter<LayerData>::Get(*object, Vantor::Key32()), state.Get());
  EXPECT_EQ(static_cast<const LayerData&>(*state).drawList.GetSize(), 4u);
}

TEST_F(XyPadLayerTest, AFontChangeRealignsThePad) {
  AlignPad();
  Vantor::GLX::Core::Object::Internal::Refresh(*pad);
  // The realign bit must be clear before the font notifies, or the last check would pass without
  // the font having done anything.
  EXPECT_EQ(pad->GetDirtyBits() & GLX::Core::Object::kDirtyRealign, 0u);
  static_cast<Vantor::Signal<>&>(font).Notify();
  EXPECT_NE(pad->GetDirtyBits() & GLX::Core::Object::kDirtyRealign, 0u);
}

}  // namespace
}  // namespace Plexa::Testing
