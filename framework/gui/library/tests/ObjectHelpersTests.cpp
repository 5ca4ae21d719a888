/*
 * Tests the free functions that work on objects: flags, texts, modifiers, hit testing, selection,
 * absolute positions and message forwarding. Many tests first clear an object's dirty bits, make
 * one call and then look at which bits it set, because needless marks cost layout and drawing.
 * Modifier tests compare the address of the stored compiled style, with the null style standing
 * for none. The forwarding tests at the end check that a message passed to another object neither
 * loops nor arrives twice.
 */
#include "framework/gui/library/ObjectHelpers.h"

#include "framework/gui/library/Msg.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"

#include <cmath>
#include <limits>

namespace Vantor::GLX::Testing {
namespace {

class ObjectHelpersTest : public LibraryTest {
 protected:
  /// An object under a parent, both with their dirty bits cleared.
  void SetUp() override {
    child.SetParent(parent);
    // The dirty bits that are not busy select the refresh function that does exactly the pending
    // work, which leaves the node clean.
    for (Core::Object* node : {static_cast<Core::Object*>(&parent), static_cast<Core::Object*>(&child)})
      Core::Object::st_refreshfns[node->GetDirtyBits() & ~node->GetBusyBits()](*node);
  }

  // Declared before the objects, so the library is held before they are built and released only
  // after they are gone.
  Reference<Library> held{Aquire()};
  Object parent;
  Object child;
};

TEST_F(ObjectHelpersTest, AnAbsentFlagReadsAsTheCallerSays) {
  // Each fallback must come back unchanged, which shows that no value is stored for the key.
  for (bool absent : {false, true}) EXPECT_EQ(GetFlag(child, kResizeX, absent), absent);
}

TEST_F(ObjectHelpersTest, AFlagReadsBackUnderItsKeyOnly) {
  for (bool value : {true, false}) {
    SetFlag(child, kResizeX, value);
    // The fallback is the opposite of the value, so a flag that was not stored fails the check.
    EXPECT_EQ(GetFlag(child, kResizeX, !value), value);
    EXPECT_TRUE(GetFlag(child, kResizeY, true)) << "the pair's other flag is its own";
  }
}

TEST_F(ObjectHelpersTest, SettingAFlagMarksTheObjectForRealignment) {
  // The exact comparison below holds only if the child starts clean.
  ASSERT_EQ(child.GetDirtyBits(), 0);
  SetFlag(child, Key32("Console"), false);
  EXPECT_EQ(child.GetDirtyBits(), Core::Object::kDirtyRealign);
  EXPECT_NE(parent.GetDirtyBits() & Core::Object::kDirtyDescendant, 0) << "the frame finds it";
}

constexpr Key32 kMod{"mod"};
constexpr Key32 kLabel{"label"};

// SearchMod returns this shared instance when no modifier is stored, so comparing addresses tells
// "none" from "some".
const Detail::CStyle& NullModifier() { return *Vantor::Detail::NullInstance<Detail::CStyle>::instance; }

/// A clean child: its dirty bits gone, so a test sees what one call marks.
void Settle(Core::Object& node) { Core::Object::st_refreshfns[node.GetDirtyBits() & ~node.GetBusyBits()](node); }

TEST_F(ObjectHelpersTest, TextsSetAndClearTheUsedStateAndAskForAMeasure) {
  const struct {
    const char* name;
    void (*act)(Object&);
    bool used;
  } kCases[] = {
      {"a non-empty text", [](Object& o) { SetText(o, WString(L"Kick"), kLabel); }, true},
      {"an empty text", [](Object& o) { SetText(o, WString(), kLabel); }, false},
      {"a copied text", [](Object& o) { const WString text(L"Snare"); SetText(o, text, kLabel); }, true},
      {"clearing", [](Object& o) { ClearText(o, kLabel); }, false},
  };
  // The cases share one child and build on each other: "clearing" runs on the text "Snare" left by
  // the case before it, so the used state really changes.
  for (const auto& c : kCases) {
    // Clears the marks of the previous case, so the bits checked below come from this call.
    Settle(child);
    c.act(child);
    EXPECT_EQ(child.CheckState(kUsed.key), c.used) << c.name;
    EXPECT_NE(child.GetDirtyBits() & Core::Object::kDirtyAccommodate, 0) << c.name;
  }
}

// A page's update sets every text again: each used to re-measure its object
// and draw it, so one changed field drew boxes all over the page.
TEST_F(ObjectHelpersTest, TheTextShownAlreadyMarksNothing) {
  // Each case stores something, clears the dirty bits and then acts. Only a repeat with the same
  // key, the same text and the used state unchanged may leave the object clean; a first empty text
  // under a key still marks, because nothing was stored there before.
  const struct {
    const char* name;
    void (*before)(Object&);
    void (*act)(Object&);
    bool marks;
  } kCases[] = {
      {"the same text", [](Object& o) { SetText(o, WString(L"Kick"), kLabel); },
       [](Object& o) { SetText(o, WString(L"Kick"), kLabel); }, false},
      {"the same text copied", [](Object& o) { SetText(o, WString(L"Kick"), kLabel); },
       [](Object& o) { const WString text(L"Kick"); SetText(o, text, kLabel); }, false},
      {"an empty text again", [](Object& o) { SetText(o, WString(), kLabel); },
       [](Object& o) { SetText(o, WString(), kLabel); }, false},
      {"another text", [](Object& o) { SetText(o, WString(L"Kick"), kLabel); },
       [](Object& o) { SetText(o, WString(L"Kicks"), kLabel); }, true},
      {"the same text under another key", [](Object& o) { SetText(o, WString(L"Kick"), kLabel); },
       [](Object& o) { SetText(o, WString(L"Kick"), Key32("name")); }, true},
      {"an empty text where none is stored", [](Object&) {},
       [](Object& o) { SetText(o, WString(), Key32("name")); }, true},
      {"the same text with the state \"used\" gone",
       [](Object& o) {
         // The text stays while the state goes, so comparing texts alone would wrongly skip the
         // second SetText.
         SetText(o, WString(L"Kick"), kLabel);
         o.ClearState(kUsed.key);
       },
       [](Object& o) { SetText(o, WString(L"Kick"), kLabel); }, true},
  };
  for (const auto& c : kCases) {
    // A new object for each case, so that no text or state carries over.
    Object object;
    object.SetParent(parent);
    c.before(object);
    Settle(object);
    c.act(object);
    EXPECT_EQ(object.GetDirtyBits() != 0, c.marks) << c.name;
    // parent outlives this local object and must not keep it as a child.
    object.Detach();
  }
}

TEST_F(ObjectHelpersTest, ClearingAnAbsentTextStillClearsUsedAndMarks) {
  // The state is set without any text, so ClearText cannot rely on finding a text to decide
  // whether there is work.
  child.SetState(kUsed);
  Settle(child);
  ClearText(child, kLabel);
  EXPECT_FALSE(child.CheckState(kUsed.key));
  EXPECT_NE(child.GetDirtyBits() & Core::Object::kDirtyAccommodate, 0);
  EXPECT_EQ(GetText(child, kLabel).GetSize(), 0u) << "the null text's empty string";
}

TEST_F(ObjectHelpersTest, ClearingATextKeepsItsStorage) {
  SetText(child, WString(L"a long name of a slice"), kLabel);
  // Kept for comparison only: clearing must empty the text in place, with the terminator written
  // at the start of the same buffer.
  const wchar_t* storage = GetText(child, kLabel).GetData();
  ClearText(child, kLabel);
  EXPECT_EQ(GetText(child, kLabel).GetSize(), 0u);
  EXPECT_EQ(GetText(child, kLabel).GetData(), storage);
  EXPECT_EQ(GetText(child, kLabel).GetData()[0], L'\0');
}

/// One modifier operation on an object that may already hold a modifier,
/// and whether it stores a new one.
struct ModifierCase {
  const char* name;
  void (*before)(Object&);
  void (*act)(Object&);
  bool stores;
};

// Setting a value that is already there must store nothing. Two cases go beyond a plain float
// comparison: NaN compares unequal even to itself, yet must not be stored, while -0.0f compares
// equal to 0 and yet must be stored as a change.
const ModifierCase kModifierCases[] = {
    {"the current opacity", [](Object& o) { SetOpacity(o, kMod, 0.5f, Detail::CStyle::kRenderAuto); },
     [](Object& o) { SetOpacity(o, kMod, 0.5f, Detail::CStyle::kRenderAuto); }, false},
    {"a NaN opacity", [](Object& o) { SetOpacity(o, kMod, 0.5f, Detail::CStyle::kRenderAuto); },
     [](Object& o) { SetOpacity(o, kMod, std::numeric_limits<float>::quiet_NaN(), Detail::CStyle::kRenderAuto); },
     false},
    {"a new opacity", [](Object&) {}, [](Object& o) { SetOpacity(o, kMod, 0.5f, Detail::CStyle::kRenderAuto); }, true},
    {"the current magnification", [](Object& o) { SetMagnification(o, kMod, 2, Detail::CStyle::kRenderAuto); },
     [](Object& o) { SetMagnification(o, kMod, 2, Detail::CStyle::kRenderAuto); }, false},
    {"drawing off twice", [](Object& o) { EnableDraw(o, kMod, false); }, [](Object& o) { EnableDraw(o, kMod, false); },
     false},
    {"the current bounds", [](Object& o) { SetBounds(o, kMod, {1, 2}, {3, 4}); },
     [](Object& o) { SetBounds(o, kMod, {1, 2}, {3, 4}); }, false},
    {"bounds differing in the sign of zero", [](Object& o) { SetBounds(o, kMod, {0, 2}, {3, 4}); },
     [](Object& o) { SetBounds(o, kMod, {-0.0f, 2}, {3, 4}); }, true},
    // The null compiled style carries a render mode: a clear stores instead of doing nothing.
    {"clearing the opacity of none", [](Object&) {}, [](Object& o) { ClearOpacity(o, kMod); }, true},
    {"clearing the magnification of none", [](Object&) {}, [](Object& o) { ClearMagnification(o, kMod); }, true},
    {"clearing the bounds of none", [](Object&) {}, [](Object& o) { ClearBounds(o, kMod); }, true},
    {"drawing on without a modifier", [](Object&) {}, [](Object& o) { EnableDraw(o, kMod, true); }, true},
};

class ModifierHelper : public ObjectHelpersTest, public ::testing::WithParamInterface<ModifierCase> {};

TEST_P(ModifierHelper, StoresOnlyWhatChanges) {
  GetParam().before(child);
  // Storing puts another compiled style under the key, so the address alone tells whether anything
  // was stored; the old style is not read again.
  const Detail::CStyle* was = &child.SearchMod(kMod);
  GetParam().act(child);
  EXPECT_EQ(&child.SearchMod(kMod) != was, GetParam().stores) << GetParam().name;
}

// The case names contain spaces, which GoogleTest does not accept in test names, so the cases are
// numbered and the name appears in the failure message.
INSTANTIATE_TEST_SUITE_P(Cases, ModifierHelper, ::testing::ValuesIn(kModifierCases));

// Setting the magnification replaces the 0.5 set before it under the same key, so the opacity
// reads 1 again.
TEST_F(ObjectHelpersTest, MagnifyingResetsTheModifiersOpacity) {
  SetOpacity(child, kMod, 0.5f, Detail::CStyle::kRenderAuto);
  SetMagnification(child, kMod, 2, Detail::CStyle::kRenderAuto);
  EXPECT_EQ(GetMagnification(child, kMod), 2);
  EXPECT_EQ(GetOpacity(child, kMod), 1);
}

TEST_F(ObjectHelpersTest, ClearingAnOpacityOnlyModifierRemovesIt) {
  // The style holds nothing but an opacity, so clearing it leaves nothing worth keeping and the
  // modifier goes altogether.
  Reference<Style> translucent = MakeStyle();
  PutNumbers(*translucent, "opacity", {0.5f});
  child.SetMod(kMod, *Compile(*translucent));
  ClearOpacity(child, kMod);
  EXPECT_EQ(&child.SearchMod(kMod), &NullModifier());
}

TEST_F(ObjectHelpersTest, ClearingTheOpacityOfABoundedModifierKeepsTheBounds) {
  // The width is fixed at 10, while the height may run from 0 to 1e9. These bounds are what keeps
  // the modifier in place when its opacity is cleared.
  SetBounds(child, kMod, {10, 0}, {10, 1e9f});
  SetOpacity(child, kMod, 0.5f, Detail::CStyle::kRenderAuto);
  ClearOpacity(child, kMod);
  EXPECT_EQ(GetOpacity(child, kMod), 1);
  EXPECT_EQ(GetBounds(child, kMod).first, (Size{10, 0}));
}

TEST_F(ObjectHelpersTest, AFirstBoundsModifierCarriesNoRenderModeSoItsClearRemovesIt) {
  // Made from the null style, it used to carry its "false" render mode: the
  // object stayed uncached, and the modifier stayed after ClearBounds.
  SetBounds(child, kMod, {10, 0}, {10, 1e9f});
  // Refers into the stored modifier, so it must not be read after ClearBounds below.
  const Detail::CStyle::Block& bounds = child.SearchMod(kMod).GetBlock();
  EXPECT_EQ(bounds.present, Detail::CStyle::kPresentMinimum | Detail::CStyle::kPresentMaximum);
  EXPECT_EQ(bounds.render, Detail::CStyle::kRenderAuto);
  ClearBounds(child, kMod);
  EXPECT_EQ(&child.SearchMod(kMod), &NullModifier());
}

// The distance is the sum of both absolute offsets and must exceed the threshold: (2, -2) gives 4,
// which does not start a drag at 4 but does at 3.9. The straight-line distance, about 2.83, would
// not start one at 3.9 either.
TEST(ObjectHelpers, DragStartsOnlyBeyondTheThreshold) {
  const struct {
    Point offset;
    float threshold;
    bool starts;
  } kCases[] = {{{2, -2}, 4, false}, {{2, -2}, 3.9f, true}, {{0, 0}, 0, false}, {{-1, 0}, 0.5f, true}};
  for (const auto& c : kCases)
    EXPECT_EQ(IsInitiatingDrag(c.offset, c.threshold), c.starts) << c.offset.x << ", " << c.offset.y << " / " << c.threshold;
}

// The size is not simply one over the density: 2 gives 1/2 and 10 gives 1/10, but 12 and 13 share
// 1/14, 14 gives 1/16, and 0 and 16 give 1. The floats are compared exactly.
TEST(ObjectHelpers, PixelSizesOfHalfDensities) {
  const struct {
    unsigned int density;
    float size;
  } kCases[] = {{0, 1}, {2, 0.5f}, {12, 1.0f / 14}, {13, 1.0f / 14}, {14, 1.0f / 16}, {16, 1}, {10, 0.1f}};
  for (const auto& c : kCases) EXPECT_EQ(Detail::GetPixelSize(c.density), c.size) << c.density;
}

TEST(ObjectHelpers, TrianglesInPositiveOrderHoldTheirBorderAndReversedOnesNothing) {
  // Positive order in the test's terms: every edge's cross product with the point is at least 0.
  const Point a{0, 0}, b{4, 0}, c{0, 4};
  // On the edge from b to c, the point (2, 2) has the cross product -4 * 2 - 4 * -2 = 0 and is
  // inside; (3, 3) has -4 * 3 - 4 * -1 = -8 and is outside.
  const struct {
    Point p;
    bool inside;
  } kCases[] = {{{1, 1}, true}, {{2, 0}, true}, {{2, 2}, true}, {{0, 0}, true}, {{3, 3}, false}, {{-1, 1}, false}};
  for (const auto& k : kCases) {
    EXPECT_EQ(Detail::InsideTriangle(a, b, c, k.p), k.inside) << k.p.x << ", " << k.p.y;
    EXPECT_FALSE(Detail::InsideTriangle(a, c, b, k.p)) << "reversed " << k.p.x << ", " << k.p.y;
  }
}

TEST(ObjectHelpers, TheCircleOfTheWidthHoldsItsBorderWhereverTheRectIs) {
  // A 40 x 60 rect at (100, 100): the circle of radius 20 about (20, 20); the height and position are unused.
  const Rect rect{100, 100, 40, 60};
  // Points are relative to the rect, so (120, 120), its centre in outer coordinates, is outside.
  // (34.1, 34.1) lies 14.1 from the centre on both axes: 2 * 198.81 = 397.62 is within 20 * 20 =
  // 400.
  const struct {
    Point p;
    bool inside;
  } kCases[] = {{{20, 20}, true},  {{20, 0}, true},   {{40, 20}, true},    {{2, 2}, false},
                {{20, 41}, false}, {{20, 50}, false}, {{120, 120}, false}, {{34.1f, 34.1f}, true}};
  for (const auto& k : kCases) EXPECT_EQ(Detail::InsideCircle(rect, k.p), k.inside) << k.p.x << ", " << k.p.y;
}

TEST_F(ObjectHelpersTest, SelectAllSelectsTheChildrenOnly) {
  Object grandchild;
  grandchild.SetParent(child);
  SelectAll(parent, true);
  EXPECT_TRUE(child.CheckState(kSelected));
  EXPECT_FALSE(parent.CheckState(kSelected));
  EXPECT_FALSE(grandchild.CheckState(kSelected));
  // Unlike SelectAll, the branch functions include the object itself and go down to the
  // grandchildren.
  SelectBranch(parent, true);
  EXPECT_TRUE(parent.CheckState(kSelected) && grandchild.CheckState(kSelected));
  EnableBranch(parent, false);
  EXPECT_TRUE(grandchild.CheckState(kDisabled));
  EXPECT_EQ(grandchild.MouseEnabled(), 0) << "disabled objects pass the mouse to their children";
  grandchild.Detach();
}

TEST_F(ObjectHelpersTest, TheChildAtAPointIsTheOldestThatHoldsIt) {
  parent.SetSize({100, 100});
  child.SetRect({10, 10, 50, 50});
  Object newer;
  newer.SetParent(parent);
  // child covers 10 to 60 on both axes and newer 20 to 70, so they overlap from 20 to 60. At (30,
  // 30) the older child wins, and (65, 65) is only in newer. The last argument is what comes back
  // when no child holds the point, as at (5, 5).
  newer.SetRect({20, 20, 50, 50});
  EXPECT_EQ(Detail::GetChildAtPoint(parent, {30, 30}, nullptr), &child);
  EXPECT_EQ(Detail::GetChildAtPoint(parent, {65, 65}, nullptr), &newer);
  EXPECT_EQ(Detail::GetChildAtPoint(parent, {60, 60}, &parent), &newer) << "a box holds its left edge, not its right";
  EXPECT_EQ(Detail::GetChildAtPoint(parent, {5, 5}, &parent), &parent);
  EXPECT_EQ(Detail::GetChildAtPoint(parent, {100, 5}, nullptr), nullptr) << "outside the object";
  newer.Detach();
}

TEST_F(ObjectHelpersTest, AbsolutePositionsMapThroughEveryAncestor) {
  Object root;
  parent.SetParent(root);
  root.SetPosition({100, 0});
  parent.SetPosition({10, 20});
  parent.SetScale({2, 2});
  child.SetPosition({5, 5});
  child.SetSize({10, 4});
  // Worked through for x: 5 scaled by 2 is 10, plus the parent's 10 and root's 100 gives 120; for
  // y, 10 + 20 + 0 = 30. The size 10 x 4 doubles to 20 x 8, and a mouse drag is divided by the
  // scale, so (4, -8) becomes (2, -4).
  const AbsolutePosition abs = GetAbs(child);
  EXPECT_EQ(abs.position, (Point{120, 30}));
  EXPECT_EQ(abs.scale, (Scale{2, 2}));
  EXPECT_EQ(GetAbsRect(parent, child), (Rect{5, 5, 10, 4})) << "relative to the parent";
  EXPECT_EQ(GetAbsRect(child), (Rect{120, 30, 20, 8}));
  EXPECT_EQ(GetMouseDrag(child, {4, -8}), (Point{2, -4}));
  // root is local while parent belongs to the fixture, so the tie is cut before root goes out of
  // scope.
  parent.Detach();
}

/// Two objects that forward one id to each other, and a third that records
/// what reaches it.
class ForwardingTest : public ObjectHelpersTest {
 protected:
  static constexpr Key32 kPing{"ping"};
};

TEST_F(ForwardingTest, ACycleOfForwardsEndsWithFalse) {
  Object a;
  Object b;
  unsigned int reachedB = 0;
  a.SetDelegate(kPing, Detail::CreateForwarding(a, b, kPing));
  b.SetDelegate(kPing, Detail::CreateForwarding(b, a, kPing));
  // Uses its own key so that it stands beside the forward, which is stored under kPing. A
  // delegate's key does not filter messages, hence the check of the id.
  b.SetDelegate(Key32("count"), [&](Object&, Msg& msg) {
    if (msg.GetID() == kPing) ++reachedB;
    return false;
  });
  Event ping(kPing);
  EXPECT_FALSE(a.Send(ping, a));
  // a forwards to b, b back to a; a's forward to b once more finds b's mark and stops.
  EXPECT_EQ(reachedB, 1u);
}

TEST_F(ForwardingTest, TheCopyBubblesUpFromTheTargetUntilTaken) {
  Object source;
  std::vector<const Object*> offered;
  parent.SetHandler(kPing, [&](Object& from, Msg&) {
    offered.push_back(&from);
    return true;
  });
  // source has no parent, so only the forward can bring the message to child. child has no
  // handler, and the copy climbs to parent, whose true comes back as the answer of the original
  // Send.
  source.SetDelegate(kPing, Detail::CreateForwarding(source, child, kPing));
  Event ping(kPing);
  EXPECT_TRUE(source.Send(ping, source));
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0], &source) << "sent from the forwarding object";
  Event other(Key32("other"));
  EXPECT_FALSE(source.Send(other, source)) << "other ids are not forwarded";
}

// A forward into a child walked on into the forwarding parent, whose
// handlers (a window's hot keys) then ran twice for one message.
TEST_F(ForwardingTest, TheWalkStopsAtTheForwardingObject) {
  unsigned int reachedParent = 0;
  parent.SetHandler(kPing, [&](Object&, Msg&) {
    ++reachedParent;
    return false;
  });
  parent.SetDelegate(kPing, Detail::CreateForwarding(parent, child, kPing));
  Event ping(kPing);
  // child is offered ping first, then parent's handler counts it and declines. The forward that
  // follows must not lead back into that handler.
  EXPECT_EQ(&child.Emit(ping), Vantor::Detail::NullInstance<Object>::instance) << "nobody took it";
  EXPECT_EQ(reachedParent, 1u);
}

// A window forwards its keys to its content: a key from inside the content
// used to reach the content a second time, forwarded after it had bubbled up.
TEST_F(ForwardingTest, AMessageThatCameUpThroughTheTargetIsNotForwarded) {
  Object grandchild;
  grandchild.SetParent(child);
  unsigned int reachedChild = 0;
  child.SetHandler(kPing, [&](Object&, Msg&) {
    ++reachedChild;
    return false;
  });
  parent.SetDelegate(kPing, Detail::CreateForwarding(parent, child, kPing));
  Event ping(kPing);
  // child sees ping on its way up, so parent's forward to child has to recognise that and do
  // nothing.
  grandchild.Emit(ping);
  EXPECT_EQ(reachedChild, 1u);
  Object outside;
  outside.SetParent(parent);
  Event again(kPing);
  // This message reaches parent without passing child, so here the forward does deliver it and the
  // count goes from 1 to 2.
  outside.Emit(again);
  EXPECT_EQ(reachedChild, 2u) << "from beside the target, forwarded";
  outside.Detach();
  grandchild.Detach();
}

}  // namespace
}  // namespace Vantor::GLX::Testing
