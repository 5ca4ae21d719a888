/*
 * Checks the update and refresh template functions, one per combination of dirty flags, against
 * plain versions that test the flags at run time. A Scene builds the same three nodes for each
 * run, Prepare gives them known dirty bytes, and Trace turns log, node state and counters into one
 * string, so equal strings mean equal behaviour in all of these. The later tests leave the
 * reference aside and compare the log of a real visit with lines written by hand.
 */
#include "framework/core/TBinder.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/tests/TreeTest.h"

#include <sstream>

namespace Vantor::GLX::Core::Testing {
namespace {

using Internal = Object::Internal;

// The update and refresh families against references that test every flag
// at run time, on a node O with children C1 (older) and C2; O's OnUpdate
// asks C2 for an update and its OnSetLayout realigns C1, so the members'
// second looks at the dirty byte show.

void ReferenceUpdate(unsigned int flags, Object& node) {
  const bool descendant = flags & 1, update = flags & 2;
  if (update) {
    BusyOf(node) |= Object::kDirtyUpdate;
    node.OnUpdate();
    ++Desktop::st_onupdatecount;
  }
  // Reads the dirty byte again instead of relying on flags, because OnUpdate may have marked a
  // child. With flags 2, O's hook asks C2 for an update, the descendant bit appears on O, and the
  // children are walked in the same pass. GetLast and GetPrevious go from the oldest child to the
  // newest, C1 before C2.
  if (descendant || (update && (DirtyOf(node) & Object::kDirtyDescendant)))
    for (Object* child = node.GetLast(); child; child = child->GetPrevious())
      ReferenceUpdate(DirtyOf(*child) & 3u, *child);
  // Cleared after the hook and the children, so an update the node asked of itself meanwhile is
  // dropped instead of running in the next pass. The descendant bit is left for the refresh.
  if (update) {
    BusyOf(node) &= static_cast<unsigned char>(~Object::kDirtyUpdate);
    DirtyOf(node) &= static_cast<unsigned char>(~Object::kDirtyUpdate);
  }
}

void ReferenceRefresh(unsigned int flags, Object& node);

void ReferenceVisit(Object& node) {
  // Masks out a phase already running on the node. With dirty 0x12 (update and realign) and busy
  // 0x10, free is 0xEF: the update runs and clears its bit, and the refresh gets 0x10 & 0xEF = 0,
  // which runs no step but still clears the dirty byte.
  const unsigned int free = ~BusyOf(node) & 0xFFu;
  ReferenceUpdate(DirtyOf(node) & free & 3u, node);
  ReferenceRefresh(DirtyOf(node) & free, node);
}

void ReferenceRefresh(unsigned int flags, Object& node) {
  // The steps cascade: rebuild brings accommodate and realign with it, and accommodate brings
  // realign. Flags 4 thus run all three, flags 16 just the last.
  const bool descendant = flags & 1, update = flags & 2, rebuild = flags & 4, accommodate = flags & 8;
  const bool realign = flags & 16, redraw = flags & 32;
  if (rebuild) {
    BusyOf(node) |= Object::kDirtyRebuildLayout;
    AccommodateOf(node) = AlignOf(node) = &Internal::OnAlignNull;
    node.OnSetLayout(node.GetLayoutData(), AccommodateOf(node), AlignOf(node));
    ++Desktop::st_onsetlayoutcount;
    // Hands the busy mark to the next step in one write, which is why the accommodate step sets it
    // itself only without a rebuild.
    BusyOf(node) =
        static_cast<unsigned char>((BusyOf(node) & ~Object::kDirtyRebuildLayout) | Object::kDirtyAccommodate);
  }
  if (rebuild || accommodate) {
    if (!rebuild) BusyOf(node) |= Object::kDirtyAccommodate;
    node.GetRenderer().OnAccommodate(node, node.GetLayoutData());
    AccommodateOf(node)(node, node.GetLayoutData());
    ++Desktop::st_onaccommodatecount;
    BusyOf(node) = static_cast<unsigned char>((BusyOf(node) & ~Object::kDirtyAccommodate) | Object::kDirtyRealign);
  }
  if (rebuild || accommodate || realign) {
    if (!(rebuild || accommodate)) BusyOf(node) |= Object::kDirtyRealign;
    node.GetRenderer().OnAlign(node, node.GetLayoutData());
    AlignOf(node)(node, node.GetLayoutData());
    ++Desktop::st_onaligncount;
    BusyOf(node) &= static_cast<unsigned char>(~Object::kDirtyRealign);
  }
  bool visited = false;
  // A second look at the dirty byte: O's OnSetLayout realigns C1, which marks O after flags were
  // taken.
  if (descendant || ((update || rebuild || accommodate || realign) && (DirtyOf(node) & Object::kDirtyDescendant))) {
    for (Object* child = node.GetLast(); child; child = child->GetPrevious()) ReferenceVisit(*child);
    visited = true;
  }
  // An update alone does not count as a change: it marks the node only if it led to a visit of the
  // children, so flags 2 without a marked child leave the display flags as they were.
  if (descendant || rebuild || accommodate || realign || redraw || (update && visited))
    DisplayOf(node) |= Object::kDisplayChanged;
  DirtyOf(node) = 0;
}

std::string FunctionName(Object::LayoutFn function) { return function == &Internal::OnAlignNull ? "none" : "logging"; }

struct Scene {
  Scene() : world(std::make_unique<TreeWorld>()), o(world->Hold("O")), c1(world->Hold("C1")), c2(world->Hold("C2")) {
    c1.SetParent(o);
    c2.SetParent(o);
    for (TestNode* node : {&o, &c1, &c2}) node->SetRenderer(*renderer, 0);
    o.react = [this](TestNode&, const std::string& hook) {
      if (hook == "update") c2.Update();
      if (hook == "set layout") c1.Realign();
    };
  }

  void Prepare(unsigned int dirty) {
    DirtyOf(o) = static_cast<unsigned char>(dirty);
    // Both children start dirty whatever O's byte says, so a function that walks them when the
    // reference does not, or the reverse, shows up in the trace.
    DirtyOf(c1) = Object::kDirtyUpdate | Object::kDirtyAccommodate;
    DirtyOf(c2) = Object::kDirtyRedraw;
    for (TestNode* node : {&o, &c1, &c2}) DisplayOf(*node) = Object::kDisplayConstructed;
    Desktop::st_onupdatecount = Desktop::st_onsetlayoutcount = 0;
    Desktop::st_onaccommodatecount = Desktop::st_onaligncount = 0;
    Log().clear();
  }

  std::string Trace() const {
    std::ostringstream trace;
    for (const std::string& line : Log()) trace << line << "; ";
    for (const TestNode* node : {&o, &c1, &c2})
      trace << "\n"
            << node->name << " dirty " << int(node->GetDirtyBits()) << " busy " << int(node->GetBusyBits())
            << " display " << int(node->GetDisplayFlags()) << " layout " << FunctionName(node->GetAccommodateFunction())
            << " " << FunctionName(node->GetAlignFunction());
    trace << "\ncounts " << Desktop::st_onupdatecount << " " << Desktop::st_onsetlayoutcount << " "
          << Desktop::st_onaccommodatecount << " " << Desktop::st_onaligncount;
    return trace.str();
  }

  std::unique_ptr<TreeWorld> world;
  Reference<RecordingNodeRenderer> renderer{new (Heap{}) RecordingNodeRenderer()};
  TestNode& o;
  TestNode& c1;
  TestNode& c2;
};

// index is O's dirty byte as well as the table position, so the two agree. Each run has a Scene of
// its own, so neither side sees what the other left.
std::string UpdateTrace(unsigned int index, bool reference) {
  Scene scene;
  scene.Prepare(index);
  if (reference)
    ReferenceUpdate(index, scene.o);
  else
    Object::st_updatefns[index](scene.o);
  return scene.Trace();
}

std::string RefreshTrace(unsigned int index, bool reference) {
  Scene scene;
  scene.Prepare(index);
  if (reference)
    ReferenceRefresh(index, scene.o);
  else
    Object::st_refreshfns[index](scene.o);
  return scene.Trace();
}

TEST(UpdateRefreshFamilies, TablesHoldEveryFlagCombination) {
  EXPECT_EQ((Vantor::Detail::TBinder<Internal::ProcessUpdateBinder, Internal::kUpdateFlags>::kCount), 4u);
  EXPECT_EQ((Vantor::Detail::TBinder<Internal::ProcessRefreshBinder, Internal::kRefreshFlags>::kCount), 64u);
  // Flag bits map to template arguments from the lowest up: 2 sets the second one, and 0x29 is 1 +
  // 8 + 32, so descendant, accommodate and redraw are true.
  EXPECT_EQ(Object::st_updatefns[2], (&Internal::ProcessUpdate<false, true>));
  EXPECT_EQ(Object::st_refreshfns[0x29], (&Internal::ProcessRefresh<true, false, false, true, false, true>));
}

TEST(UpdateRefreshFamilies, EveryUpdateMemberDoesWhatTheReferenceDoes) {
  for (unsigned int index = 0; index < 4; ++index)
    EXPECT_EQ(UpdateTrace(index, false), UpdateTrace(index, true)) << "member " << index;
}

TEST(UpdateRefreshFamilies, EveryRefreshMemberDoesWhatTheReferenceDoes) {
  for (unsigned int index = 0; index < 64; ++index)
    EXPECT_EQ(RefreshTrace(index, false), RefreshTrace(index, true)) << "member " << index;
}

/// What a visit of a lone node with a dirty byte calls, and the changed mark it leaves.
struct LeafCase {
  unsigned char dirty;
  std::vector<std::string> calls;
  bool changed;
};

const LeafCase kLeafCases[] = {
    {0x00, {}, false},
    {0x20, {}, true},
    {0x02, {"L update"}, false},
    {0x08, {"L accommodate", "L accommodate function", "L align", "L align function"}, true},
    {0x10, {"L align", "L align function"}, true},
    {0x04, {"L set layout", "L accommodate", "L accommodate function", "L align", "L align function"}, true},
    {0x06,
     {"L update", "L set layout", "L accommodate", "L accommodate function", "L align", "L align function"},
     true},
};

TEST(UpdateRefreshPasses, AVisitCallsTheStepsOfTheDirtyBitsInOrder) {
  for (const LeafCase& test : kLeafCases) {
    TreeWorld world;
    Reference<RecordingNodeRenderer> renderer(new (Heap{}) RecordingNodeRenderer());
    TestNode& leaf = world.Hold("L");
    leaf.SetRenderer(*renderer, 0);
    // The logging functions are installed only by OnSetLayout.
    AccommodateOf(leaf) = AlignOf(leaf) = nullptr;
    // Without the rebuild bit the visit installs no functions, so they are put in place
    // beforehand. Rebuild cases start from null instead: the expected "set layout", not "set
    // layout over others", shows that the visit reset both slots first.
    if (!(test.dirty & Object::kDirtyRebuildLayout)) {
      leaf.installsLayout = true;
      leaf.OnSetLayout(leaf.GetLayoutData(), AccommodateOf(leaf), AlignOf(leaf));
    }
    DirtyOf(leaf) = test.dirty;
    DisplayOf(leaf) = Object::kDisplayConstructed;
    Log().clear();
    Object::Internal::Visit(leaf);
    EXPECT_EQ(Log(), test.calls) << "dirty " << int(test.dirty);
    EXPECT_EQ((leaf.GetDisplayFlags() & Object::kDisplayChanged) != 0, test.changed) << "dirty " << int(test.dirty);
    EXPECT_EQ(leaf.GetDirtyBits(), 0);
    EXPECT_EQ(leaf.GetBusyBits(), 0);
  }
}

TEST(UpdateRefreshPasses, AnUpdateRequestedByTheNodesOwnUpdateIsDropped) {
  TreeWorld world;
  TestNode& node = world.Hold("N");
  node.react = [](TestNode& self, const std::string& hook) {
    if (hook == "update") self.Update();
  };
  DirtyOf(node) = Object::kDirtyUpdate;
  Log().clear();
  Object::Internal::Visit(node);
  // This second visit would log another "N update" if the request made during the first had been
  // kept.
  Object::Internal::Visit(node);
  EXPECT_EQ(Log(), (std::vector<std::string>{"N update"}));
}

TEST(UpdateRefreshPasses, AnUpdateAskedOfAChildRunsInTheSamePassAfterTheParents) {
  TreeWorld world;
  TestNode& parent = world.Hold("P");
  TestNode& child = world.Hold("C");
  child.SetParent(parent);
  DirtyOf(parent) = Object::kDirtyUpdate;
  DirtyOf(child) = 0;
  parent.react = [&child](TestNode&, const std::string& hook) {
    if (hook == "update") child.Update();
  };
  Log().clear();
  Object::Internal::Visit(parent);
  EXPECT_EQ(Log(), (std::vector<std::string>{"P update", "C update"}));
  EXPECT_TRUE(parent.GetDisplayFlags() & Object::kDisplayChanged) << "the update found a dirty child";
}

TEST(UpdateRefreshPasses, ChildrenAreVisitedOldestFirstAndABusyPhaseIsSkipped) {
  TreeWorld world;
  TestNode& parent = world.Hold("P");
  TestNode& older = world.Hold("A");
  TestNode& newer = world.Hold("B");
  older.SetParent(parent);
  newer.SetParent(parent);
  // Writing the children's bytes directly tells the parent nothing, so its descendant bit is set
  // by hand; without it the visit would not reach them.
  DirtyOf(parent) = Object::kDirtyDescendant;
  DirtyOf(older) = DirtyOf(newer) = Object::kDirtyUpdate | Object::kDirtyRealign;
  BusyOf(newer) = Object::kDirtyRealign;
  Log().clear();
  Object::Internal::Visit(parent);
  EXPECT_EQ(Log(), (std::vector<std::string>{"A update", "B update"}));
  EXPECT_EQ(newer.GetDirtyBits(), 0) << "the masked visit still clears the byte";
}

}  // namespace
}  // namespace Vantor::GLX::Core::Testing
