/*
 * Lays out view ports of known size over content of known size and checks which bars appear, where
 * they and the content are placed, and which ranges the bars are shown. The usual path is to make
 * the port, set its style and enabled bars, call Layout, then read the bars, the body and the
 * view. Changes made after that need a further Refresh before they can be checked. RecordingBar
 * measures 8 by 8, and most expected numbers follow from that and the margins in the styles.
 */
#include "framework/gui/library/tests/ViewPortFixture.h"

#include <gtest/gtest.h>

namespace Vantor::GLX::Testing {
namespace {

// Leaves the port without a layout, so a test can still set the style and the enabled bars before
// the first pass.
class ViewPortLayoutTest : public ViewPortTestBase {
 protected:
  /// A view port with recording bars on both axes.
  Reference<ViewPort> MakeBarred(bool zoomable, const Size& natural, const Size& size, bool fillX = false,
                                 bool fillY = false) {
    Reference<ViewPort> port = MakePort(zoomable, natural, size);
    port->SetViewBarCtrs(&MakeRecordingBar, &MakeRecordingBar, fillX, fillY);
    return port;
  }
};

TEST_F(ViewPortLayoutTest, TheTablesHoldEveryVariant) {
  for (unsigned int i = 0; i < 16; ++i) EXPECT_NE(ViewPort::Private::kAlignTable[i], nullptr);
  for (unsigned int i = 0; i < 32; ++i) {
    EXPECT_NE(ViewPort::Private::kAccommodateBodyTable[i], nullptr);
    EXPECT_NE(ViewPort::Private::kAlignBodyTable[i], nullptr);
  }
  // The first and last variants must differ, or a table filled with one function would pass.
  EXPECT_NE(ViewPort::Private::kAlignTable[0], ViewPort::Private::kAlignTable[15]);
}

// In a plain view port a bar needs an overflow of at least one whole unit: content 200.999 high in
// 200 shows none, 201 shows the y bar. In a zoomable one an enabled bar shows even when the
// content fits.
struct BarCase {
  const char* name;
  bool zoomable;
  Size natural;
  bool x, y;  // enabled
  bool shownX, shownY;
};

// The view port is 300 × 200; its flow is y (the default style), so the y
// bar lies in the body and the x bar below it.
const BarCase kBarCases[] = {
    {"plain, 0.999 over on y: no bar", false, {300, 200.999f}, true, true, false, false},
    {"plain, 1 over on y: the y bar", false, {300, 201}, true, true, false, true},
    {"plain, 1 over on x: the x bar", false, {301, 100}, true, true, true, false},
    {"plain, both over", false, {400, 400}, true, true, true, true},
    {"plain, y over with the y bar disabled", false, {300, 400}, true, false, false, false},
    {"zoomable, all content visible: both bars", true, {10, 10}, true, true, true, true},
    {"zoomable, the x bar only", true, {10, 10}, true, false, true, false},
    {"zoomable, no bars", true, {10, 10}, false, false, false, false},
};

TEST_F(ViewPortLayoutTest, BarsShowWhenEnabledAndNeeded) {
  for (const BarCase& c : kBarCases) {
    SCOPED_TRACE(c.name);
    Reference<ViewPort> port = MakeBarred(c.zoomable, c.natural, {300, 200});
    port->EnableViewBars(c.x, c.y);
    Layout(*port);
    // BarOf returns null when the axis has no RecordingBar, so the pointer itself tells whether
    // the bar is shown.
    EXPECT_EQ(BarOf(*port, false) != nullptr, c.shownX);
    EXPECT_EQ(BarOf(*port, true) != nullptr, c.shownY);
    if (RecordingBar* y = BarOf(*port, true)) {
      EXPECT_EQ(&y->GetParent(), &port->GetBody()) << "the main bar";
    }
    if (RecordingBar* x = BarOf(*port, false)) {
      EXPECT_EQ(&x->GetParent(), port.Get()) << "the ortho bar";
    }
  }
}

TEST_F(ViewPortLayoutTest, ABarGoesOnceTheContentFitsAgain) {
  Reference<ViewPort> port = MakeBarred(false, {300, 400}, {300, 200});
  Layout(*port);
  ASSERT_NE(BarOf(*port, true), nullptr);
  mContent->Resize({300, 150});
  // One Refresh is enough here, since Layout has already given the body its size.
  Refresh(*port);
  EXPECT_EQ(BarOf(*port, true), nullptr);
}

TEST_F(ViewPortLayoutTest, TheOrthoBarTakesItsHeightWithMarginsFromTheViewSize) {
  Reference<Style> style = MakeStyle("Port");
  // The sub-style named "x" styles the x bar, so this margin applies to that bar alone.
  SetMargin(AddChild(*style, "x"), 3);
  Reference<ViewPort> port = MakeBarred(false, {400, 400}, {300, 200});
  port->SetStyle(*style);
  Layout(*port);
  ASSERT_NE(BarOf(*port, false), nullptr);
  // The x bar is 8 high with 3 above and below.
  EXPECT_EQ(port->GetView().GetViewSize(), (Size{300, 186}));
  // An unzoomed view shows one unit per pixel, so its range equals its size.
  EXPECT_EQ(port->GetView().GetViewRange(), (Size{300, 186}));
  // The 14 is the bar's 8 plus its margins of 3 and 3.
  EXPECT_EQ(port->GetLayoutData().flow_sum, 14 + port->GetBody().GetLayoutData().measured_size.height);
}

TEST_F(ViewPortLayoutTest, WithOnlyTheFlowBarTheCrossSizeKeepsPaddingAndMargins) {
  Reference<Style> style = MakeStyle("Port");
  Data::Detail::Setter<Margin>::Set(*style, Key32("padding"), Margin{5, 5, 5, 5});
  SetMargin(AddChild(*style, "body"), 2);
  Reference<ViewPort> port = MakeBarred(false, {400, 400}, {300, 200});
  port->SetStyle(*style);
  port->EnableViewBars(false, true);
  Layout(*port);
  // The height loses the padding and the body's margin on both sides: 200 - 2 * 5 - 2 * 2 = 186.
  // No x bar takes part, although the result equals that of the test above.
  EXPECT_EQ(port->GetView().GetViewSize(), (Size{300, 186}));
}

TEST_F(ViewPortLayoutTest, FloatingXMakesTheViewPortFlowInX) {
  Reference<Style> style = MakeStyle("Port");
  SetKey(AddChild(*style, "x"), "float", "true");
  SetKey(AddChild(*style, "y"), "float", "false");
  Reference<ViewPort> port = MakeBarred(false, {400, 400}, {300, 200});
  // The first pass uses the default style, so the switch of flow is tested on a port that already
  // has bars.
  Layout(*port);
  ASSERT_NE(BarOf(*port, true), nullptr);
  // Used just for the check before the restyle; the later checks look the bars up again.
  RecordingBar* oldY = BarOf(*port, true);
  EXPECT_EQ(&oldY->GetParent(), &port->GetBody());

  port->SetStyle(*style);
  Layout(*port);
  EXPECT_EQ(port->GetLayoutData().layout_flags & kFlowY, 0);
  ASSERT_NE(BarOf(*port, false), nullptr);
  ASSERT_NE(BarOf(*port, true), nullptr);
  EXPECT_EQ(&BarOf(*port, false)->GetParent(), &port->GetBody()) << "x floats over the body";
  EXPECT_EQ(&BarOf(*port, true)->GetParent(), port.Get()) << "y stands beside it";
  EXPECT_EQ(BarOf(*port, false)->GetID(), Key32("x"));
  EXPECT_EQ(BarOf(*port, true)->GetID(), Key32("y"));
  // A bar flows along its own axis, whatever the flow of the view port.
  EXPECT_EQ(BarOf(*port, true)->GetLayoutData().layout_flags & kFlowY, kFlowY);
}

TEST_F(ViewPortLayoutTest, EveryAlignShowsBothBarsTheirRange) {
  Reference<ViewPort> port = MakeBarred(false, {600, 500}, {300, 200});
  Layout(*port);
  port->GetView().SetOffset({30, 40});
  Refresh(*port);
  ASSERT_NE(BarOf(*port, false), nullptr);
  ASSERT_NE(BarOf(*port, true), nullptr);
  // Read from the view instead of written as 200, because the x bar below the body takes part of
  // the height.
  const float height = port->GetView().GetViewRange().height;
  EXPECT_EQ(BarOf(*port, false)->ranges.back(), (RecordingBar::Range{600, 30, 300}));
  EXPECT_EQ(BarOf(*port, true)->ranges.back(), (RecordingBar::Range{500, 40, height}));
}

struct NewBarCase {
  const char* name;
  bool zoomable, invertX, invertY, fillX, fillY;
  // Without zoom an inversion leaves the byte unchanged, and in no row does filling alter it.
  unsigned char layoutX, layoutY;  // low half of each bar's layout byte
};

const NewBarCase kNewBarCases[] = {
    {"plain", false, false, false, false, false, 0, kFlowY},
    {"plain, both filling", false, false, false, true, true, 0, kFlowY},
    {"plain, inversion asked: no far start", false, true, true, false, false, 0, kFlowY},
    {"zoomable", true, false, false, false, false, 0, kFlowY},
    {"zoomable, x inverted", true, true, false, false, true, kFlowInvert, kFlowY},
    {"zoomable, both inverted", true, true, true, true, false, kFlowInvert, kFlowY | kFlowInvert},
};

// Builds the low six bits of align_flags: two for the positioning, then two for each axis's
// orientation. A filling bar floats and fits both ways; any other stays inline, near on the first
// axis and fitted on the second. The test masks with 0x3F to compare just these bits.
unsigned char AlignmentOf(bool fill) {
  return fill ? kPositioningFloat | kOrientationFit << 2 | kOrientationFit << 4
              : kPositioningInline | kOrientationNear << 2 | kOrientationFit << 4;
}

TEST_F(ViewPortLayoutTest, ANewBarTakesItsAxisIdSubStyleAlignmentAndFlow) {
  for (const NewBarCase& c : kNewBarCases) {
    SCOPED_TRACE(c.name);
    Reference<Style> style = MakeStyle("Port");
    // Plain pointers into the style, valid while style lives. They let the test check that each
    // bar uses this very sub-style and not an equal one.
    Style* sub[2] = {&AddChild(*style, "x"), &AddChild(*style, "y")};
    Reference<ViewPort> port = MakePort(c.zoomable, {400, 400}, {300, 200}, c.invertX, c.invertY);
    port->SetViewBarCtrs(&MakeRecordingBar, &MakeRecordingBar, c.fillX, c.fillY);
    port->SetStyle(*style);
    Layout(*port);
    const bool fill[2] = {c.fillX, c.fillY};
    const unsigned char layout[2] = {c.layoutX, c.layoutY};
    for (bool y : {false, true}) {
      SCOPED_TRACE(y ? "y bar" : "x bar");
      RecordingBar* bar = BarOf(*port, y);
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(bar->GetID(), Key32(y ? "y" : "x"));
      EXPECT_EQ(&bar->GetBaseStyle(), sub[y]);
      EXPECT_EQ(bar->GetLayoutData().align_flags & 0x3Fu, AlignmentOf(fill[y]));
      EXPECT_EQ(bar->GetLayoutData().layout_flags & 0x0Fu, layout[y]);
    }
  }
}

TEST_F(ViewPortLayoutTest, BothBarsHearTheRangeOnceEveryPassPlainOrZoomable) {
  for (bool zoomable : {false, true}) {
    SCOPED_TRACE(zoomable ? "zoomable" : "plain");
    Reference<ViewPort> port = MakeBarred(zoomable, {600, 500}, {300, 200});
    Layout(*port);
    // Shows less than the content, 300 by 200 of 600 by 500, so that the offset set below has room
    // to move.
    if (zoomable) port->GetView().SetViewRange({300, 200});
    // Finishes the passes caused by the set-up before the ranges are counted, so the count below
    // covers one pass.
    Refresh(*port);
    ASSERT_NE(BarOf(*port, false), nullptr);
    ASSERT_NE(BarOf(*port, true), nullptr);
    const std::size_t before[2] = {BarOf(*port, false)->ranges.size(), BarOf(*port, true)->ranges.size()};
    port->GetView().SetOffset({30, 40});
    Refresh(*port);
    const Size range = port->GetView().GetViewRange();
    // Exactly one more: a pass that told a bar twice, or skipped one, would fail.
    EXPECT_EQ(BarOf(*port, false)->ranges.size(), before[0] + 1);
    EXPECT_EQ(BarOf(*port, true)->ranges.size(), before[1] + 1);
    EXPECT_EQ(BarOf(*port, false)->ranges.back(), (RecordingBar::Range{600, 30, range.width}));
    EXPECT_EQ(BarOf(*port, true)->ranges.back(), (RecordingBar::Range{500, 40, range.height}));
  }
}

// Traced for a body of 300 by 100 and a margin of 2: the bar's x is 300 - 8 - 2 = 290 and its
// height 100 - 2 * 2 = 96. With a maximum height of 50 it is centred, at y (100 - 50) / 2 = 25.
struct MainBarCase {
  const char* name;
  float maxHeight;
  Rect placed;
};

const MainBarCase kMainBarCases[] = {
    {"no maximum", 1e9f, {290, 2, 8, 96}},
    {"maximum height 50: centred", 50, {290, 25, 8, 50}},
};

TEST_F(ViewPortLayoutTest, TheMainBarRunsAlongTheBodysFarEdge) {
  for (const MainBarCase& c : kMainBarCases) {
    SCOPED_TRACE(c.name);
    Reference<Style> style = MakeStyle("Port");
    Style& y = AddChild(*style, "y");
    SetMargin(y, 2);
    Data::Detail::Setter<Size>::Set(y, Key32("max"), Size{1e9f, c.maxHeight});
    // As wide as the port and much higher, so the content overflows on y alone.
    Reference<ViewPort> port = MakeBarred(false, {300, 1000}, {300, 100});
    port->EnableViewBars(false, true);
    port->SetStyle(*style);
    Layout(*port);
    ASSERT_NE(BarOf(*port, true), nullptr);
    EXPECT_EQ(RectOf(*BarOf(*port, true)), c.placed);
  }
}

TEST_F(ViewPortLayoutTest, AFillingMainBarCoversTheBodyInsideItsMargins) {
  Reference<Style> style = MakeStyle("Port");
  SetMargin(AddChild(*style, "y"), 4);
  Reference<ViewPort> port = MakeBarred(false, {300, 1000}, {300, 100}, false, true);
  port->EnableViewBars(false, true);
  port->SetStyle(*style);
  Layout(*port);
  ASSERT_NE(BarOf(*port, true), nullptr);
  // The margin of 4 is taken from both sides, 300 - 8 by 100 - 8; the bar's measured 8 by 8 plays
  // no part.
  EXPECT_EQ(RectOf(*BarOf(*port, true)), (Rect{4, 4, 292, 92}));
  EXPECT_EQ(BarOf(*port, true)->GetLayoutData().align_flags & 3u, kPositioningFloat);
}

// The scale is body size over range, 300 / 150 = 2, and the content moves by minus offset times
// scale: 10 gives -20. Inverted, x counts from the far edge, 300 + 20 = 320, and the scale of -2
// makes the content run leftwards from there.
struct ContentCase {
  const char* name;
  bool zoomable, invertX;
  Size natural;
  Point offset;
  Size range;  // zoomable only
  Rect placed;
  Scale scale;
};

// A body of 300 × 200; zoomable views show 150 × 100 units (scale 2).
const ContentCase kContentCases[] = {
    {"plain, smaller content fills the body", false, false, {50, 50}, {0, 0}, {}, {0, 0, 300, 200}, {1, 1}},
    {"plain, scrolled down", false, false, {300, 1000}, {0, 120}, {}, {0, -120, 300, 1000}, {1, 1}},
    {"zoomable", true, false, {1000, 1000}, {10, 0}, {150, 100}, {-20, 0, 1000, 1000}, {2, 2}},
    {"zoomable, x inverted", true, true, {1000, 1000}, {10, 0}, {150, 100}, {320, 0, 1000, 1000}, {-2, 2}},
};

TEST_F(ViewPortLayoutTest, TheBodyPlacesTheContentFromTheView) {
  for (const ContentCase& c : kContentCases) {
    SCOPED_TRACE(c.name);
    Reference<ViewPort> port = MakePort(c.zoomable, c.natural, {300, 200}, c.invertX);
    // Without bars the whole 300 by 200 belongs to the content, which the expected scale relies
    // on.
    port->EnableViewBars(false, false);
    Layout(*port);
    // The range goes before the offset, since a range as large as the content would leave the
    // offset no room.
    if (c.zoomable) port->GetView().SetViewRange(c.range);
    port->GetView().SetOffset(c.offset);
    Refresh(*port);
    EXPECT_EQ(RectOf(*mContent), c.placed);
    EXPECT_EQ(mContent->GetScale(), c.scale);
  }
}

// Fitting is switched on for x alone, so the measured height stays 1 in each row. The style's
// maximum caps the fitted width: content 400 wide with a maximum of 200 measures 200.
struct BodyMeasureCase {
  const char* name;
  bool fitX;
  float maxWidth;
  Size measured;
};

const BodyMeasureCase kBodyMeasureCases[] = {
    {"no fit: one by one", false, 1e9f, {1, 1}},
    {"fit to the content's width", true, 1e9f, {400, 1}},
    {"fit, at most the maximum", true, 200, {200, 1}},
};

TEST_F(ViewPortLayoutTest, TheBodyMeasuresOneByOneUnlessFitToTheContent) {
  for (const BodyMeasureCase& c : kBodyMeasureCases) {
    SCOPED_TRACE(c.name);
    Reference<Style> style = MakeStyle("Port");
    Data::Detail::Setter<Size>::Set(AddChild(*style, "body"), Key32("max"), Size{c.maxWidth, 1e9f});
    Reference<ViewPort> port = MakePort(false, {400, 300}, {300, 200});
    port->SetStyle(*style);
    port->EnableBodyAutoFit(c.fitX, false);
    // Measuring is enough here, so the body is not given a size as Layout would do.
    Refresh(*port);
    EXPECT_EQ(port->GetBody().GetLayoutData().measured_size, c.measured);
  }
}

}  // namespace
}  // namespace Vantor::GLX::Testing
