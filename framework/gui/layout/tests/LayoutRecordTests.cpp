/*
 * Covers the layout record and the passes that use it: which table entries an object picks, what
 * its setters mark dirty, and how often BringUpToDate measures and aligns. Setters only leave
 * marks; the work happens in the next BringUpToDate on the root, so tests read the marks before
 * that call and the chosen routines or counters after it. The desktop's counters and the table
 * slots are static and outlive an object, so tests reset or restore them.
 */
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/layout/OnAccommodate.h"
#include "framework/gui/layout/tests/LayoutProbe.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/UniformTable.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Vantor::GLX::Testing {
namespace {

using Detail::BringUpToDate;

class LayoutRecordTest : public HeldLibraryTest {
 protected:
  /// How often the desktop's renderer was asked to begin and to end access.
  std::pair<long, long> Accesses() const {
    return {std::count(renderer.events.begin(), renderer.events.end(), "BeginAccess"),
            std::count(renderer.events.begin(), renderer.events.end(), "EndAccess")};
  }
};

// 0x30 is both auto-fit bits with no flow bits, the state of an object nobody has configured.
TEST_F(LayoutRecordTest, ANewObjectMeasuresWithEntry0x30) {
  Reference<Object> object(new (Heap{}) Object());
  BringUpToDate(*object);
  EXPECT_EQ(object->GetAccommodateFunction(), Detail::kAccommodateTable[0x30]);
  EXPECT_EQ(Detail::st_accommodatefns, Detail::kAccommodateTable) << "the group's table is installed";
}

TEST_F(LayoutRecordTest, LayoutByteSettersKeepTheOtherBitsAndMarkARebuild) {
  Reference<Object> parent(new (Heap{}) Object());
  Reference<Object> object(new (Heap{}) Object());
  object->SetParent(*parent);
  BringUpToDate(*parent);
  object->SetFlow(kFlowY | kFlowWrap);
  // The two fit bits 0x30 are kept and the flow adds 0x09; taking the fit away afterwards leaves
  // 0x09.
  EXPECT_EQ(object->GetLayoutData().layout_flags, 0x39);
  EXPECT_EQ(object->GetDirtyBits(), Core::Object::kDirtyRebuildLayout);
  EXPECT_EQ(parent->GetDirtyBits(), Core::Object::kDirtyDescendant | Core::Object::kDirtyAccommodate)
      << "a new layout byte re-measures the parent";
  EXPECT_EQ(object->GetPropagationMask() & 0x1C, 0x1C);
  object->EnableAutoFit(false, false);
  EXPECT_EQ(object->GetLayoutData().layout_flags, 0x09);
  BringUpToDate(*parent);
  EXPECT_EQ(object->GetAccommodateFunction(), Detail::kAccommodateTable[0x09]);
}

TEST_F(LayoutRecordTest, AlignmentSettersDoNotMaskAndReMeasureTheParent) {
  Reference<Object> parent(new (Heap{}) Object());
  Reference<Object> object(new (Heap{}) Object());
  object->SetParent(*parent);
  BringUpToDate(*parent);
  // Bits 6-7 lie outside the positioning and orientation fields, so setting them first shows that
  // the later setters leave them alone.
  object->SetAlignFlags(0xC0);
  object->SetAlignment(kPositioningAnchored, kOrientationFit, kOrientationCenter);
  EXPECT_EQ(object->GetLayoutData().align_flags, 0xC0 | 3 | 3 << 2 | 1 << 4);
  // The object itself needs no new measure. Its parent does, because the parent's measure counts
  // the flexible children.
  EXPECT_EQ(object->GetDirtyBits(), Core::Object::kDirtyRealign);
  EXPECT_TRUE(parent->GetDirtyBits() & Core::Object::kDirtyAccommodate);
  EnableFlex(*object, false);
  EXPECT_EQ(object->GetLayoutData().align_flags, 0xC0 | kPositioningInline | kOrientationNear << 2 | 1 << 4)
      << "flex keeps the second orientation";
  EnableFlex(*object, true);
  // Turning flex on writes fit into the first orientation and keeps the rest: 0xC0 + 0x0C + 0x10 =
  // 0xDC.
  EXPECT_EQ(object->GetLayoutData().align_flags, 0xC0 | kOrientationFit << 2 | 1 << 4);
}

// Padding adds 0x40 and a maximum 0x80 to the 0x30 of a new object. A margin or a fixed size
// leaves the index as it is.
TEST_F(LayoutRecordTest, TheStylesPaddingAndLimitsGiveBits6And7OfTheIndex) {
  struct Case {
    const char* key;
    std::initializer_list<float> values;
    unsigned int index;
  };
  const Case cases[] = {
      {"padding", {2}, 0x70}, {"max", {100, 100}, 0xB0}, {"margin", {2}, 0x30}, {"size", {5, 5}, 0x30}};
  for (const Case& test : cases) {
    Reference<Style> style = MakeStyle();
    PutNumbers(*style, test.key, test.values);
    Reference<Object> object(new (Heap{}) Object());
    object->SetStyle(*style);
    // The low byte of ApplyStyle's result joins the record's bits 0-5 with the style's bits 6-7.
    EXPECT_EQ(object->ApplyStyle() & 0xFFu, test.index) << test.key;
    EXPECT_EQ(object->GetLayoutData().layout_flags, 0x30) << test.key << ": the record never holds bits 6-7";
  }
  Reference<Detail::CStyleImpl, false> scaled = MakeCStyle();
  scaled->SetScale(1.5f);
  EXPECT_EQ(scaled->GetBlock().layoutFlags, kHasMaxOrScale);
  // A scale of 1 takes the bit away again, returning the style to the entries without bit 7.
  scaled->SetScale(1);
  EXPECT_EQ(scaled->GetBlock().layoutFlags, 0);
}

unsigned int gMarkedAligns = 0;

/// The align routine a test tells apart from every other.
void MarkedAlign(Core::Object&, Vantor::Object&) { ++gMarkedAligns; }

/// Puts table in the library's unrounded align slot while it lives.
class UnroundedAlignSlot {
 public:
  // The old table is saved before the slot is overwritten and comes back at the end of the scope,
  // also when an assertion leaves the test early. Copying is ruled out because a second destructor
  // would write the slot again.
  explicit UnroundedAlignSlot(const Core::Object::LayoutFn* table) noexcept : mSaved(Detail::st_unroundedalignfns) {
    Detail::st_unroundedalignfns = table;
  }
  ~UnroundedAlignSlot() { Detail::st_unroundedalignfns = mSaved; }
  UnroundedAlignSlot(const UnroundedAlignSlot&) = delete;
  UnroundedAlignSlot& operator=(const UnroundedAlignSlot&) = delete;

 private:
  const Core::Object::LayoutFn* mSaved;
};

TEST_F(LayoutRecordTest, TheProviderSwitchTakesEffectAtTheNextRebuildAndMarksNothing) {
  // Static because the slot keeps only a pointer to the entries. They all hold the same routine,
  // so the index cannot affect which one is found.
  static constexpr Detail::UniformTable<Core::Object::LayoutFn, 256> kMarked(&MarkedAlign);
  const Core::Object::LayoutFn* const rounded = Detail::st_alignfns;
  // Declared before the object, so the object is destroyed while the marked table is still in
  // place.
  const UnroundedAlignSlot slot(kMarked.entries);
  Reference<Object> object(new (Heap{}) Object());
  BringUpToDate(*object);
  ObjectOf<Key32> unrounded(kUnroundedLayout);
  (*object)(kLayoutRounding, unrounded);
  EXPECT_EQ(object->GetDirtyBits(), 0);
  EXPECT_EQ(object->GetAlignFunction(), rounded[0x30]) << "not before the next rebuild";
  // The setting is read when the layout is rebuilt, and sending it marks nothing, so the rebuild
  // has to be asked for.
  object->RebuildLayout(true);
  BringUpToDate(*object);
  EXPECT_EQ(object->GetAlignFunction(), &MarkedAlign);
  EXPECT_EQ(gMarkedAligns, 1u);
  EXPECT_EQ(object->GetAccommodateFunction(), Detail::kAccommodateTable[0x30]) << "both providers measure alike";
  // A key other than kUnroundedLayout selects the rounded table again.
  ObjectOf<Key32> other(Key32("other"));
  (*object)(kLayoutRounding, other);
  object->RebuildLayout(true);
  BringUpToDate(*object);
  EXPECT_EQ(object->GetAlignFunction(), rounded[0x30]);
}

// A parent's measure brings its children up to date, so the calls nest three deep, yet access to
// the renderer begins and ends once, around the outermost.
TEST_F(LayoutRecordTest, NestedBringUpToDateOpensGraphicsAccessOnceAlsoWhenAStepThrows) {
  Reference<Detail::CStyleImpl, false> style = MakeCStyle();
  Reference<Probe, false> root(new (Heap{}) Probe(*style));
  Probe& child = *new (Heap{}) Probe(*style);
  Probe& grandchild = *new (Heap{}) Probe(*style);
  child.SetParent(*root);
  grandchild.SetParent(child);
  renderer.events.clear();
  BringUpToDate(*root);
  EXPECT_EQ(grandchild.Content().calls, 2u) << "measured inside its parent's measure";
  EXPECT_EQ(Accesses(), std::make_pair(1L, 1L));
  grandchild.Content().fail = true;
  // Without this mark the grandchild would be skipped and its renderer would never throw.
  grandchild.Accommodate();
  renderer.events.clear();
  EXPECT_THROW(BringUpToDate(*root), std::runtime_error);
  EXPECT_EQ(Accesses(), std::make_pair(1L, 1L));
  // No context may stay behind once the exception has passed through the nested calls.
  EXPECT_EQ(Core::Context::st_count, 0u);
}

TEST_F(LayoutRecordTest, AChildWhoseStepIsRunningIsNotStartedAgain) {
  Reference<Detail::CStyleImpl, false> style = MakeCStyle();
  Reference<Probe, false> probe(new (Heap{}) Probe(*style));
  // The renderer asks for the node again from inside that node's own measure; starting the step
  // anew would recurse without end.
  probe->Content().during = [](Core::Object& node) { BringUpToDate(node); };
  Core::Desktop::st_onaccommodatecount = 0;
  BringUpToDate(*probe);
  EXPECT_EQ(probe->Content().calls, 2u) << "the refresh pass's call and the routine's, no more";
  EXPECT_EQ(Core::Desktop::st_onaccommodatecount, 1u);
  EXPECT_EQ(probe->GetDirtyBits(), 0);
}

/// A root, its child and its grandchild, with the standard layout.
struct ThreeLevels {
  // Members are initialised before this body runs, so the three objects exist here. Only the root
  // is held by a Reference; the other two are plain references that live as long as the tree holds
  // them.
  ThreeLevels() {
    middle.SetParent(*root);
    leaf.SetParent(middle);
  }
  Reference<Object> root{new (Heap{}) Object()};
  Object& middle = *new (Heap{}) Object();
  Object& leaf = *new (Heap{}) Object();
};

/// The desktop's frame counters set to 0.
void ResetCounters() {
  Core::Desktop::st_onaccommodatecount = 0;
  Core::Desktop::st_onaligncount = 0;
  Core::Desktop::st_onsetlayoutcount = 0;
}

TEST_F(LayoutRecordTest, EachObjectMeasuresOnceInAFirstFrameAndNeverInAnIdleOne) {
  ThreeLevels tree;
  ResetCounters();
  BringUpToDate(*tree.root);
  EXPECT_EQ(Core::Desktop::st_onsetlayoutcount, 3u);
  EXPECT_EQ(Core::Desktop::st_onaccommodatecount, 3u);
  EXPECT_EQ(Core::Desktop::st_onaligncount, 3u);
  ResetCounters();
  // Nothing was marked since the last pass, so no step has a reason to run.
  BringUpToDate(*tree.root);
  EXPECT_EQ(Core::Desktop::st_onaccommodatecount, 0u);
  EXPECT_EQ(Core::Desktop::st_onaligncount, 0u);
}

// A realign alone left the parent's flex count at 0, so its align pass shared
// the spare room out by 0.
TEST_F(LayoutRecordTest, FlexAfterTheParentsMeasureReMeasuresTheParentNextFrame) {
  ThreeLevels tree;
  BringUpToDate(*tree.root);
  // Establishes that the parent was measured with no flexible child, so the 1 read later comes
  // from a new measure.
  ASSERT_EQ(tree.middle.GetLayoutData().flex_sum, 0);
  ResetCounters();
  EnableFlex(tree.leaf, true);
  BringUpToDate(*tree.root);
  EXPECT_EQ(tree.middle.GetLayoutData().flex_sum, 1);
  // The leaf is not one of the two: its alignment changed, not its size.
  EXPECT_EQ(Core::Desktop::st_onaccommodatecount, 2u) << "the parent and, as its size may change, the root";
  EXPECT_EQ(Core::Desktop::st_onsetlayoutcount, 0u);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
