/*
 * Pins down how a tree node marks itself and its ancestors dirty, and how it is attached, ordered,
 * z-indexed, put on the clock and destroyed. The marking cases are rows of a table: each builds a
 * small branch, prepares it, zeroes the dirty bytes, acts once, then compares five bytes and the
 * step of the desktop's change count. The other tests build their own nodes and read parent links,
 * child lists, flags and the shared log, which they clear just before the step whose lines they
 * compare. Ownership matters throughout: a node from Make lives only as long as a parent or a
 * Reference keeps it.
 */
#include "framework/gui/tree/Object.h"

#include "framework/core/WeakReference.h"
#include "framework/gui/tree/tests/TreeTest.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

namespace Vantor::GLX::Core::Testing {
namespace {

// Copies the bits with memcpy because reading an integer through a float pointer is undefined, and
// because a float literal cannot spell out a chosen NaN payload.
float WithBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The two NaNs differ only in their lowest bit. With == neither would equal even itself, so the
// cases using them tell a comparison of bits from a comparison of values.
const float kQuietNaN = WithBits(0x7FC00000u);
const float kOtherNaN = WithBits(0x7FC00001u);

/// G above P above N, N with two children, L1 older than L2; every dirty
/// byte zeroed so a case sees only what its action marks.
struct Branch {
  TestNode& g;
  TestNode& p;
  TestNode& n;
  TestNode& l1;
  TestNode& l2;

  // Writes the bytes directly, so nothing travels up the tree. Only the dirty byte is reset: any
  // other effect of a prepare step stays, which the row with Accommodate after
  // RebuildLayout(false) relies on.
  void Clean() {
    for (TestNode* node : {&g, &p, &n, &l1, &l2}) node->mDirty = 0;
  }
};

class ObjectTest : public TreeTest {
 protected:
  // A newly attached child becomes its parent's first, so L2 is N's first child and L1 its last.
  // Clean has to come after the last SetParent, since attaching marks the parents.
  Branch MakeBranch() {
    Branch branch{Hold("G"), Hold("P"), Hold("N"), Hold("L1"), Hold("L2")};
    branch.p.SetParent(branch.g);
    branch.n.SetParent(branch.p);
    branch.l1.SetParent(branch.n);
    branch.l2.SetParent(branch.n);
    branch.Clean();
    return branch;
  }
  // A running total for the whole desktop, so only the difference between two readings means
  // anything.
  static unsigned int Changes() { return desktop->GetChangeCount(); }
};

TEST_F(ObjectTest, FreshNodeIsDetachedParentlessAndMarkedForAccommodation) {
  TestNode& node = Hold("N");
  EXPECT_EQ(node.GetDirtyBits(), Object::kDirtyAccommodate);
  EXPECT_EQ(node.GetPropagationMask(), 0xFF);
  EXPECT_EQ(node.GetDisplayFlags(), Object::kDisplayConstructed);
  EXPECT_EQ(node.GetEnableBits(), 0);
  EXPECT_EQ(node.GetBusyBits(), 0);
  EXPECT_EQ(node.GetMouseCursor(), System::kMouseCursorArrow);
  EXPECT_EQ(node.GetZIndex(), 0);
  EXPECT_EQ(node.GetScale(), (Scale{1, 1}));
  EXPECT_EQ(node.GetPosition(), (Point{0, 0}));
  EXPECT_EQ(node.GetSize(), (Size{0, 0}));
  // Having no parent is expressed by a shared null object and not by a null pointer, so the test
  // compares addresses.
  EXPECT_EQ(&node.GetParent(), &Null());
  EXPECT_EQ(&node.GetWindow(), &NullWindowOf());
  EXPECT_FALSE(node.HasWindow());
  EXPECT_EQ(&node.GetRenderer(), Vantor::Detail::NullInstance<Renderer>::instance);
  EXPECT_EQ(node.GetAccommodateFunction(), &Object::Internal::OnAlignNull);
  EXPECT_EQ(node.GetAlignFunction(), &Object::Internal::OnAlignNull);
}

// One row of the marking table. The act step alone is measured; whatever prepare marks is wiped
// before it runs.
struct MarkCase {
  const char* what;
  std::function<void(Branch&)> prepare;  // before the bytes are zeroed
  std::function<void(Branch&)> act;
  // The order starts at the node acted on and goes up, then down to the leaves: N, P, G, L1, L2.
  // It is not the order of the members in Branch.
  unsigned char n, p, g, l1, l2;  // dirty bytes afterwards
  // How far one act moves the change count. Marking several ancestors still counts as 1, while
  // RealignBranch on N counts 2, one for each leaf.
  unsigned int changes;
};

// Stands in for an absent prepare step, because the test calls prepare unchecked and an empty
// std::function would throw.
void Nothing(Branch&) {}

// Bits in the expected bytes: 0x01 descendant, 0x02 update, 0x04 rebuild layout, 0x08 accommodate,
// 0x10 realign, 0x20 redraw. A node's bits usually reach the next ancestor with 0x01 added, so a
// realign of N reads 0x10, 0x11, 0x11. Update and RebuildLayout(false) pass up 0x01 alone.
const MarkCase kMarkCases[] = {
    {"SetPosition to a new point marks the parent only", Nothing,
     [](Branch& b) {
       // A move leaves the node's own byte at 0. The mark starts at P as a plain redraw, 0x20, and
       // reaches G as 0x20 | 0x01 = 0x21.
       b.n.SetPosition({3, 4});
     },
     0, 0x20, 0x21, 0, 0, 1},
    {"SetPosition to the stored point marks nothing",
     [](Branch& b) {
       // Stores the point first, so that the act compares {3, 4} with {3, 4} and not with the
       // initial {0, 0}.
       b.n.SetPosition({3, 4});
     },
     [](Branch& b) {
       b.n.SetPosition({3, 4});
     },
     0, 0, 0, 0, 0, 0},
    {"SetPosition from +0 to -0 is a change", Nothing,
     [](Branch& b) {
       // -0.0f == 0.0f holds, so a comparison by value would miss this change.
       b.n.SetPosition({-0.0f, 0});
     },
     0, 0x20, 0x21, 0, 0, 1},
    {"SetPosition to the same NaN is no change",
     [](Branch& b) {
       b.n.SetPosition({kQuietNaN, 0});
     },
     [](Branch& b) {
       // A comparison by value would find NaN unequal to itself and mark the branch on each
       // repeated call.
       b.n.SetPosition({kQuietNaN, 0});
     },
     0, 0, 0, 0, 0, 0},
    {"SetPosition to another NaN is a change",
     [](Branch& b) {
       b.n.SetPosition({kQuietNaN, 0});
     },
     [](Branch& b) {
       b.n.SetPosition({kOtherNaN, 0});
     },
     0, 0x20, 0x21, 0, 0, 1},
    {"SetRect with the stored position and a new size realigns the node", Nothing,
     [](Branch& b) {
       // The position is already {0, 0}, so only the size differs. Unlike a pure move this marks
       // the node itself for realign.
       b.n.SetRect({0, 0, 10, 20});
     },
     0x10, 0x11, 0x11, 0, 0, 1},
    {"SetRect with the stored rectangle marks nothing",
     [](Branch& b) {
       b.n.SetRect({1, 2, 3, 4});
     },
     [](Branch& b) {
       b.n.SetRect({1, 2, 3, 4});
     },
     0, 0, 0, 0, 0, 0},
    {"SetRect from width +0 to -0 is a change", Nothing,
     [](Branch& b) {
       b.n.SetRect({0, 0, -0.0f, 0});
     },
     0x10, 0x11, 0x11, 0, 0, 1},
    {"SetSize to the same NaN is no change",
     [](Branch& b) {
       b.n.SetSize({kQuietNaN, 1});
     },
     [](Branch& b) {
       b.n.SetSize({kQuietNaN, 1});
     },
     0, 0, 0, 0, 0, 0},
    {"SetScale to -0 is a change", Nothing,
     [](Branch& b) {
       b.n.SetScale({-0.0f, 1});
     },
     0x10, 0x11, 0x11, 0, 0, 1},
    {"SetScale to the stored scale marks nothing", Nothing,
     [](Branch& b) {
       b.n.SetScale({1, 1});
     },
     0, 0, 0, 0, 0, 0},
    {"Update under a parent that has the descendant bit marks only the node", [](Branch&) {},
     [](Branch& b) {
       // Set inside act because the Clean after prepare would wipe it. P already holds the 0x01
       // that Update passes up, so the walk ends there and G stays 0.
       b.p.mDirty = Object::kDirtyDescendant;
       b.n.Update();
     },
     0x02, 0x01, 0, 0, 0, 1},
    {"Update passes only the descendant bit up", Nothing, [](Branch& b) { b.n.Update(); }, 0x02, 0x01, 0x01, 0, 0, 1},
    {"Accommodate after RebuildLayout(false) gives the parent the descendant bit only",
     [](Branch& b) { b.n.RebuildLayout(false); }, [](Branch& b) { b.n.Accommodate(); }, 0x08, 0x01, 0x01, 0, 0, 1},
    {"RebuildLayout(true) marks the parent for accommodation", Nothing, [](Branch& b) { b.n.RebuildLayout(true); },
     0x04, 0x09, 0x09, 0, 0, 1},
    {"RebuildLayout(false) marks the parent with the descendant bit", Nothing,
     [](Branch& b) { b.n.RebuildLayout(false); }, 0x04, 0x01, 0x01, 0, 0, 1},
    {"Marking stops at the first ancestor that holds the bits", [](Branch&) {},
     [](Branch& b) {
       // N passes up 0x10 | 0x01 = 0x11, which P holds in full, so G is never reached. The change
       // is still counted once.
       b.p.mDirty = 0x11;
       b.n.Realign();
     },
     0x10, 0x11, 0, 0, 0, 1},
    {"A mask of 0 keeps a node's bits from its parent", [](Branch&) {},
     [](Branch& b) {
       // The mask filters what its own node passes on, not what it receives: P still takes 0x21
       // from N, but G gets nothing.
       b.p.mMask = 0;
       b.n.Redraw();
     },
     0x20, 0x21, 0, 0, 0, 1},
    {"RealignBranch marks only the leaves", Nothing, [](Branch& b) { RealignBranch(b.n); }, 0x11, 0x11, 0x11, 0x10,
     0x10, 2},
    {"SendTop on the first child changes nothing", Nothing, [](Branch& b) { b.l2.SendTop(); }, 0, 0, 0, 0, 0, 0},
    {"SendBottom on the last child changes nothing", Nothing, [](Branch& b) { b.l1.SendBottom(); }, 0, 0, 0, 0, 0, 0},
    {"SendTop on the last child realigns it", Nothing, [](Branch& b) { b.l1.SendTop(); }, 0x11, 0x11, 0x11, 0x10, 0, 1},
    {"EnableClip marks the node for redraw", Nothing, [](Branch& b) { b.n.EnableClip(true, false); }, 0x20, 0x21, 0x21,
     0, 0, 1},
};

class MarkTest : public ObjectTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkTest, MarksTheNodeAndItsAncestorsAsTheCaseSays) {
  const MarkCase& test = GetParam();
  Branch branch = MakeBranch();
  test.prepare(branch);
  // A second clean after the one in MakeBranch removes the marks prepare left. The count is read
  // only after this, so preparation does not enter the difference either.
  branch.Clean();
  const unsigned int before = Changes();
  test.act(branch);
  EXPECT_EQ(branch.n.GetDirtyBits(), test.n);
  EXPECT_EQ(branch.p.GetDirtyBits(), test.p);
  EXPECT_EQ(branch.g.GetDirtyBits(), test.g);
  EXPECT_EQ(branch.l1.GetDirtyBits(), test.l1);
  EXPECT_EQ(branch.l2.GetDirtyBits(), test.l2);
  EXPECT_EQ(Changes() - before, test.changes);
}

INSTANTIATE_TEST_SUITE_P(Marking, MarkTest, ::testing::ValuesIn(kMarkCases),
                         [](const ::testing::TestParamInfo<MarkCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in such
                           // names, so the sentence in the row's what cannot serve. The index
                           // starts at 0: Case4 is the fifth row, the one that moves to another
                           // NaN.
                           return "Case" + std::to_string(info.index);
                         });

TEST_F(ObjectTest, SetParentTwiceLeavesTheNodeFirstUnderTheSecondParent) {
  TestNode& first = Hold("A");
  TestNode& second = Hold("B");
  TestNode& other = Hold("O");
  // Gives the second parent a child beforehand, so that finding the node first there proves its
  // place and not just its presence.
  other.SetParent(second);
  TestNode& node = Hold("N");
  first.mDirty = second.mDirty = 0;
  node.SetParent(first);
  EXPECT_EQ(first.GetCount(), 1u);
  node.SetParent(second);
  EXPECT_EQ(first.GetCount(), 0u);
  EXPECT_EQ(second.GetCount(), 2u);
  EXPECT_EQ(second.GetFirst(), &node);
  EXPECT_EQ(&node.GetParent(), &second);
  // 0x09 is accommodate, 0x08, with the descendant bit, 0x01. The parent that was left keeps this
  // pair as well as the new one.
  EXPECT_EQ(first.GetDirtyBits(), 0x09);
  EXPECT_EQ(second.GetDirtyBits(), 0x09);
  EXPECT_EQ(node.GetDirtyBits(), Object::kDirtyAccommodate);
  EXPECT_EQ(node.GetPropagationMask(), 0xFF) << "the move's own mask is put back";
}

TEST_F(ObjectTest, InsertBeforeAndAfterPlaceTheNodeBesideItsSiblingInDrawingOrder) {
  // Children in drawing order (oldest first) after inserting X beside one of A, B, C.
  struct Case {
    int sibling;
    bool before;
    const char* order;
  };
  // Before and after refer to drawing order, so neighbouring rows meet: after A and before B both
  // give AXBC.
  const Case cases[] = {{0, true, "XABC"},  {0, false, "AXBC"}, {1, true, "AXBC"},
                        {1, false, "ABXC"}, {2, true, "ABXC"},  {2, false, "ABCX"}};
  for (const Case& test : cases) {
    TestNode& parent = Hold("P");
    TestNode* children[3] = {&Hold("A"), &Hold("B"), &Hold("C")};
    for (TestNode* child : children) child->SetParent(parent);
    TestNode& x = Hold("X");
    if (test.before)
      x.InsertBefore(*children[test.sibling]);
    else
      x.InsertAfter(*children[test.sibling]);
    std::string order;
    // The list runs newest first, so walking from GetLast through GetPrevious yields the children
    // oldest first, which is drawing order.
    for (Object* child = parent.GetLast(); child; child = child->GetPrevious()) order += NameOf(*child);
    EXPECT_EQ(order, test.order) << (test.before ? "before " : "after ") << test.sibling;
    EXPECT_EQ(&x.GetParent(), &parent);
  }
}

TEST_F(ObjectTest, SetRendererFilesTheNodeInItsParentsZRegistryWhileItHasAZIndex) {
  TestNode& parent = Hold("P");
  TestNode& node = Hold("N");
  TestNode& other = Hold("O");
  node.SetParent(parent);
  other.SetParent(parent);
  Reference<RecordingNodeRenderer> renderer(new (Heap{}) RecordingNodeRenderer());
  node.SetRenderer(*renderer, 3);
  EXPECT_TRUE(parent.GetDisplayFlags() & Object::kDisplayZOrdered);
  EXPECT_TRUE(node.GetEnableBits() & Object::kEnableZIndex);
  EXPECT_EQ(&node.GetRenderer(), renderer.Get());
  // One count belongs to the local Reference, the other to the node.
  EXPECT_EQ(renderer->GetRetainCount(), 2u) << "the node's property bag keeps its renderer";
  // A negative index is filed like a positive one; only 0 takes a node out of the registry.
  other.SetRenderer(*renderer, -1);
  EXPECT_EQ(other.GetZIndex(), -1);
  node.SetRenderer(*renderer, 0);
  EXPECT_TRUE(parent.GetDisplayFlags() & Object::kDisplayZOrdered) << "the other child still has a z-index";
  other.SetRenderer(*renderer, 0);
  EXPECT_FALSE(parent.GetDisplayFlags() & Object::kDisplayZOrdered);
  EXPECT_FALSE(other.GetEnableBits() & Object::kEnableZIndex);
  // The registry entry outlives its last node and is merely empty, so FindRegistry must still find
  // it here.
  EXPECT_EQ(Object::Internal::FindRegistry(parent)->GetValue().GetSize(), 0u);
}

TEST_F(ObjectTest, MovingANodeWithAZIndexTakesItToTheNewParentsRegistry) {
  TestNode& from = Hold("F");
  TestNode& to = Hold("T");
  TestNode& node = Hold("N");
  node.SetParent(from);
  Reference<RecordingNodeRenderer> renderer(new (Heap{}) RecordingNodeRenderer());
  node.SetRenderer(*renderer, 2);
  node.SetParent(to);
  EXPECT_FALSE(from.GetDisplayFlags() & Object::kDisplayZOrdered);
  EXPECT_TRUE(to.GetDisplayFlags() & Object::kDisplayZOrdered);
  // Position 0 because the moved node is the sole entry in the new parent's registry.
  EXPECT_EQ(Object::Internal::FindRegistry(to)->GetValue().Search(static_cast<Object*>(&node)), 0u);
}

TEST_F(ObjectTest, EnableOnClockJoinsTheClockListOnlyWhileAttached) {
  TestWindow& window = MakeWindow("W");
  TestNode& root = Hold("R");
  TestNode& node = Hold("N");
  // The node is in no window yet, so the call only records the wish in its enable bits. Attaching
  // it under the window's content is what puts it on the clock list.
  node.EnableOnClock(true);
  EXPECT_EQ(node.GetEnableBits(), Object::kEnableClock);
  EXPECT_TRUE(desktop->GetClockList().Empty());
  window.SetContent(root);
  node.SetParent(root);
  EXPECT_NE(desktop->GetClockList().Search(static_cast<Object*>(&node)), Desktop::ClockList::kNotFound);
  node.EnableOnClock(false);
  EXPECT_TRUE(desktop->GetClockList().Empty());
  EXPECT_EQ(node.GetEnableBits(), Object::kEnableAttached);
}

TEST_F(ObjectTest, ClearDetachesTheChildrenNewestFirstAndReleasesThem) {
  TestNode& parent = Hold("P");
  // This extra owner is why A is missing from the expected log: Clear detaches it too, but it
  // survives.
  Reference<TestNode> held(TestNode::Make("A"));
  held->SetParent(parent);
  TestNode::Make("B").SetParent(parent);
  TestNode::Make("C").SetParent(parent);
  Log().clear();
  parent.Clear();
  EXPECT_EQ(Log(), (std::vector<std::string>{"C destroyed", "B destroyed"}));
  EXPECT_EQ(parent.GetCount(), 0u);
  EXPECT_EQ(&held->GetParent(), &Null());
  EXPECT_EQ(held->GetList(), nullptr);
}

TEST_F(ObjectTest, DetachedNodeWithNoOtherOwnerIsDestroyed) {
  TestNode& parent = Hold("P");
  TestNode& child = TestNode::Make("C");
  child.SetParent(parent);
  Log().clear();
  // The parent's list was the only owner, so the reference named child dangles after this call and
  // must not be used again.
  child.Detach();
  EXPECT_EQ(Log(), (std::vector<std::string>{"C destroyed"}));
  EXPECT_EQ(parent.GetDirtyBits() & Object::kDirtyAccommodate, Object::kDirtyAccommodate);
}

TEST_F(ObjectTest, DestroyedNodeLeavesNothingPointingAtIt) {
  Reference<TestNode> survivor(TestNode::Make("S"));
  Vantor::Detail::WeakReference<Object> weak;
  {
    Reference<TestNode> node(TestNode::Make("N"));
    TestNode& parent = Hold("P");
    node->SetParent(parent);
    survivor->SetParent(*node);
    TestNode::Make("C").SetParent(*node);
    weak = node.Get();
    // Ends the parent's ownership, which leaves the local Reference as the last owner. N is
    // therefore destroyed at the closing brace, after the log has been cleared.
    node->Detach();
    Log().clear();
  }
  EXPECT_EQ(Log(), (std::vector<std::string>{"N destroyed", "C destroyed"})) << "children newest first";
  EXPECT_EQ(weak.Get(), &Null());
  EXPECT_EQ(&survivor->GetParent(), &Null());
  EXPECT_EQ(survivor->GetList(), nullptr);
}

TEST_F(ObjectTest, EmbeddedNodeDestroyedByItsOwnerLeavesTheParentsList) {
  TestNode& parent = Hold("P");
  {
    // Its lifetime ends with the scope and not with a reference count, so its destruction has to
    // unlink it from a parent that still lists it.
    TestNode embedded("E");
    embedded.SetParent(parent);
    EXPECT_EQ(parent.GetCount(), 1u);
  }
  EXPECT_EQ(parent.GetCount(), 0u);
  EXPECT_EQ(parent.GetFirst(), nullptr);
}

TEST_F(ObjectTest, OnReleaseDataDetachesTheChildrenAndEmptiesTheBag) {
  TestNode& parent = Hold("P");
  Reference<TestNode> child(TestNode::Make("C"));
  child->SetParent(parent);
  Reference<RecordingNodeRenderer> renderer(new (Heap{}) RecordingNodeRenderer());
  parent.SetRenderer(*renderer, 0);
  // The non-zero index makes the parent create a z-registry, so its bag holds two kinds of entry
  // to be emptied.
  child->SetRenderer(*renderer, 1);
  EXPECT_TRUE(parent.OnReleaseData(&parent));
  EXPECT_EQ(parent.GetCount(), 0u);
  EXPECT_EQ(parent.GetEntries().GetSize(), 0u) << "the renderer and the z-registry are gone from the bag";
  EXPECT_EQ(&parent.GetRenderer(), Vantor::Detail::NullInstance<Renderer>::instance);
  EXPECT_EQ(child->GetFlags(), 1) << "the child released its own data once";
  EXPECT_FALSE(Hold("Q").OnReleaseData(nullptr));
}

}  // namespace
}  // namespace Vantor::GLX::Core::Testing
