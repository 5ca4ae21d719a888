/*
 * Runs the commands that act on a whole slice selection against a page with a four-slice loop,
 * then reads the result from the engine's slice table and the undo history. The fixture loads the
 * loop for each test, and its accessors go through the page to the engine, the selection and the
 * network. A test selects slices so that a known one has the focus, calls one command and checks
 * the settings, the starts and the name of the newest step. Where a command must do nothing, the
 * test compares the network's current history item before and after.
 */
#include "product/editor/SliceCommands.h"

#include "product/editor/tests/PageTesting.h"
#include "product/engine/Properties.h"
#include "shell/Clipboard.h"

#include <string>
#include <vector>

// The selection-wide slice commands over the sox loop's four slices.

namespace Kerf::Editor::Testing {
namespace {

class SliceCommands : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // A skip in the base set-up returns only from that function, so this check keeps a skipped
    // test from building a page.
    if (IsSkipped()) return;
    page = &NewPage();
    LoadLoop(*page);
  }

  Engine& GetEngine() const { return page->GetEngine(); }
  Sampler::Selection& GetSelection() const { return page->GetSelection(); }
  Nodal::Network& GetNetwork() const { return page->GetInstance().GetNetwork(); }
  Sampler::Group& Slice(unsigned int index) const { return *GetEngine().GetSlices().slices[index].value.group; }
  const Engine::Slice& EntryOf(unsigned int index) const { return GetEngine().GetSlices().slices[index].value; }

  /// Slices in selection order, the last one focused.
  void SelectSlices(std::vector<unsigned int> indices) const {
    // The list must not be empty, since front() of an empty vector is undefined.
    GetSelection().SetFocus(Slice(indices.front()));
    for (const unsigned int index : indices) GetSelection().Select(Slice(index));
  }
  std::vector<std::int32_t> Starts() const {
    std::vector<std::int32_t> starts;
    for (const auto& entry : GetEngine().GetSlices().slices) starts.push_back(entry.value.start);
    return starts;
  }
  std::string NewestStep() const {
    Nodal::Network& network = GetNetwork();
    // The text comes from the item before the current one: the current item is the state after the
    // step.
    return Narrow(Nodal::Network::GetHistoryDescription(*network.GetOlder(*network.GetCurrent())));
  }
  // Only the address is compared: an unchanged pointer means the history has not moved.
  const void* Newest() const { return GetNetwork().GetCurrent(); }

  OpenPage* page = nullptr;
};

TEST_F(SliceCommands, ToggleLengthGivesThreeQuartersThenClearsEveryOwnLength) {
  // Slice 3 already has an own length: it keeps it, since the focus has none.
  {
    const auto step = Engine::SliceTransaction::Create(Slice(3), Engine::SliceTransaction::kLength);
    step->SetValue(1000, 0);
  }
  // Slice 1 gets the focus and has no own length, so the toggle gives lengths: slices 0 and 1 get
  // three quarters of kHit, slice 3 stays at 1000.
  SelectSlices({0, 3, 1});
  ToggleLength(GetSelection());
  EXPECT_EQ(NewestStep(), "Toggle Length");
  EXPECT_EQ(CalculateBounds(Slice(0)).Get<2>(), static_cast<std::int32_t>(0.75 * kHit));
  EXPECT_EQ(CalculateBounds(Slice(1)).Get<2>(), static_cast<std::int32_t>(0.75 * kHit));
  EXPECT_EQ(CalculateBounds(Slice(3)).Get<2>(), 1000);
  EXPECT_FALSE(GetEngine().HasLength(Slice(2))) << "not selected";

  // Now the focused slice has an own length, so the same command clears them all, including the
  // 1000 that the first run left alone.
  ToggleLength(GetSelection());
  EXPECT_EQ(NewestStep(), "Toggle Length");
  for (const unsigned int index : {0u, 1u, 3u}) EXPECT_FALSE(GetEngine().HasLength(Slice(index))) << index;
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, kHit, 2 * kHit, 3 * kHit}));
}

TEST_F(SliceCommands, ToggleLoopFlagSetsEverySelectedSliceToTheFocusInverse) {
  SelectSlices({2, 0});
  // Slice 2 is on but the focused slice 0 is off, so the first toggle turns both on. Flipping each
  // slice by itself would turn slice 2 off.
  GetEngine().SetLoopFlag(Slice(2), Engine::kLoopEnabled, true);
  ToggleLoopFlag(GetSelection(), Engine::kLoopEnabled);
  EXPECT_EQ(NewestStep(), "Set Loop Mode");
  EXPECT_NE(EntryOf(0).loopFlags & 1u, 0u);
  EXPECT_NE(EntryOf(2).loopFlags & 1u, 0u);
  EXPECT_EQ(EntryOf(1).loopFlags & 1u, 0u);
  ToggleLoopFlag(GetSelection(), Engine::kLoopEnabled);
  EXPECT_EQ(EntryOf(0).loopFlags & 1u, 0u);
  EXPECT_EQ(EntryOf(2).loopFlags & 1u, 0u);
}

// Pasting used to leave every target on the source's start, where the step's end removed all but one.
TEST_F(SliceCommands, PasteKeepsEveryStartAndNeedsTheSliceKeyOnTheClipboard) {
  GetEngine().SetChokeGroup(Slice(0), 3);
  GetEngine().EnableTail(Slice(0), true);
  Copy(Slice(0));
  ASSERT_TRUE(CanPaste());
  SelectSlices({1, 3, 2});
  Paste(GetSelection());
  EXPECT_EQ(NewestStep(), "Paste Slice");
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, kHit, 2 * kHit, 3 * kHit}));
  for (const unsigned int index : {1u, 2u, 3u}) {
    EXPECT_EQ(EntryOf(index).chokeGroup, 3) << index;
    EXPECT_NE(EntryOf(index).flags & Engine::Slice::kTail, 0u) << index;
  }

  // Anything else copied takes the clipboard over.
  ORV::SetClipboard(Vantor::Key32("Table"), Vantor::ArrayViewOfType<const unsigned char>());
  EXPECT_FALSE(CanPaste());
  // Differs from the copied value 3, so a paste that still went through would show. It is set
  // before the history item is noted, so that only Paste can change the item.
  GetEngine().SetChokeGroup(Slice(1), 0);
  const void* before = Newest();
  Paste(GetSelection());
  EXPECT_EQ(Newest(), before) << "no step";
  EXPECT_EQ(EntryOf(1).chokeGroup, 0);
}

// Resetting used to leave the slices on the default start 0, where the step's end removed them.
TEST_F(SliceCommands, ResetClearsTheSettingsAndKeepsTheStarts) {
  SelectSlices({1, 2});
  for (const unsigned int index : {1u, 2u}) {
    // Values away from the defaults make the reset visible: the choke group goes from 5 to 0, and
    // the undo brings back 5.
    GetEngine().SetChokeGroup(Slice(index), 5);
    GetEngine().SetLoopFlag(Slice(index), Engine::kLoopEnabled, true);
  }
  SliceMarkersPrivate::Reset(GetSelection());
  EXPECT_EQ(NewestStep(), "Reset Slice");
  EXPECT_EQ(Starts(), (std::vector<std::int32_t>{0, kHit, 2 * kHit, 3 * kHit}));
  for (const unsigned int index : {1u, 2u}) {
    EXPECT_EQ(EntryOf(index).chokeGroup, 0) << index;
    EXPECT_EQ(EntryOf(index).loopFlags & 1u, 0u) << index;
  }
  // One step: a single undo gives both slices their settings back.
  GetNetwork().Undo();
  EXPECT_EQ(EntryOf(1).chokeGroup, 5);
  EXPECT_EQ(EntryOf(2).chokeGroup, 5);
}

}  // namespace
}  // namespace Kerf::Editor::Testing
