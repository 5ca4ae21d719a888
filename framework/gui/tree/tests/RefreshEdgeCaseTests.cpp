/*
 * Checks what one visit does with a node's dirty byte, above all when hooks ask for more work or
 * change the tree while the visit is running. A Scene supplies the nodes, a table row scripts
 * their hooks through react and gOnAlign, and one test runs the rows and compares log, counters
 * and flags. Three further tests call for an immediate refresh, on its own, inside an open
 * graphics access and from within the node's own align. The log, the desktop's counters and
 * gOnAlign are shared by all of it, so they are reset around each visit that depends on them.
 */
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/tests/TreeTest.h"

#include <functional>
#include <stdexcept>

// The visit's rules, each on a parent P with the children A (older) and B
// that record every hook: a row sets P's dirty byte, makes the hooks react,
// visits P and reads the hooks called, the four counters, P's changed mark
// and its dirty byte afterwards.

namespace Vantor::GLX::Core::Testing {
namespace {

using Internal = Object::Internal;

/// What the reacting align function does besides writing its line.
std::function<void(Core::Object& node)> gOnAlign;

// Logs before reacting, so the lines of hooks the reaction triggers follow its own. The check is
// needed because calling an empty std::function throws.
void ReactingAlign(Core::Object& node, Vantor::Object&) {
  Log().push_back(NameOf(node) + " align function");
  if (gOnAlign) gOnAlign(node);
}

// Attaches A before B, which makes A the older child and the one a visit reaches first. The nodes
// are only referenced here; the world holds them, so they outlive the scene.
struct Scene {
  explicit Scene(TreeWorld& world) : p(world.Hold("P")), a(world.Hold("A")), b(world.Hold("B")) {
    a.SetParent(p);
    b.SetParent(p);
    for (TestNode* node : {&p, &a, &b}) {
      node->SetRenderer(*renderer, 0);
      // The logging functions, as a layout rebuild leaves them.
      node->OnSetLayout(node->GetLayoutData(), AccommodateOf(*node), AlignOf(*node));
      // Comes after attaching, SetRenderer and OnSetLayout, whose marks would otherwise add to the
      // byte a row sets.
      DirtyOf(*node) = 0;
      // Drops the changed mark too, so that finding it later shows the visit set it.
      DisplayOf(*node) = Object::kDisplayConstructed;
    }
  }

  Reference<RecordingNodeRenderer> renderer{new (Heap{}) RecordingNodeRenderer()};
  TestNode& p;
  TestNode& a;
  TestNode& b;
};

using RefreshEdgeCases = TreeTest;

struct EdgeCase {
  const char* rule;
  // Written straight into P's byte before setUp runs. Nothing is passed to P from a child that
  // setUp marks directly, so rows that need the walk set 0x01 here.
  unsigned char dirty;
  /// Makes the hooks react; may be empty.
  std::function<void(Scene&)> setUp;
  // The exact log in order, apart from lines about destroyed nodes, which the test filters out.
  std::vector<std::string> hooks;
  /// Update, set layout, accommodate, align.
  unsigned int counts[4];
  bool changed;
  unsigned char after;
};

// The phases run as update, set layout, accommodate, align and then the children, and a later
// phase follows from an earlier one: 0x04 alone counts {0, 1, 1, 1}, 0x08 counts {0, 0, 1, 1}.
// Neither 0x02 nor 0x20 leads to an align.
const EdgeCase kEdgeCases[] = {
    {"a clean node calls nothing", 0x00, {}, {}, {0, 0, 0, 0}, false, 0},
    {"a redraw only marks, visiting no child",
     0x20,
     [](Scene& s) { DirtyOf(s.a) = Object::kDirtyRealign; },
     {},
     {0, 0, 0, 0},
     true,
     0},
    {"a measure runs renderer and function, then renderer and function of the align",
     0x08,
     {},
     {"P accommodate", "P accommodate function", "P align", "P align function"},
     {0, 0, 1, 1},
     true,
     0},
    {"a rebuild empties both slots before OnSetLayout, which may leave them empty",
     0x04,
     [](Scene& s) { s.p.installsLayout = false; },
     {"P set layout", "P accommodate", "P align"},
     {0, 1, 1, 1},
     true,
     0},
    {"an update asked of a child by OnUpdate runs in the same pass, after the parent's",
     0x02,
     [](Scene& s) {
       // P starts with 0x02 only. B's request arrives during P's update, early enough for the walk
       // over the children, so the update count is 2.
       s.p.react = [&s](TestNode&, const std::string& hook) {
         if (hook == "update") s.b.Update();
       };
     },
     {"P update", "B update"},
     {2, 0, 0, 0},
     true,
     0},
    {"an update a node asks of itself during its update is dropped",
     0x02,
     [](Scene& s) {
       // The update phase is already running, so the renewed bit is cleared with the rest of the
       // byte and the count stays 1.
       s.p.react = [](TestNode& self, const std::string& hook) {
         if (hook == "update") self.Update();
       };
     },
     {"P update"},
     {1, 0, 0, 0},
     false,
     0},
    {"a child the align function moves is refreshed though the index had no descendant bit",
     0x10,
     [](Scene& s) {
       AlignOf(s.p) = &ReactingAlign;
       // P has no descendant bit when the visit starts; resizing A during P's align supplies the
       // reason to walk. The visit must therefore look at the children after the align and not
       // decide beforehand.
       gOnAlign = [&s](Core::Object&) { s.a.SetSize({10, 10}); };
     },
     {"P align", "P align function", "A align", "A align function"},
     {0, 0, 0, 2},
     true,
     0},
    {"a re-measure a child asks of its parent during the walk is lost with the parent's byte",
     0x01,
     [](Scene& s) {
       DirtyOf(s.a) = Object::kDirtyRealign;
       AlignOf(s.a) = &ReactingAlign;
       // P's own measure phase is over by the time its children are walked. The request is cleared
       // at the end of the visit, so the accommodate count stays 0.
       gOnAlign = [&s](Core::Object&) { s.p.Accommodate(); };
     },
     {"A align", "A align function"},
     {0, 0, 0, 1},
     true,
     0},
    {"an immediate refresh inside the node's own align skips the align and does the rest",
     0x10,
     [](Scene& s) {
       AlignOf(s.p) = &ReactingAlign;
       // The nested refresh runs the update but not the measure, because a measure ends in an
       // align and P's align is still running. Hence one update, no accommodate and one align.
       gOnAlign = [&s](Core::Object&) {
         s.p.Update();
         s.p.Accommodate();
         Internal::Refresh(s.p);
       };
     },
     {"P align", "P align function", "renderer begin", "P update", "renderer end"},
     {1, 0, 0, 1},
     true,
     0},
    {"a child inserted before the visited one is not visited in this pass",
     0x01,
     [](Scene& s) {
       DirtyOf(s.a) = DirtyOf(s.b) = Object::kDirtyRealign;
       AlignOf(s.b) = &ReactingAlign;
       gOnAlign = [&s](Core::Object&) {
         TestNode& late = TestNode::Make("C");
         late.SetParent(s.p);
         // SetParent alone would leave C as the newest child, drawn after B. This moves it between
         // A and B, a place the walk has already passed, so its two dirty bits cause no hook.
         late.InsertAfter(s.a);
         DirtyOf(late) = Object::kDirtyUpdate | Object::kDirtyRealign;
       };
     },
     {"A align", "A align function", "B align", "B align function"},
     {0, 0, 0, 2},
     true,
     0},
    {"a hook that removes the visited child goes on with the next",
     0x01,
     [](Scene& s) {
       DirtyOf(s.a) = DirtyOf(s.b) = Object::kDirtyRealign;
       AlignOf(s.a) = &ReactingAlign;
       // A leaves the list while its own align is running, yet the walk still has to reach B.
       gOnAlign = [&s](Core::Object&) { s.a.Detach(); };
     },
     {"A align", "A align function", "B align", "B align function"},
     {0, 0, 0, 2},
     true,
     0},
    {"a hook that removes the next child ends the walk safely",
     0x01,
     [](Scene& s) {
       DirtyOf(s.a) = DirtyOf(s.b) = Object::kDirtyRealign;
       AlignOf(s.a) = &ReactingAlign;
       // B is dirty but no longer a child when A's align returns, so none of its hooks may appear.
       gOnAlign = [&s](Core::Object&) { s.b.Detach(); };
     },
     {"A align", "A align function"},
     {0, 0, 0, 1},
     true,
     0},
};

TEST_F(RefreshEdgeCases, EachRuleCallsItsHooksCountsMarksAndClears) {
  for (const EdgeCase& test : kEdgeCases) {
    // Each row needs its own nodes, since the reactions detach, resize or add children.
    Scene scene(*mWorld);
    DirtyOf(scene.p) = test.dirty;
    if (test.setUp) test.setUp(scene);
    Desktop::st_onupdatecount = Desktop::st_onsetlayoutcount = 0;
    Desktop::st_onaccommodatecount = Desktop::st_onaligncount = 0;
    // Cleared after setUp, so that only lines from the visit are compared.
    Log().clear();
    Internal::Visit(scene.p);
    std::vector<std::string> hooks;
    for (const std::string& line : Log())
      if (line.find("destroyed") == std::string::npos) hooks.push_back(line);
    EXPECT_EQ(hooks, test.hooks) << test.rule;
    const unsigned int counts[4] = {Desktop::st_onupdatecount, Desktop::st_onsetlayoutcount,
                                    Desktop::st_onaccommodatecount, Desktop::st_onaligncount};
    EXPECT_TRUE(std::equal(counts, counts + 4, test.counts)) << test.rule;
    EXPECT_EQ((scene.p.GetDisplayFlags() & Object::kDisplayChanged) != 0, test.changed) << test.rule;
    EXPECT_EQ(scene.p.GetDirtyBits(), test.after) << test.rule;
    EXPECT_EQ(scene.p.GetBusyBits(), 0) << test.rule;
    // A lost or dropped request stays lost: the next visit does nothing.
    Log().clear();
    // P's byte is 0 now, so bits left on a child, such as those of the inserted C, must not bring
    // the visit back to it.
    Internal::Visit(scene.p);
    EXPECT_TRUE(Log().empty()) << test.rule;
    // The reactions capture the scene by reference and it ends with this iteration. Left in place,
    // they would refer to a dead object when a later align or hook ran.
    gOnAlign = nullptr;
    scene.p.react = scene.a.react = scene.b.react = nullptr;
  }
}

TEST_F(RefreshEdgeCases, ImmediateRefreshOpensGraphicsAccessAndClosesItWhenAHookThrows) {
  TestNode& node = Hold("N");
  DirtyOf(node) = Object::kDirtyUpdate;
  node.react = [](TestNode&, const std::string& hook) {
    if (hook == "update") throw std::runtime_error("hook");
  };
  Log().clear();
  EXPECT_THROW(Internal::Refresh(node), std::runtime_error);
  // The closing line appears although the hook threw, so the access is released while the
  // exception unwinds.
  EXPECT_EQ(Log(), (std::vector<std::string>{"renderer begin", "N update", "renderer end"}));
  EXPECT_EQ(Context::st_count, 0u);
  EXPECT_EQ(node.GetBusyBits(), Object::kDirtyUpdate) << "a throwing hook leaves its phase marked";
}

TEST_F(RefreshEdgeCases, ImmediateRefreshInsideAnOpenAccessDoesNotOpenAnother) {
  TestNode& node = Hold("N");
  DirtyOf(node) = Object::kDirtyRedraw;
  DisplayOf(node) = Object::kDisplayConstructed;
  {
    const Context outer;
    // Discards whatever opening the outer access logged. The check below stays inside the block
    // for the same reason, before the outer access closes.
    Log().clear();
    Internal::Refresh(node);
    EXPECT_TRUE(Log().empty());
  }
  EXPECT_TRUE(node.GetDisplayFlags() & Object::kDisplayChanged);
  EXPECT_EQ(node.GetDirtyBits(), 0);
}

// A rebuild or a measure asked during the node's own align ends in an align
// too; starting it from an immediate refresh there recursed without end.
TEST_F(RefreshEdgeCases, ARefreshFromTheOwnAlignNeverStartsThatAlignAgain) {
  for (unsigned char asked : {Object::kDirtyRealign, Object::kDirtyAccommodate, Object::kDirtyRebuildLayout}) {
    Reference<RecordingNodeRenderer> renderer(new (Heap{}) RecordingNodeRenderer());
    TestNode& node = Hold("N");
    node.SetRenderer(*renderer, 0);
    node.installsLayout = false;
    AlignOf(node) = &ReactingAlign;
    unsigned int depth = 0;
    gOnAlign = [&](Core::Object& aligned) {
      // Bounds the recursion, so that if the align did start itself again the depth check would
      // fail instead of the stack running out.
      if (++depth > 3) return;
      // Sets the bit directly, so that each round tests exactly one kind of request: realign,
      // accommodate or rebuild.
      DirtyOf(aligned) |= asked;
      Internal::Refresh(aligned);
    };
    // Assigning, not adding, drops the accommodate bit a new node carries, so the visit starts
    // with the align alone.
    DirtyOf(node) = Object::kDirtyRealign;
    Log().clear();
    Internal::Visit(node);
    EXPECT_EQ(depth, 1u) << "asked " << int(asked);
    // The begin and end with nothing between them show that the nested refresh did run but started
    // no phase.
    EXPECT_EQ(Log(), (std::vector<std::string>{"N align", "N align function", "renderer begin", "renderer end"}))
        << "asked " << int(asked);
    // The lambda captures this iteration's depth and asked by reference, so it must not outlive
    // them.
    gOnAlign = nullptr;
  }
}

}  // namespace
}  // namespace Vantor::GLX::Core::Testing
