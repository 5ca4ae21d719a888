#include "audio/dsp/FindZeroX.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/system/linux/View.h"
#include "product/editor/SliceMarkers.h"
#include "product/editor/tests/PageTesting.h"
#include "shell/Clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// The markers' gestures from real pointer and key events: xdotool presses on
// the page's waveform in an editor window on a server of the test's own.

namespace Kerf::Editor::Testing {
namespace {

namespace GLX = Vantor::GLX;
using namespace SliceMarkersPrivate;

class SliceMarkersOnX : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    page = &NewPage();
    LoadLoop(*page);
    // The waveform alone fills the window, so pixels map to frames plainly.
    SliceDisplay& display = page->GetSliceDisplay();
    display.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
    display.SetParent(Editor().GetForeground());
    markers = &display.GetMarkers();
    Tick(5);
  }
  void TearDown() override {
    Up();
    if (page != nullptr) page->GetSliceDisplay().Detach();
    mPages.clear();
    CloseEditor();
    PageTest::TearDown();
  }

  Engine& GetEngine() const { return page->GetEngine(); }
  Sampler::Selection& GetSelection() const { return page->GetSelection(); }
  Nodal::Network& GetNetwork() const { return page->GetInstance().GetNetwork(); }
  Sampler::Group& Slice(unsigned int index) const { return *GetEngine().GetSlices().slices[index].value.group; }
  std::vector<std::int32_t> Starts() const {
    std::vector<std::int32_t> starts;
    for (const auto& entry : GetEngine().GetSlices().slices) starts.push_back(entry.value.start);
    return starts;
  }
  std::vector<unsigned int> Selected() const {
    std::vector<unsigned int> selected;
    const Engine::SliceMap& map = GetEngine().GetSlices();
    for (unsigned int i = 0; i < map.slices.GetSize(); ++i)
      if (GetSelection().IsSelected(*map.slices[i].value.group)) selected.push_back(i);
    return selected;
  }
  std::int32_t FocusIndex() const {
    const auto* focus = static_cast<Sampler::Group*>(GetSelection().GetFocusItem());
    const Engine::Slice* slice = focus ? GetSlice(GetEngine().GetSlices(), *focus) : nullptr;
    return slice ? slice->order : -1;
  }
  unsigned int Steps() const {
    unsigned int steps = 0;
    for (const auto* item = GetNetwork().GetCurrent(); item != nullptr; item = GetNetwork().GetOlder(*item)) ++steps;
    return steps;
  }
  std::string NewestStep() const {
    return Narrow(Nodal::Network::GetHistoryDescription(*GetNetwork().GetOlder(*GetNetwork().GetCurrent())));
  }

  /// The window x of frame and the window y that many pixels above the layer's bottom.
  int XOf(double frame) const {
    const GLX::AbsolutePosition abs = GLX::GetAbs(*markers);
    return static_cast<int>(abs.position.x + frame * abs.scale.x) + 1;
  }
  /// The waveform's y axis may point up, and its rectangle's height then is negative.
  int YAboveBottom(float pixels) const {
    const GLX::Rect rect = GLX::GetAbsRect(*markers);
    return static_cast<int>(std::max(rect.y, rect.y + rect.height) - pixels);
  }
  int Middle() const {
    const GLX::Rect rect = GLX::GetAbsRect(*markers);
    return static_cast<int>(rect.y + rect.height / 2);
  }
  /// A click at (x, y), with a key held when key is given.
  void Click(int x, int y, const char* key = nullptr, int button = 1) {
    MovePointerTo(x, y);
    std::string command = "xdotool ";
    if (key) command += std::string("keydown ") + key + " ";
    command += "click " + std::to_string(button);
    if (key) command += std::string(" keyup ") + key;
    ORV::Testing::RunTool(command);
    Tick(5);
  }
  void Down(int button) {
    ORV::Testing::RunTool("xdotool mousedown " + std::to_string(button));
    mHeld = button;
    Tick(5);
  }
  void Up() {
    if (mHeld == 0) return;
    ORV::Testing::RunTool("xdotool mouseup " + std::to_string(mHeld));
    mHeld = 0;
    Tick(5);
  }
  /// Slices in selection order, the last one focused.
  void SelectSlices(std::vector<unsigned int> indices) const {
    GetSelection().SetFocus(Slice(indices.front()));
    for (const unsigned int index : indices) GetSelection().Select(Slice(index));
  }
  /// A drag of the start at frame from to frame to, by way of the middle.
  void DragStart(double from, double to) {
    MovePointerTo(XOf(from), Middle());
    ASSERT_EQ(markers->GetPart(), kPartStart);
    Down(1);
    MovePointerTo((XOf(from) + XOf(to)) / 2, Middle());
    MovePointerTo(XOf(to), Middle());
    Up();
  }
  /// Eight slices, one every quarter hit.
  void EightSlices() {
    for (std::int32_t start = kHit / 2; start < kLoopFrames; start += kHit) GetEngine().AddSlice(start, false);
    Tick(3);
  }

  OpenPage* page = nullptr;
  SliceMarkers* markers = nullptr;

 private:
  int mHeld = 0;
};

TEST_F(SliceMarkersOnX, AStripClickAddsAtTheNearestZeroCrossingAndShiftAddsUnderThePointer) {
  // Inside the second hit's noise burst.
  const int strip = YAboveBottom(8);
  MovePointerTo(XOf(kHit + 900), strip);
  EXPECT_EQ(markers->GetPart(), kPartBody);
  EXPECT_EQ(markers->GetZone(), kZoneStrip);
  const int under = static_cast<int>(markers->GetPreviewX());
  const int radius = static_cast<int>(6 * page->GetSliceDisplay().GetSampleDisplay().GetView().GetPixelSize().width);
  DSP::Sample& sample = GetEngine().GetSample();
  const int nearest = DSP::FindZeroX(sample, {0, static_cast<int>(sample.GetFrames())}, under, radius);
  const unsigned int steps = Steps();
  Click(XOf(kHit + 900), strip);
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, kHit, nearest, 2 * kHit, 3 * kHit}));
  EXPECT_EQ(FocusIndex(), 2);
  EXPECT_EQ(NewestStep(), "Add Slice");
  EXPECT_EQ(Steps(), steps + 1) << "one step";

  MovePointerTo(XOf(2 * kHit + 900), strip);
  const int exact = static_cast<int>(markers->GetPreviewX());
  Click(XOf(2 * kHit + 900), strip, "shift");
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, kHit, nearest, 2 * kHit, exact, 3 * kHit}));
}

TEST_F(SliceMarkersOnX, ControlClicksAddPlayAndRemoveButNeverTheLastSelected) {
  const int y = Middle();
  SelectSlices({1});
  Click(XOf(kHit + kHit / 2), y, "ctrl");
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{1})) << "the only selected slice stays";
  Click(XOf(2 * kHit + kHit / 2), y, "ctrl");
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{1, 2})) << "an unselected slice joins";
  Click(XOf(kHit + kHit / 2), y, "ctrl");
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{2})) << "one of several leaves";
}

TEST_F(SliceMarkersOnX, AShiftClickSelectsTheRangeFromTheFocus) {
  EightSlices();
  SelectSlices({7});
  Click(XOf(3 * kHit / 2 + kHit / 4), Middle(), "shift");
  EXPECT_EQ(Selected(), (std::vector<unsigned int>{3, 4, 5, 6, 7}));
  EXPECT_EQ(FocusIndex(), 3);
}

TEST_F(SliceMarkersOnX, ARightDragErasesTheMarkersItCrossesInOneStepAndUndoRestoresThem) {
  EightSlices();
  const std::vector<std::int32_t> before = Starts();
  const unsigned int steps = Steps();
  const int strip = YAboveBottom(8);
  // From the body of slice 1 over the starts of slices 2 and 3.
  MovePointerTo(XOf(kHit / 2 + kHit / 4), strip);
  Down(3);
  for (const double frame : {kHit * 0.9, kHit * 1.2, kHit * 1.6, kHit * 1.75}) MovePointerTo(XOf(frame), strip);
  Up();
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, 2 * kHit, 5 * kHit / 2, 3 * kHit, 7 * kHit / 2}));
  EXPECT_EQ(NewestStep(), "Remove Slices");
  EXPECT_EQ(Steps(), steps + 1);
  GetNetwork().Undo();
  EXPECT_EQ(Starts(), before);
}

TEST_F(SliceMarkersOnX, ARightDragOverEverySliceKeepsTheLastOne) {
  const int strip = YAboveBottom(8);
  MovePointerTo(XOf(kHit / 2), strip);
  Down(3);
  for (const double frame : {kHit * 1.5, kHit * 2.5, kHit * 3.5}) MovePointerTo(XOf(frame), strip);
  Up();
  EXPECT_EQ(Starts().size(), 1u);
}

TEST_F(SliceMarkersOnX, AStartHandleDragsTheStartInOneStepOverTheFocusRangeMarker) {
  // The focused slice's range marker lies on the same start: the slice markers still take it.
  SelectSlices({2});
  Tick(3);
  const unsigned int steps = Steps();
  MovePointerTo(XOf(2 * kHit), Middle());
  ASSERT_EQ(markers->GetPart(), kPartStart);
  Down(1);
  MovePointerTo(XOf(2 * kHit) + 10, Middle());
  MovePointerTo(XOf(2 * kHit) + 20, Middle());
  Up();
  const std::int32_t moved = Starts()[2];
  EXPECT_GT(moved, 2 * kHit + 15 * 147 / 2);
  EXPECT_EQ(NewestStep(), "Set Position");
  EXPECT_EQ(Steps(), steps + 1) << "one step for the whole drag";
  GetNetwork().Undo();
  EXPECT_EQ(Starts()[2], 2 * kHit);
}

// A start dragged onto a neighbour's merges two slices when the drag ends.
// The merged slice used to vanish with the selection falling to the first
// slice, and the undo that brought it back left the selection there; the
// redo after it, and a second undo, left the selection on the first slice.
TEST_F(SliceMarkersOnX, AStartDraggedOverItsNeighbourShowsTheMergedSliceAndUndoAndRedoFocusTheSlicesOfTheirState) {
  const struct {
    const char* name;
    /// Where the pointer goes, in frames.
    double to;
    std::vector<std::int32_t> starts;
    /// The merged slice, which takes the focus.
    std::int32_t focus;
  } cases[] = {
      {"over the next start: the slice before takes its range", 3 * kHit + kHit / 8, {0, kHit, 3 * kHit}, 1},
      {"over the previous start: the dragged slice takes that one's", kHit - kHit / 8, {0, kHit, 3 * kHit}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SelectSlices({2});
    Tick(3);
    const std::vector<std::int32_t> before = Starts();
    ASSERT_NO_FATAL_FAILURE(DragStart(2 * kHit, c.to));
    EXPECT_EQ(Starts(), c.starts);
    EXPECT_EQ(FocusIndex(), c.focus);
    EXPECT_EQ(Selected(), std::vector<unsigned int>{static_cast<unsigned int>(c.focus)});
    const auto expectShown = [&](const std::vector<std::int32_t>& starts, std::int32_t focus) {
      EXPECT_EQ(Starts(), starts);
      EXPECT_TRUE(TickUntil([&] { return FocusIndex() == focus; })) << FocusIndex();
      EXPECT_EQ(Selected(), std::vector<unsigned int>{static_cast<unsigned int>(focus)});
    };
    GetNetwork().Undo();
    expectShown(before, 2);
    // The redo shows the merge as the release left it, and undoing it again the dragged slice.
    GetNetwork().Redo();
    expectShown(c.starts, c.focus);
    GetNetwork().Undo();
    expectShown(before, 2);
  }
}

// A new step after the undo of a merge takes the merge's place in the
// history; the same count of steps must not read as its redo.
TEST_F(SliceMarkersOnX, AStepThatReplacesAnUndoneMergeLeavesTheFocusWhereItIs) {
  SelectSlices({2});
  Tick(3);
  ASSERT_NO_FATAL_FAILURE(DragStart(2 * kHit, 3 * kHit + kHit / 8));
  GetNetwork().Undo();
  ASSERT_TRUE(TickUntil([&] { return FocusIndex() == 2; }));
  SelectSlices({3});
  GetEngine().SetNote(Slice(3), 72);
  Tick(5);
  EXPECT_EQ(FocusIndex(), 3);
}

TEST_F(SliceMarkersOnX, InPlayModeTheTopStripAtTheTrimStartShiftsTheFirstSlice) {
  GetEngine().SetMode(1);
  page->GetSliceDisplay().Update();
  Tick(3);
  const GLX::Rect rect = GLX::GetAbsRect(*markers);
  const int top = static_cast<int>(std::min(rect.y, rect.y + rect.height)) + 10;
  MovePointerTo(XOf(0) + 1, top);
  ASSERT_EQ(markers->GetZone(), kZoneShift);
  ASSERT_EQ(markers->GetPart(), kPartStart);
  Down(1);
  MovePointerTo(XOf(0) + 11, top);
  Up();
  EXPECT_EQ(NewestStep(), "Set Shift") << "not the trim markers' edit";
  EXPECT_GT(GetEngine().GetSlices().slices[0].value.shift, 0);
  EXPECT_EQ(Starts()[0], 0);
}

TEST_F(SliceMarkersOnX, HoverShowsTheSliceAndInTheStripTheAddPreview) {
  SliceDisplay& display = page->GetSliceDisplay();
  MovePointerTo(XOf(kHit + kHit / 2), YAboveBottom(8));
  EXPECT_EQ(markers->GetIndex(), 1);
  EXPECT_EQ(markers->GetPreviewX(), std::floor(GLX::GetMousePosition(*markers).x));
  EXPECT_FALSE(display.GetSampleDisplay().GetOverlay().IsShown()) << "the info overlay makes way";
  EXPECT_EQ(display.GetHoverOverlay().GetCount(), 1u);

  MovePointerTo(XOf(2 * kHit + kHit / 2), Middle());
  EXPECT_EQ(markers->GetIndex(), 2);
  EXPECT_EQ(markers->GetPreviewX(), -1000.0f);
  EXPECT_TRUE(display.GetSampleDisplay().GetOverlay().IsShown());
  EXPECT_EQ(display.GetHoverOverlay().GetCount(), 1u);

  // The trim markers take the trim end: no slice is hovered.
  MovePointerTo(XOf(kLoopFrames) - 2, Middle());
  EXPECT_EQ(display.GetHoverOverlay().GetCount(), 0u);
}

TEST_F(SliceMarkersOnX, ARightClickOnTheFocusOwnEndLinksItsLengthAgain) {
  {
    const auto step = Engine::SliceTransaction::Create(Slice(1), Engine::SliceTransaction::kLength);
    step->SetValue(kHit / 2, 0);
  }
  SelectSlices({1});
  Tick(3);
  const unsigned int steps = Steps();
  MovePointerTo(XOf(kHit + kHit / 2) + 1, Middle());
  ASSERT_EQ(markers->GetPart(), kPartEnd);
  Click(XOf(kHit + kHit / 2) + 1, Middle(), nullptr, 3);
  EXPECT_FALSE(GetEngine().HasLength(Slice(1)));
  EXPECT_EQ(NewestStep(), "Link Length");
  EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(SliceMarkersOnX, EachGestureIsOneStepAndUndoingThemAllRestoresTheMap) {
  const std::vector<std::int32_t> before = Starts();
  const unsigned int steps = Steps();
  Click(XOf(kHit + 900), YAboveBottom(8), "shift");
  EXPECT_EQ(Steps(), steps + 1);
  // The new slice has the focus, so its end wins over the next start: its length shrinks.
  MovePointerTo(XOf(2 * kHit), Middle());
  Down(1);
  MovePointerTo(XOf(2 * kHit) - 15, Middle());
  Up();
  EXPECT_EQ(NewestStep(), "Set Length");
  EXPECT_EQ(Steps(), steps + 2);
  MovePointerTo(XOf(3 * kHit + kHit / 2), YAboveBottom(8));
  Down(3);
  Up();
  EXPECT_EQ(Steps(), steps + 3);
  EXPECT_NE(Starts(), before);
  for (int i = 0; i < 3; ++i) GetNetwork().Undo();
  EXPECT_EQ(Starts(), before);
}

/// The texts of the open context menu's entries in order, "-" for a
/// separator, "(off)" after a disabled entry and "(on)" after a checked one.
void CollectEntries(const GLX::Core::Object& node, std::vector<std::string>& out) {
  for (const GLX::Core::Object* child = node.GetLast(); child; child = child->GetPrevious()) {
    if (!child->IsA<GLX::Object>()) continue;
    const GLX::Object& object = static_cast<const GLX::Object&>(*child);
    const std::string text = Narrow(GLX::GetText(object, Vantor::Key32()));
    if (!text.empty()) {
      out.push_back(text + (object.CheckState(GLX::kDisabled) ? " (off)" : "") +
                    (object.CheckState(GLX::kSelected) ? " (on)" : ""));
      continue;
    }
    CollectEntries(object, out);
  }
}

TEST_F(SliceMarkersOnX, ARightClickInASliceBodyOpensTheSliceMenu) {
  GetEngine().SetLoopFlag(Slice(1), Engine::kLoopEnabled, true);
  ORV::SetClipboard(Vantor::Key32("Table"), Vantor::ArrayViewOfType<const unsigned char>());
  Click(XOf(kHit + kHit / 2), Middle(), nullptr, 3);
  EXPECT_EQ(FocusIndex(), 1);
  GLX::Menu* menu = Vantor::Data::Detail::Setter<GLX::Menu>::Get(*Vantor::Detail::NullInstance<GLX::Object>::instance,
                                                                 GLX::kContextMenu);
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> entries;
  CollectEntries(*menu, entries);
  EXPECT_EQ(entries, (std::vector<std::string>{"Select All", "Select None", "Link Length (on)", "Enable Loop (on)",
                                               "Reset", "Copy Settings", "Paste Settings (off)", "Zoom Slice",
                                               "Zoom Out", "Open Sample"}));
  GLX::CloseContextMenu();
}

}  // namespace
}  // namespace Kerf::Editor::Testing
