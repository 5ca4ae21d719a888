/*
 * Checks the attach and detach passes that run when a branch enters a window, leaves it or dies.
 * Each flag combination indexes one table entry. That entry and a plain recursive model run in
 * separate scenes prepared alike, and the text traces of the two must be equal. Tests over ranges
 * of indices then pin down which flags have no effect. The last group goes through the public
 * calls, SetParent, SetContent, Detach and destruction, and reads the hook log for the order of
 * steps.
 */
#include "framework/core/TBinder.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/gui/tree/tests/TreeTest.h"

#include <algorithm>
#include <sstream>

namespace Vantor::GLX::Core::Testing {
namespace {

using Internal = Object::Internal;
using Processor = Window::Processor;

// The families against references that test every flag at run time, written
// from the steps of each pass, on one branch per member:
//
//   window W (real), its root R, which shows V; R's children V (older) and
//   N; N's children A (older: hooks and clock) and B (newer: a z-index)
//
// A member and its reference start from the same branch and must leave the
// same trace: the hooks called (with the window each saw), every node's
// window, enable bits, parent and list, R's and N's display flags and
// z-registries, the clock list, the focus, the mouse-over object and the
// mouse processor.

void ReferenceAttach(unsigned int flags, Window& window, Object& node) {
  // Bits 0 to 3 are the node's own enable bits (hooks, clock, z-index, attached); bit 4 says the
  // target is a real window. For 23 = 16+4+2+1, an unattached node joins its parent's registry,
  // becomes attached, hears OnAttachWindow and goes on the clock list.
  const bool f0 = flags & 1, f1 = flags & 2, f2 = flags & 4, f3 = flags & 8, f4 = flags & 16;
  // Stored before any hook runs, so a node moved to the null window already sees that window in
  // OnDetachWindow.
  WindowOf(node) = &window;
  if (f2) Internal::JoinRegistry(node.GetParent(), node);
  // Only a change of state counts: with f3 and f4 both set or both clear, neither hooks nor clock
  // list are touched. The attached bit is set before OnAttachWindow but cleared after
  // OnDetachWindow, so both handlers find it set.
  if (!f3 && f4) {
    EnableOf(node) |= Object::kEnableAttached;
    if (f0) node.OnAttachWindow();
    if (f1) desktop->AddToClock(node);
  }
  if (f3 && !f4) {
    if (f0) node.OnDetachWindow();
    EnableOf(node) &= static_cast<unsigned char>(~Object::kEnableAttached);
    if (f1) desktop->RemoveFromClock(node);
  }
  // Starts at the oldest child and moves to newer ones. The next sibling is read first because a
  // hook below may unlink the child.
  for (Object* child = node.GetLast(); child;) {
    Object* newer = child->GetPrevious();
    // A child takes the target bit from this call and the other four from its own enable bits:
    // with bits 3 under a real window its flags are 16+3 = 19.
    ReferenceAttach((f4 ? 16u : 0u) + (EnableOf(*child) & 15u), window, *child);
    child = newer;
  }
}

Object* ReferenceDetach(unsigned int flags, Object* parent, Object* node) {
  // The low four bits mean the same as for attaching. Bit 4 is the mouse-over object, bit 5 the
  // focus holder, bit 6 leaving the parent and bit 7 dying.
  const bool f0 = flags & 1, f1 = flags & 2, f2 = flags & 4, f3 = flags & 8;
  const bool f4 = flags & 16, f5 = flags & 32, f6 = flags & 64, f7 = flags & 128;
  if (f2 && f6) Internal::LeaveRegistry(Internal::AquireRegistry(*parent), *parent, *node);
  if (f1 && f3) desktop->RemoveFromClock(*node);
  // The focus, mouse and detach handlers called below may destroy either node, so both pointers
  // are read again from weak references before their next use.
  const Vantor::Detail::WeakReference<Object> heldParent(parent), heldNode(node);
  // Focus moves only when the holder dies; a living node keeps it. The window is still set here,
  // so it can name the content that takes over.
  if (f5 && f7) {
    desktop->ResetFocus();
    if (f3) desktop->SetFocus(node->GetWindow().OnGetContent());
  }
  // The mouse-over object becomes the null object first, because EndMouseCapture sends
  // OnMouseRelease to whatever is the mouse-over object. In the other order the dying node would
  // get the release.
  if (f4 && f7) {
    desktop->SetMouseOver(TreeWorld::Null());
    Window::EndMouseCapture();
  }
  // Unlike in the attach pass, the window is replaced only after this hook, so the handler still
  // sees the window it leaves. A dying node is not called.
  if (f0 && f3 && !f7) node->OnDetachWindow();
  parent = heldParent.Get();
  node = heldNode.Get();
  if (f3 && !f7) {
    WindowOf(*node) = &TreeWorld::NullWindowOf();
    EnableOf(*node) &= static_cast<unsigned char>(~Object::kEnableAttached);
  }
  if (f6) ParentOf(*node) = &TreeWorld::Null();
  // Runs from newest to oldest, the reverse of attaching. A dying node orphans each child,
  // attached or not, but the pass goes down only from an attached node.
  for (Object* child = node->GetFirst(); child;) {
    Object* older = child->GetNext();
    if (f7) ParentOf(*child) = &TreeWorld::Null();
    // The child's enable bits alone are its flags. A and B carry none above bit 3 here, so as
    // children they keep their parent and are not treated as dying.
    if (f3) ReferenceDetach(EnableOf(*child), parent, child);
    child = older;
  }
  if (f6 && !f7 && node->GetList()) node->GetList()->Remove(*node);
  return parent;
}

/// One branch in a world of its own.
struct Scene {
  Scene()
      : world(std::make_unique<TreeWorld>()),
        w(world->MakeWindow("W")),
        r(world->Hold("R")),
        v(world->Hold("V")),
        n(world->Hold("N")),
        a(world->Hold("A")),
        b(world->Hold("B")) {
    w.SetContent(r);
    w.shown = &v;
    // Siblings are ordered by when they are parented, so V must come before N and A before B for
    // the layout described at the top.
    v.SetParent(r);
    n.SetParent(r);
    a.SetParent(n);
    b.SetParent(n);
  }

  /// The state a member of index finds: N's enable bits from the index, its
  /// children attached when N is, and the desktop holding what the bits say.
  void PrepareAttach(unsigned int index) {
    const bool attached = index & 8;
    Set(n, index & 15, attached);
    Set(a, Object::kEnableAttachDetach | Object::kEnableClock, attached);
    Set(b, Object::kEnableZIndex, attached);
    Log().clear();
  }

  // Bits 6 and 7 need no preparation: they say how the node goes, not what state it is in.
  void PrepareDetach(unsigned int index) {
    const bool attached = index & 8;
    // Focus and mouse-over come before Set, which overwrites the enable bits with the raw value
    // from the index.
    if (index & 32) n.Focus();
    if (index & 16) {
      desktop->SetMouseOver(n);
      Processor::self.mouseMode = Processor::kMouseCaptured;
      Processor::self.captureKind = Processor::kCaptureIncremental;
      Processor::self.anchor = {5, 5};
    }
    Set(n, index & 63, attached);
    Set(a, Object::kEnableAttachDetach | Object::kEnableClock, attached);
    Set(b, Object::kEnableZIndex, attached);
    // Writing raw bits registers nothing, so the z-registry entries they imply are made by hand. B
    // always has a z-index and so always joins.
    if (index & 4) Internal::JoinRegistry(r, n);
    Internal::JoinRegistry(n, b);
    Log().clear();
  }

  /// Raw enable bits, the window they imply and the clock list they imply.
  void Set(TestNode& node, unsigned int bits, bool attached) {
    // The attached bit comes from the argument, never from bits, so A and B can be attached
    // without naming it. Nothing is taken off the clock list, so this expects a fresh scene.
    EnableOf(node) = static_cast<unsigned char>((bits & ~Object::kEnableAttached) | (attached ? 8 : 0));
    WindowOf(node) = attached ? static_cast<Window*>(&w) : &TreeWorld::NullWindowOf();
    if (attached && (bits & Object::kEnableClock)) desktop->AddToClock(node);
  }

  // Keeps the null object ("null") apart from a null pointer ("none"), so a member returning the
  // wrong one of the two shows up.
  std::string Name(const Object* node) const {
    if (node == &TreeWorld::Null()) return "null";
    if (node == nullptr) return "none";
    return NameOf(*node);
  }
  std::string WindowName(const Window& window) const {
    if (&window == &w) return "W";
    return &window == &TreeWorld::NullWindowOf() ? "null" : "other";
  }
  std::string Registry(Object& node) {
    Internal::ZRegistry* registry = Internal::FindRegistry(node);
    std::vector<std::string> names;
    if (registry)
      for (const auto& item : registry->GetValue()) names.push_back(Name(item.key));
    // The two traces come from different worlds with nodes at different addresses. Sorting keeps
    // the map's own order out of the comparison.
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += name + ",";
    // An empty registry gives empty text and a missing one "no registry", so a member that creates
    // a registry needlessly is noticed.
    return registry ? text : "no registry";
  }

  /// Everything a pass may touch, as text.
  std::string Trace() {
    std::ostringstream trace;
    for (const std::string& line : Log()) trace << line << "; ";
    for (TestNode* node : {&r, &v, &n, &a, &b}) {
      trace << "\n"
            << node->name << " window " << WindowName(node->GetWindow()) << " enable " << int(node->GetEnableBits())
            << " parent " << Name(&node->GetParent()) << " list " << Name(static_cast<Object*>(node->GetList()))
            << " display " << int(node->GetDisplayFlags());
    }
    trace << "\nregistries R " << Registry(r) << " N " << Registry(n);
    std::vector<std::string> clock;
    for (const auto& item : desktop->GetClockList()) clock.push_back(Name(item.key));
    std::sort(clock.begin(), clock.end());
    trace << "\nclock";
    for (const std::string& name : clock) trace << " " << name;
    trace << "\nfocus " << Name(&desktop->GetFocus()) << " mouse-over " << Name(&desktop->GetMouseOver()) << " mouse "
          << int(Processor::self.mouseMode) << " capture " << int(Processor::self.captureKind);
    return trace.str();
  }

  // Must stay the first member: the references below are initialized from it in declaration order
  // and point into it.
  std::unique_ptr<TreeWorld> world;
  TestWindow& w;
  TestNode& r;
  TestNode& v;
  TestNode& n;
  TestNode& a;
  TestNode& b;
};

Window& AttachTarget(Scene& scene, unsigned int index) {
  return index & Internal::kAttachToRealWindow ? static_cast<Window&>(scene.w) : TreeWorld::NullWindowOf();
}

/// The trace of member on a branch prepared for state.
std::string AttachTrace(unsigned int state, unsigned int member, bool reference) {
  // State and member are separate arguments, so a test can run one member on a branch prepared for
  // another index.
  Scene scene;
  scene.PrepareAttach(state);
  Window& target = AttachTarget(scene, state);
  if (reference)
    ReferenceAttach(member, target, scene.n);
  else
    Internal::kAttachFns[member](target, scene.n);
  return scene.Trace();
}

/// The trace of member on a branch prepared for state; the member's result
/// is part of it.
std::string DetachTrace(unsigned int state, unsigned int member, bool reference) {
  Scene scene;
  scene.PrepareDetach(state);
  Object* result =
      reference ? ReferenceDetach(member, &scene.r, &scene.n) : Internal::kDetachFns[member](&scene.r, &scene.n);
  return scene.Trace() + "\nresult " + scene.Name(result);
}

// The expected trace of a member that does nothing: the same preparation with no call, and the
// parent handed back unchanged.
std::string UntouchedDetachTrace(unsigned int state) {
  Scene scene;
  scene.PrepareDetach(state);
  return scene.Trace() + "\nresult R";
}

TEST(AttachDetachFamilies, TablesHoldEveryFlagCombination) {
  EXPECT_EQ((Vantor::Detail::TBinder<Internal::AttachRecursiveBinder, Internal::kAttachFlags>::kCount), 32u);
  EXPECT_EQ((Vantor::Detail::TBinder<Internal::DetachRecursiveBinder, Internal::kDetachFlags>::kCount), 256u);
  EXPECT_EQ(std::size(Vantor::Detail::TBinder<Internal::AttachRecursiveBinder, 5>::kFunctions), 32u);
  EXPECT_EQ(std::size(Vantor::Detail::TBinder<Internal::DetachRecursiveBinder, 8>::kFunctions), 256u);
  // Bit 0 is the first template argument: 7 = 1+2+4 sets the first three. Likewise 0xC5 =
  // 128+64+4+1 sets the first, third, seventh and eighth.
  EXPECT_EQ(Internal::kAttachFns[7], (&Internal::AttachRecursive<true, true, true, false, false>));
  EXPECT_EQ(Internal::kDetachFns[0xC5],
            (&Internal::DetachRecursive<true, false, true, false, false, false, true, true>));
}

TEST(AttachDetachFamilies, EveryAttachMemberDoesWhatTheReferenceDoes) {
  for (unsigned int index = 0; index < 32; ++index) {
    EXPECT_EQ(AttachTrace(index, index, false), AttachTrace(index, index, true)) << "member " << index;
  }
}

TEST(AttachDetachFamilies, EveryDetachMemberDoesWhatTheReferenceDoes) {
  for (unsigned int index = 0; index < 256; ++index)
    EXPECT_EQ(DetachTrace(index, index, false), DetachTrace(index, index, true)) << "member " << index;
}

// Below 128 the dying bit is clear, and bits 4 and 5 count only together with it. Member 57 on
// state 9, for example, must act like member 9.
TEST(AttachDetachFamilies, LivingDetachMembersIgnoreTheMouseOverAndFocusBits) {
  for (unsigned int index = 0; index < 128; ++index)
    EXPECT_EQ(DetachTrace(index, index | 0x30, false), DetachTrace(index, index, false)) << "member " << index;
}

// Without bits 3, 6 and 7 even the z-index bit has no effect, since the registry is left only
// along with the parent.
TEST(AttachDetachFamilies, DetachMembersWithoutAttachLeaveOrDieDoNothing) {
  for (unsigned int index = 0; index < 8; ++index)
    for (unsigned int copy : {0u, 0x10u, 0x20u, 0x30u})
      EXPECT_EQ(DetachTrace(index | copy, index | copy, false), UntouchedDetachTrace(index | copy))
          << "member " << (index | copy);
}

// Bases 0 and 4 stay without a window, 24 and 28 stay in one. Clearing the low two bits, as from
// 27 to 24, must change nothing; the z-index bit is kept because it still counts.
TEST(AttachDetachFamilies, AttachMembersWithoutATransitionIgnoreHooksAndClock) {
  for (unsigned int base : {0u, 4u, 24u, 28u})
    for (unsigned int index = base; index < base + 4; ++index)
      EXPECT_EQ(AttachTrace(index, index, false), AttachTrace(index, index & ~3u, false)) << "member " << index;
}

class AttachDetachTest : public TreeTest {};

TEST_F(AttachDetachTest, AttachingABranchAttachesTheRootBeforeItsChildren) {
  TestWindow& window = MakeWindow("W");
  TestNode& root = Hold("R");
  TestNode& branch = Hold("N");
  TestNode& child = Hold("C");
  branch.EnableOnAttachDetachWindow(true);
  child.EnableOnClock(true);
  child.SetParent(branch);
  window.SetContent(root);
  Log().clear();
  // Runs inside the pass, during N's hook, the one moment when the order of parent and child can
  // be seen.
  branch.react = [&](TestNode&, const std::string& hook) {
    if (hook == "attach") Log().push_back(child.HasWindow() ? "child attached first" : "child not yet attached");
  };
  branch.SetParent(root);
  EXPECT_EQ(Log(), (std::vector<std::string>{"N attach real", "child not yet attached"}));
  EXPECT_NE(desktop->GetClockList().Search(static_cast<Object*>(&child)), Desktop::ClockList::kNotFound);
  EXPECT_TRUE(branch.GetEnableBits() & Object::kEnableAttached);
  EXPECT_TRUE(child.GetEnableBits() & Object::kEnableAttached);
}

TEST_F(AttachDetachTest, MovingUnderADetachedParentDetachesWithTheNullWindowSet) {
  TestWindow& window = MakeWindow("W");
  TestNode& root = Hold("R");
  TestNode& loose = Hold("L");
  TestNode& branch = Hold("N");
  TestNode& child = Hold("C");
  window.SetContent(root);
  branch.EnableOnAttachDetachWindow(true);
  child.EnableOnClock(true);
  child.SetParent(branch);
  branch.SetParent(root);
  Log().clear();
  // L has no window, so this is a move to the null window and not a Detach; the hook therefore
  // logs "null" where Detach would log "real".
  branch.SetParent(loose);
  EXPECT_EQ(Log(), (std::vector<std::string>{"N detach null"}));
  for (TestNode* node : {&branch, &child}) {
    EXPECT_EQ(&node->GetWindow(), &NullWindowOf());
    EXPECT_FALSE(node->GetEnableBits() & Object::kEnableAttached);
  }
  EXPECT_TRUE(desktop->GetClockList().Empty());
}

TEST_F(AttachDetachTest, DetachCallsOnDetachWindowWhileTheNodeStillHasItsWindow) {
  TestWindow& window = MakeWindow("W");
  TestNode& root = Hold("R");
  TestNode& node = Hold("N");
  window.SetContent(root);
  node.EnableOnAttachDetachWindow(true);
  node.SetParent(root);
  const unsigned int children = root.GetCount();
  Log().clear();
  node.Detach();
  EXPECT_EQ(Log(), (std::vector<std::string>{"N detach real"}));
  EXPECT_EQ(&node.GetWindow(), &NullWindowOf());
  EXPECT_FALSE(node.GetEnableBits() & Object::kEnableAttached);
  EXPECT_EQ(&node.GetParent(), &Null());
  EXPECT_EQ(root.GetCount(), children - 1);
}

TEST_F(AttachDetachTest, DetachedFocusHolderKeepsTheFocusAndADyingOneHandsItToTheWindowsContent) {
  TestWindow& window = MakeWindow("W");
  TestNode& root = Hold("R");
  TestNode& shown = Hold("S");
  window.SetContent(root);
  window.shown = &shown;
  shown.SetParent(root);
  TestNode& holder = Hold("H");
  holder.SetParent(root);
  holder.Focus();
  holder.Detach();
  EXPECT_EQ(&desktop->GetFocus(), &holder);
  EXPECT_TRUE(holder.GetEnableBits() & Object::kEnableFocus);

  {
    // Only a node its owner destroys (an embedded one) can die attached.
    TestNode dying("D");
    dying.SetParent(root);
    dying.Focus();
    Log().clear();
  }
  EXPECT_EQ(&desktop->GetFocus(), &shown);
  EXPECT_EQ(Log(), (std::vector<std::string>{"D destroyed", "S focus"})) << "the dying holder hears nothing";
}

TEST_F(AttachDetachTest, DestroyingTheMouseOverObjectEndsTheCaptureWithoutARelease) {
  TestWindow& window = MakeWindow("W");
  TestNode& root = Hold("R");
  window.SetContent(root);
  {
    TestNode pressed("P");
    pressed.SetParent(root);
    desktop->SetMouseOver(pressed);
    // In the reference the dying node's own bit, not the desktop's pointer, decides whether the
    // mouse is let go, so the setup needs both.
    Object::Internal::SetEnable(pressed, Object::kEnableMouseOver, true);
    Processor::self.mouseMode = Processor::kMouseCaptured;
    Processor::self.captureKind = Processor::kCaptureIncremental;
    Processor::self.anchor = {7, 8};
    Log().clear();
  }
  EXPECT_EQ(&desktop->GetMouseOver(), &Null());
  EXPECT_EQ(Processor::self.mouseMode, Processor::kMouseFree);
  EXPECT_EQ(Processor::self.captureKind, Processor::kCaptureNone);
  EXPECT_EQ(Log(), (std::vector<std::string>{"P destroyed"})) << "no release, no pointer warp";
}

TEST_F(AttachDetachTest, DetachedOnlyChildWithAZIndexClearsItsParentsOrderFlag) {
  TestNode& parent = Hold("P");
  TestNode& node = Hold("N");
  node.SetParent(parent);
  Reference<RecordingNodeRenderer> renderer(new (Heap{}) RecordingNodeRenderer());
  node.SetRenderer(*renderer, 4);
  ASSERT_TRUE(parent.GetDisplayFlags() & Object::kDisplayZOrdered);
  node.Detach();
  EXPECT_FALSE(parent.GetDisplayFlags() & Object::kDisplayZOrdered);
  // The registry outlives its last entry; only the parent's order flag says that no child has a
  // z-index.
  EXPECT_EQ(Object::Internal::FindRegistry(parent)->GetValue().GetSize(), 0u);
}

}  // namespace
}  // namespace Vantor::GLX::Core::Testing
