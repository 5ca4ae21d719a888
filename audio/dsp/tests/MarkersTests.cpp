/*
 * Drives the marker layer of a sample display through pointer input, setters and style changes,
 * and checks its ranges, the part it hits, the transactions it reports and the drawable it picks.
 * A range is a start and a length in frames, and a bool chooses between the two: false is the
 * trim, true the loop. Hover and Drag take pointer positions in frames, and steps gathers the
 * transaction stages with the index of the range, 0 or 1. Tests of edges and renderer call Refresh
 * after a change, since those settle in the update and not in the setter.
 */
#include "audio/dsp/Markers.h"

#include "audio/dsp/MarkersCStyle.h"
#include "audio/dsp/tests/MarkersFixture.h"

#include "framework/core/Array.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DSP {
namespace {

using namespace Vantor::GLX;
using Markers = SampleDisplay::Markers;
using Testing::MarkersTest;
using Vantor::Key32;
using Vantor::Reference;
using FrameRange = Markers::FrameRange;

std::string Describe(const FrameRange& range) {
  return "(" + std::to_string(range.Get<0>()) + ", " + std::to_string(range.Get<1>()) + ")";
}

// A new layer has ranges of a single frame, (0, 1), so a test that needs real ones sets them
// itself. The position starts at -1000, before the sample's first frame, and the style is the
// shared default, compared by address.
TEST_F(MarkersTest, ALayerStartsOverTheContentWithItsIdRecordAndInitialRanges) {
  EXPECT_STREQ(Markers::kObjectType.GetName(), "Markers");
  EXPECT_EQ(Markers::kObjectType.GetKey(), Key32(0x15939B3Au));
  EXPECT_TRUE(markers->IsA<Object>()) << "the display finds the layer among its objects by id";
  EXPECT_EQ(markers->GetID(), SampleDisplay::kMarkers);
  EXPECT_EQ(&markers->GetParent(), &display->GetContentObject());
  EXPECT_EQ(markers->GetSize(), display->GetContentObject().GetSize());
  EXPECT_EQ(markers->GetFlags(), Markers::kFill | Markers::kCursor | Markers::kExclude) << "the loop hidden";
  EXPECT_EQ(markers->GetRange(false), (FrameRange{0.0, 1.0}));
  EXPECT_EQ(markers->GetRange(true), (FrameRange{0.0, 1.0}));
  EXPECT_EQ(markers->GetPosition(), -1000.0);
  EXPECT_EQ(markers->GetPart(), Markers::kPartNone);
  EXPECT_EQ(&markers->GetStyle(), &MarkersCStyle::GetDefault());
}

// With the trim at (1000, 1000) and the loop at (1200, 300) the end windows are [1968, 2032) and
// [1468, 1532). Frame 1500 therefore gives four answers: the trim while the loop is hidden,
// nothing once drag-moving is off as well, the loop end when the loop is shown, and the trim end
// when the trim is cut to (1000, 500).
TEST_F(MarkersTest, TheHitTestFindsEdgesBeforeBodiesAndTheTrimEndFirst) {
  struct Case {
    const char* name;
    FrameRange trim;
    bool loop;
    bool dragMove;
    float x;
    std::int32_t part;
  };
  // Edges own 4 pixels (32 frames) left of them up to, not including, 4 right.
  const FrameRange wide{1000.0, 1000.0}, narrow{1000.0, 40.0};
  // Drag-moving governs the body of the trim but not that of the loop: with it off, 1500 inside
  // the trim finds nothing, while 1350 inside the shown loop still finds the loop.
  const Case cases[] = {
      {"4 pixels left of the trim end", wide, false, true, 1968, Markers::kPartTrimEnd},
      {"just under 4 pixels right of the trim end", wide, false, true, 2031.5f, Markers::kPartTrimEnd},
      {"4 pixels right of the trim end", wide, false, true, 2032, Markers::kPartNone},
      {"4 pixels left of the trim start", wide, false, true, 968, Markers::kPartTrimStart},
      {"past the grab left of the start", wide, false, true, 967, Markers::kPartNone},
      {"inside the trim", wide, false, true, 1500, Markers::kPartTrim},
      {"inside the trim, drag-moving off", wide, false, false, 1500, Markers::kPartNone},
      {"over the hidden loop end", wide, false, true, 1500, Markers::kPartTrim},
      {"over the shown loop end", wide, true, true, 1500, Markers::kPartLoopEnd},
      {"over the shown loop start", wide, true, true, 1200, Markers::kPartLoopStart},
      {"inside the shown loop", wide, true, true, 1350, Markers::kPartLoop},
      {"inside the shown loop, drag-moving off", wide, true, false, 1350, Markers::kPartLoop},
      {"the trim end over the loop end wins", {1000.0, 500.0}, true, true, 1500, Markers::kPartTrimEnd},
      // A trim 5 pixels wide: the windows [968, 1032) and [1008, 1072) overlap.
      {"narrow: the overlap is the end's", narrow, false, true, 1008, Markers::kPartTrimEnd},
      {"narrow: the start left of the overlap", narrow, false, true, 1007.5f, Markers::kPartTrimStart},
      {"narrow: right of the end", narrow, false, true, 1071, Markers::kPartTrimEnd},
  };
  // Set once for the whole table. The cases change the trim and show or hide the loop, and rely on
  // the loop's range surviving both.
  markers->SetRange(true, 1200, 300);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    markers->SetRange(false, test.trim.Get<0>(), test.trim.Get<1>());
    markers->EnableLoop(test.loop);
    markers->EnableDragMove(test.dragMove);
    const Core::Return answer = Hover(test.x);
    EXPECT_EQ(markers->GetPart(), test.part);
    // kPartNone is 0, so a nonzero part means a hit, and the pointer is then taken. The part is
    // also the index into the cursor table, so the two have to keep the same order.
    EXPECT_EQ(answer, test.part != 0 ? Core::kReturnTake : Core::kReturnChildren);
    EXPECT_EQ(markers->GetMouseCursor(), Markers::st_mousecursor[test.part]);
  }
}

TEST_F(MarkersTest, AMouseModeThatPassesThePointerOnLeavesThePartAsItWas) {
  markers->SetRange(false, 1000, 1000);
  Hover(1500);
  markers->EnableMouse(false, false);
  // Frame 1000 is the trim's start edge and would give kPartTrimStart if the layer still looked.
  // That the part from hovering at 1500 remains shows that no hit test was made.
  EXPECT_EQ(Hover(1000), Core::kReturnChildren);
  EXPECT_EQ(markers->GetPart(), Markers::kPartTrim);
}

// Offsets count from the press, not from the step before: pressed at 1000, the moves to 1510 and
// 1115 give 510 and 115, and the second alone decides the result. The nearest crossing within the
// radius attracts the edge: 1120 lies 10 from 1130 and 20 from 1100, so it goes to 1130, while
// 1115 lies 15 from both.
TEST_F(MarkersTest, DragsSnapToCrossingsWithinTheirBoundsAndReportEachStep) {
  struct Case {
    const char* name;
    bool loop;
    float from;
    std::vector<float> to;
    FrameRange range;
    std::vector<Transaction> stages;
  };
  using enum Transaction;
  // The course of a drag with one effective step. A press without a move ends in
  // kTransactionCancel instead, and a move that leads to the range already set adds no stage, so
  // three moves to 1600 still match this list.
  const std::vector<Transaction> moved{kTransactionBegin, kTransactionPerform, kTransactionEnd};
  // Trim (1000, 1000), loop (1200, 300); the snap radius is 6 pixels, 48 frames.
  const Case cases[] = {
      {"a press and release without moving", false, 1500, {}, {1000.0, 1000.0},
       {kTransactionBegin, kTransactionCancel}},
      {"the start past the end keeps one frame", false, 1000, {3000}, {1999.0, 1.0}, moved},
      {"the end before the start keeps one frame", false, 2000, {500}, {1000.0, 1.0}, moved},
      {"moving right stops at frames - length", false, 1500, {5000}, {3000.0, 1000.0}, moved},
      {"the start near frame 0 snaps to it", false, 1000, {30}, {0.0, 2000.0}, moved},
      {"the end near the last frame snaps to it", false, 2000, {3980}, {1000.0, 3000.0}, moved},
      {"the start snaps to the nearest crossing", false, 1000, {1120}, {1130.0, 870.0}, moved},
      {"between two crossings the left one wins", false, 1000, {1510, 1115}, {1100.0, 900.0},
       {kTransactionBegin, kTransactionPerform, kTransactionPerform, kTransactionEnd}},
      {"a repeated offset does nothing", false, 1500, {1600, 1600, 1600}, {1100.0, 1000.0}, moved},
      {"the loop body stops at the trim end", true, 1350, {2350}, {1700.0, 300.0}, moved},
      {"the loop start stops at the trim start", true, 1200, {100}, {1000.0, 500.0}, moved},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Both ranges are put back because the case before may have dragged one of them. The steps are
    // emptied last, so that they hold the stages of this drag alone.
    markers->SetRange(false, 1000, 1000);
    markers->SetRange(true, 1200, 300);
    markers->EnableLoop(test.loop);
    steps.clear();
    Drag(test.from, test.to);
    const FrameRange& range = markers->GetRange(test.loop);
    EXPECT_EQ(range, test.range) << Describe(range);
    // The trim bounds the loop and is not pushed by it. Dragging the loop's body by 1000 asks for
    // a start at 2200, but the last place where 300 frames fit before the trim's end is 2000 - 300
    // = 1700.
    if (test.loop) {
      EXPECT_EQ(markers->GetRange(false), (FrameRange{1000.0, 1000.0})) << "the trim stays";
    }
    std::vector<Transaction> stages;
    for (const auto& [stage, index] : steps) {
      stages.push_back(stage);
      EXPECT_EQ(index, test.loop ? 1u : 0u);
    }
    EXPECT_EQ(stages, test.stages);
  }
}

TEST_F(MarkersTest, WithoutSnappingTheArithmeticFollowsThePointerInWholeFrames) {
  struct Case {
    const char* name;
    // The signature the three functions share: the sample, the bounds, the range at the press, the
    // snap radius in frames and the pointer's offset in frames since the press.
    FrameRange (*function)(const Sample&, const FrameRange&, const FrameRange&, std::int32_t, double);
    double offset;
    FrameRange range;
  };
  // Radius 0, as while Shift is held: only the bounds act.
  const Case cases[] = {
      {"start", &Markers::SetTrimStart, 120.7, {1120.0, 880.0}},
      {"start before the bounds", &Markers::SetTrimStart, -2000.0, {0.0, 2000.0}},
      {"length", &Markers::SetTrimLength, 120.7, {1000.0, 1120.0}},
      {"length past the bounds", &Markers::SetTrimLength, 9000.0, {1000.0, 3000.0}},
      {"move", &Markers::MoveRange, -10.5, {989.0, 1000.0}},
      {"move before the bounds", &Markers::MoveRange, -5000.0, {0.0, 1000.0}},
  };
  // The fraction is dropped from the resulting frame: 1000 + 120.7 becomes 1120, and as the end
  // stays at 2000 the length becomes 880. Moving by -10.5 gives 989.5 and so 989, where cutting
  // the offset to -10 first would give 990.
  const FrameRange whole{0.0, kFrames}, initial{1000.0, 1000.0};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const FrameRange range = test.function(*sample, whole, initial, 0, test.offset);
    EXPECT_EQ(range, test.range) << Describe(range);
  }
}

TEST_F(MarkersTest, ALoopDraggedInsideATrimPastTheSampleStaysInTheSample) {
  // The trim is the owner's and is not checked; the snap used to read the
  // loop's bounds as given, 4000 frames past the sample's planes.
  markers->SetRange(false, 3000, 5000);
  markers->SetRange(true, 3500, 100);
  markers->EnableLoop(true);
  // Frame 3600 is the loop's end edge, 3500 + 100. The trim would let it go as far as 8000, but
  // the sample ends at 4000, so the length stops at 500.
  Drag(3600, {9000});
  EXPECT_EQ(markers->GetRange(true), (FrameRange{3500.0, 500.0})) << Describe(markers->GetRange(true));
  const FrameRange outside = Markers::MoveRange(*sample, {5000.0, 100.0}, {5000.0, 10.0}, 48, 30.0);
  EXPECT_EQ(outside, (FrameRange{5000.0, 10.0})) << "bounds wholly outside leave the range as it was";
}

TEST_F(MarkersTest, ARightPressOpensTheMenuWithTheTrimCommandsAndADoublePressIsPassedOn) {
  markers->SetRange(false, 1000, 1000);
  Hover(1500);
  // Button 1 is the right one. Its press is answered as a click, not as the start of a drag, so
  // the menu is there at once and the steps stay empty.
  EXPECT_EQ(markers->OnMouseClick(1), Core::kMouseCaptureClick);
  ASSERT_NE(ContextMenu::st_self, nullptr);
  bool trimCommands = false;
  Core::Object& content = ContextMenu::st_self->GetContent();
  for (Core::Object* at = content.GetLast(); at; at = at->GetPrevious()) {
    const Vantor::WString& text = GetText(static_cast<Object&>(*at), Key32());
    trimCommands |= std::wstring(text.GetData(), text.GetSize()) == L"Apply Trim";
  }
  EXPECT_TRUE(trimCommands);
  EXPECT_TRUE(steps.empty());

  Event press(MsgID::kMouseDown);
  // A left press, as kRmb is false, with the double mark set. It goes straight into OnMessage,
  // where false means that the layer did not take it; a drag begun here would show up in the
  // steps.
  Vantor::Data::Detail::Setter<bool>::Set(press, Property::kRmb, false);
  Vantor::Data::Detail::Setter<bool>::Set(press, Property::kDbl, true);
  EXPECT_FALSE(markers->OnMessage(*markers, press)) << "the display opens a sample on it";
  EXPECT_TRUE(steps.empty());
}

TEST_F(MarkersTest, SetPositionPutsTheCursorOnThePixelGridAndRedrawsOnlyOnAChange) {
  Refresh();
  // A new layer already holds -1000, so setting it again must not ask for a redraw. The Refresh
  // before it has settled the bits left by the setup.
  markers->SetPosition(-1000.0);
  EXPECT_EQ(markers->GetDirtyBits() & Core::Object::kDirtyRedraw, 0) << "a new layer's position";
  struct Case {
    double frames;
    float x;
  };
  // 8 frames a pixel: 125.375 pixels round to 125; halves go to the even pixel.
  const Case cases[] = {{1003.0, 1000.0f}, {1004.0, 1008.0f}, {1012.0, 1008.0f}, {1020.0, 1024.0f}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.frames);
    markers->SetPosition(test.frames);
    EXPECT_EQ(markers->GetCursorX(), test.x);
    // The redraw follows the position in frames, not the pixel: 1004 and 1012 both put the cursor
    // at 1008, yet the change between them sets the bit. Realign has to stay clear, as a moved
    // cursor needs a repaint but no new layout.
    EXPECT_NE(markers->GetDirtyBits() & Core::Object::kDirtyRedraw, 0);
    EXPECT_EQ(markers->GetDirtyBits() & Core::Object::kDirtyRealign, 0);
    Refresh();
    markers->SetPosition(test.frames);
    EXPECT_EQ(markers->GetDirtyBits() & Core::Object::kDirtyRedraw, 0) << "the same position again";
  }
}

/// A style node holding every marker key that sets a flag.
Reference<Style> FullMarkerStyle() {
  Reference<Style> style(new (Vantor::Heap{}) Style(1.0f, SampleDisplay::kMarkers));
  // The entries carry the same one-number array, since the tests depend on a key being present and
  // not on the colour or distance it gives.
  for (const char* key : {"fill", "cursor-colour", "exclude-from", "loop-colour", "trim-colour"})
    Vantor::Data::Detail::Setter<Vantor::Array<float>>::Set(*style, Key32(key), Vantor::Array<float>{255.0f});
  return style;
}

TEST_F(MarkersTest, TheAlignWidensTheEdgesToWholePixelsAndPicksTheDrawableOfStyleAndLayerFlags) {
  markers->SetRange(false, 1000.5, 100.0);
  markers->SetRange(true, 3.0, 1.0);
  Refresh();
  // At 8 frames a pixel a start is rounded down and an end up. The trim from 1000.5 to 1100.5
  // covers pixels 125.06 to 137.56, widened to 125 and 138, which are frames 1000 and 1104. The
  // loop from 3 to 4 grows to one full pixel, 0 to 8. The trim's two edges come before the loop's.
  const float(&edges)[4] = markers->GetEdges();
  EXPECT_EQ(edges[0], 1000.0f);
  EXPECT_EQ(edges[1], 1104.0f);
  EXPECT_EQ(edges[2], 0.0f);
  EXPECT_EQ(edges[3], 8.0f);
  // Drawable 0 is chosen although the layer's own fill, cursor and exclude flags are on: a piece
  // is drawn when the style and the layer both ask for it.
  EXPECT_EQ(&markers->GetRenderer(), &MarkersCStyle::GetDrawable(0)) << "the default style defines no piece";

  const Reference<Style> style = FullMarkerStyle();
  markers->SetStyle(*style);
  Refresh();
  EXPECT_EQ(&markers->GetStyle(), MarkersCStyle::Of(*style).Get());
  struct Step {
    const char* name;
    void (*change)(Markers&);
    unsigned int index;
  };
  // The steps build on one another, as the flags are not reset in between: 7 at first, 8 more with
  // the loop makes 15, 2 less without the cursor makes 13, and 8 less again makes 5.
  const Step changes[] = {
      {"styled", [](Markers&) {}, 7},
      {"loop shown", [](Markers& layer) { layer.EnableLoop(true); }, 15},
      {"cursor off", [](Markers& layer) { layer.EnableCursor(false); }, 13},
      {"loop hidden", [](Markers& layer) { layer.EnableLoop(false); }, 5},
  };
  for (const Step& step : changes) {
    SCOPED_TRACE(step.name);
    step.change(*markers);
    Refresh();
    EXPECT_EQ(&markers->GetRenderer(), &MarkersCStyle::GetDrawable(step.index));
  }
}

TEST_F(MarkersTest, TheDisplaysStyleReachesTheLayerAsItsMarkersBlock) {
  Reference<Style> root(new (Vantor::Heap{}) Style(1.0f, Key32("display")));
  Reference<Vantor::Object> content(new (Vantor::Heap{}) Style(1.0f, SampleDisplay::kContent));
  // The blocks nest as display, content, markers, and the layer must end up with the innermost
  // although SetStyle is called on the display alone. The check is by address, so Of has to give
  // the same computed style for the same block.
  root->OnStoreObject(Vantor::Address::Of<Style>(SampleDisplay::kContent), content);
  const Reference<Style> block = FullMarkerStyle();
  Reference<Vantor::Object> held(block.Get());
  static_cast<Style&>(*content).OnStoreObject(Vantor::Address::Of<Style>(SampleDisplay::kMarkers), held);
  display->SetStyle(*root);
  Refresh();
  EXPECT_EQ(&markers->GetStyle(), MarkersCStyle::Of(*block).Get());
}

TEST_F(MarkersTest, ResetTrimIsOneTransactionEvenWhenTheTrimIsWhole) {
  // The second trim already spans the sample, so the reset changes no number, and still the owner
  // has to see a complete transaction on index 0.
  for (const FrameRange& trim : {FrameRange{1000.0, 1000.0}, FrameRange{0.0, kFrames}}) {
    SCOPED_TRACE(Describe(trim));
    markers->SetRange(false, trim.Get<0>(), trim.Get<1>());
    markers->SetRange(true, 1200, 300);
    steps.clear();
    markers->ResetTrim();
    using enum Transaction;
    EXPECT_EQ(steps, (std::vector<Step>{{kTransactionBegin, 0}, {kTransactionPerform, 0}, {kTransactionEnd, 0}}));
    EXPECT_EQ(markers->GetRange(false), (FrameRange{0.0, kFrames}));
    EXPECT_EQ(markers->GetRange(true), (FrameRange{1200.0, 300.0})) << "the loop stays";
  }
}

TEST_F(MarkersTest, ZoomToTrimShowsTheTrimWith16PixelsToSpare) {
  markers->SetRange(false, 1000, 1000);
  markers->ZoomToTrim();
  Animation* zoom = Vantor::Data::Detail::Setter<Animation>::Get(*display, Key32("x"));
  ASSERT_NE(zoom, nullptr);
  // The animation is stepped by hand with 0 and then 0.25, so the test waits for no clock; after
  // the second call the view must have arrived.
  zoom->Process(0);
  zoom->Process(0.25f);
  // 16 pixels of the 400 the display is wide, at the trim's zoom: 40
  // frames; the view lands on whole pixels.
  const ViewPortView& view = display->GetView();
  // The width is the trim with a margin on both sides, 1000 + 2 * 40, and the offset lies one
  // margin before the trim, 1000 - 40. The tolerance is one pixel in frames, for the view's
  // rounding.
  EXPECT_NEAR(view.GetViewRange().width, 1080.0f, view.GetPixelSize().width);
  EXPECT_NEAR(view.GetOffset().x, 960.0f, view.GetPixelSize().width);
}

}  // namespace
}  // namespace DSP
