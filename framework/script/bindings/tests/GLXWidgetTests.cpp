/*
 * Runs scripts that create widgets by kind name and that place, find, drag and lay out objects,
 * then inspects the resulting C++ objects directly. Scripts hand objects over with Keep, and the
 * tests read them back with KeptObject by position, so each index depends on the order of the Keep
 * calls in the script. One table of kinds and one of placement calls drive parameterised tests,
 * and the other behaviour has single tests. The drag test also relies on a handler created at
 * namespace scope, whose conversions are counted in a global that the test resets.
 */
#include "framework/script/bindings/tests/GLXScriptTest.h"

#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/widgets/List.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/Poti.h"
#include "framework/gui/widgets/Selector.h"
#include "framework/gui/widgets/Split.h"
#include "framework/gui/widgets/Zone.h"
#include "framework/script/bindings/GLXVMObject.h"
#include "framework/script/bindings/GLXVMWidgets.h"

#include <functional>

// Widgets scripts create by kind, and the functions that place, find, drag
// and lay them out.

namespace Vantor::GLXVM::Testing {
namespace {

/// The payload class a test drag handler takes: a knob, dragged as an int box.
int gConverted = 0;
// Nothing refers to this object by name: its construction during static initialisation is what
// makes the conversion known to StartDrag. It ties the knob's type key to an int payload. The last
// callback does nothing, as the test cancels its drags.
DragHandler gKnobHandler(
    GLX::Poti::kObjectType.GetKey(), RunTimeTypeIndex<ObjectOf<int>>::value,
    [](Vantor::Object&) {
      // The count lets the test tell a payload passed on as it is (0) from one converted exactly
      // once (1).
      ++gConverted;
      return Reference<Vantor::Object>(new (Heap{}) ObjectOf<int>(7));
    },
    [](VM::Context&, Key32, Vantor::Object&, Data::Dynamic&) {});

// One row for each name CreateObject is tested with. The name also becomes part of the test's
// name.
struct Kind {
  const char* name;
  // Tells whether the object made is of the right class, and for some kinds also looks at its
  // state.
  std::function<bool(GLX::Object&)> is;
  /// Checked for the pointing hand only; the other kinds keep their class's own.
  System::MouseCursor cursor;
  // Whether creating the kind adds an entry to the tracking list of the script's context.
  bool tracked;
};

// Scroller and ViewPort are both a GLX::ViewPort and differ only in IsZoomable, so the class alone
// would not tell them apart. Snapshot is recognised by not being a script object, which goes with
// its being untracked.
const Kind kKinds[] = {
    {"Poti", [](GLX::Object& o) { return o.IsA<GLX::Poti>(); }, System::kMouseCursorArrow, true},
    {"Button", [](GLX::Object& o) { return o.IsA<GLXVM::Button>() && o.IsA<GLXVM::Object>(); },
     System::kMouseCursorPointer, true},
    {"Popup",
     [](GLX::Object& o) {
       // The class is not enough here: the popup delegate must also be installed under its key.
       return o.IsA<GLXVM::Popup>() && o.IsA<GLXVM::Object>() && o.SearchDelegate(GLX::kPopupKey) != nullptr;
     },
     System::kMouseCursorPointer, true},
    {"Split", [](GLX::Object& o) { return o.IsA<GLX::Split>(); }, System::kMouseCursorArrow, true},
    {"Snapshot", [](GLX::Object& o) { return !o.IsA<GLXVM::Object>(); }, System::kMouseCursorArrow, false},
    {"Zone", [](GLX::Object& o) { return o.IsA<GLX::Zone>(); }, System::kMouseCursorArrow, true},
    {"Scroller", [](GLX::Object& o) { return o.IsA<GLX::ViewPort>() && !static_cast<GLX::ViewPort&>(o).IsZoomable(); },
     System::kMouseCursorArrow, true},
    {"ViewPort", [](GLX::Object& o) { return o.IsA<GLX::ViewPort>() && static_cast<GLX::ViewPort&>(o).IsZoomable(); },
     System::kMouseCursorArrow, true},
    {"List", [](GLX::Object& o) { return o.IsA<GLX::List>(); }, System::kMouseCursorArrow, true},
    {"TextEdit", [](GLX::Object& o) { return o.IsA<GLXVM::TextEdit>(); }, System::kMouseCursorArrow, true},
    {"Selector", [](GLX::Object& o) { return o.IsA<GLX::Selector>(); }, System::kMouseCursorArrow, true},
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class GLXWidgetKinds : public GLXScriptTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(GLXWidgetKinds, CreateObjectMakesTheKindsWidgetTrackedByItsContext) {
  const Kind& kind = GetParam();
  // Gives the baseline count for a script that creates one plain object.
  Run("GLX::Object o = new GLX::Object;");
  const unsigned int before = (*context)->GetTrackingList().GetCount();
  // Repeats the plain object of the baseline script, so the two counts differ only by what
  // CreateObject adds.
  Run(std::string("GLX::Object o = new GLX::Object; GLX::Object k = GLX::CreateObject('") + kind.name + "'); Keep(k);");
  GLX::Object& made = KeptObject(0);
  EXPECT_TRUE(kind.is(made)) << kind.name << " is " << made.GetClass().GetName();
  if (kind.cursor == System::kMouseCursorPointer) {
    EXPECT_EQ(made.GetMouseCursor(), kind.cursor) << "the pointing hand";
  }
  const unsigned int after = (*context)->GetTrackingList().GetCount();
  EXPECT_EQ(after, before + (kind.tracked ? 1u : 0u)) << "one more tracked object, none for a snapshot";
}

// GoogleTest requires these suffixes to be unique and free of spaces and punctuation, which binds
// the names in the table.
INSTANTIATE_TEST_SUITE_P(EveryKind, GLXWidgetKinds, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

class GLXWidgetTest : public GLXScriptTest {};

TEST_F(GLXWidgetTest, TheEmptyNameAndUnknownKindsGiveAPlainScriptObjectThatTakesCallbacks) {
  Run("GLX::Object a = GLX::CreateObject(''); Keep(a); Keep(GLX::CreateObject('Unknown'));\n"
      "a.SetOnUpdate([] void (GLX::Object x) { Print(\"update\"); });");
  for (unsigned int i : {0u, 1u}) {
    GLX::Object& object = KeptObject(i);
    // Compares the exact class by address, since IsA would also accept a widget derived from the
    // script object.
    EXPECT_EQ(&object.GetClass(), &GLXVM::Object::kObjectType) << i;
  }
  // The update is triggered from C++ after the script has run, so the callback must have been
  // stored with the object.
  KeptObject(0).OnUpdate();
  EXPECT_EQ(Printed(), Lines{"update"});
}

TEST_F(GLXWidgetTest, TheKindsAreListedInOrderWithTheirKeys) {
  const unsigned int keys[] = {2089473377u, 2858043745u, 233140857u,  236729809u,  318857237u, 2089832545u,
                               3956446987u, 1621354981u, 2089323073u, 2152517488u, 1997429670u};
  // Walks the linked list in step with the keys, so moving a kind fails the test as surely as
  // changing its key.
  const Type* type = Type::GetFirst();
  for (unsigned int key : keys) {
    // Ends the test when the list is shorter than the table, before the null pointer is read.
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetID(), Key32(key));
    type = type->GetNext();
  }
}

TEST_F(GLXWidgetTest, AUInt8StoredIntoAZoneLeavesTheBoolMirrorAndTheByte) {
  Run("GLX::Object z = GLX::CreateObject('Zone'); Keep(z);");
  GLX::Object& zone = KeptObject(0);
  // The value is 2 and not 1 so that a byte reduced to a bool would be noticed. The fallbacks
  // false and 0 differ from the expected results, so both reads must find an entry.
  Data::Detail::Setter<unsigned char>::Set(zone, Key32("move"), 2);
  EXPECT_TRUE(Data::Detail::Setter<bool>::Get(zone, Key32("move"), false));
  EXPECT_EQ(Data::Detail::Setter<unsigned char>::Get(zone, Key32("move"), 0), 2);
}

/// One placement call and the alignment byte it leaves on the child
/// (positioning | horizontal << 2 | vertical << 4), and whether it is attached.
struct Placement {
  // Script text that works on the parent p and the child c. It may hold several statements, the
  // last without its semicolon, which the test appends.
  const char* call;
  unsigned char alignment;
  bool attached;
};

// Each field has two bits, so arguments must lie in 0 to 3 or they spill into the next field. A(0,
// 3, 2) is 0 | 12 | 32 = 44.
constexpr unsigned char A(unsigned char positioning, unsigned char h, unsigned char v) {
  return static_cast<unsigned char>(positioning | h << 2 | v << 4);
}

// Without a third argument, AddInline and AddInlineFlex leave 3 as the vertical value. The
// out-of-range float alignments 9 and 255 fall back to top left. EnableFlex resets the positioning
// to 0, sets the horizontal value to 3 or 0 and keeps the vertical one: 1, 2, 2 becomes 0, 3, 2.
// In the last row an object added to itself keeps its alignment unchanged.
const Placement kPlacements[] = {
    {"GLX::AddInline(p, c)", A(0, 0, 3), true},
    {"GLX::AddInline(p, c, 3ub)", A(0, 0, 3), true},
    {"GLX::AddInline(p, c, 1ub)", A(0, 0, 1), true},
    {"GLX::AddInlineFlex(p, c)", A(0, 3, 3), true},
    {"GLX::AddInlineFlex(p, c, 2ub)", A(0, 3, 2), true},
    {"GLX::AddFloat(p, c, GLX::kAlignmentTopLeft)", A(1, 0, 0), true},
    {"GLX::AddFloat(p, c, GLX::kAlignmentCenter)", A(1, 1, 1), true},
    {"GLX::AddFloat(p, c, GLX::kAlignmentBottomRight)", A(1, 2, 2), true},
    {"GLX::AddFloat(p, c, GLX::kAlignmentTopRight)", A(1, 2, 0), true},
    {"GLX::AddFloat(p, c, 9ub)", A(1, 0, 0), true},
    {"GLX::AddFloat(p, c, 255ub)", A(1, 0, 0), true},
    {"GLX::AddFloat(p, c, 2ub, 1ub)", A(1, 2, 1), true},
    {"GLX::AddStretch(p, c)", A(1, 3, 3), true},
    {"GLX::Point at; at.x = 5f; at.y = 6f; GLX::AddAbsolute(p, c, at)", A(2, 3, 3), true},
    {"c.SetAlignment(1ub, 2ub, 2ub); GLX::EnableFlex(c, 1ub)", A(0, 3, 2), false},
    {"c.SetAlignment(1ub, 3ub, 1ub); GLX::EnableFlex(c, 0ub)", A(0, 0, 1), false},
    {"c.SetAlignment(2ub, 1ub, 2ub); GLX::AddInline(c, c)", A(2, 1, 2), false},
};

void PrintTo(const Placement& placement, std::ostream* out) { *out << placement.call; }

class GLXPlacements : public GLXScriptTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(GLXPlacements, LeaveTheAlignmentAndTheParent) {
  const Placement& placement = GetParam();
  Run(std::string("GLX::Object p = new GLX::Object; GLX::Object c = new GLX::Object; Keep(p); Keep(c);\n") +
      placement.call + ";");
  GLX::Object& parent = KeptObject(0);
  GLX::Object& child = KeptObject(1);
  // The mask keeps the three two-bit fields that A builds and ignores any higher bits.
  EXPECT_EQ(child.GetLayoutData().align_flags & 0x3F, placement.alignment) << placement.call;
  // Compares two bools, so rows marked false also prove that the call attached nothing.
  EXPECT_EQ(&child.GetParent() == &parent, placement.attached) << placement.call;
  // Matters for the row that adds c to itself, where a parent link would form a cycle.
  EXPECT_NE(&child.GetParent(), &child) << "never its own parent";
}

INSTANTIATE_TEST_SUITE_P(Table, GLXPlacements, ::testing::ValuesIn(kPlacements), CaseName());

TEST_F(GLXWidgetTest, AddAbsoluteKeepsThePositionAndPlacementReturnsTheChild) {
  // Each returned object is kept just before the variable it should equal, which gives the pairs 1
  // and 2 for AddAbsolute and 3 and 4 for AddFloat.
  Run("GLX::Object p = new GLX::Object; GLX::Object c = new GLX::Object; Keep(p);\n"
      "GLX::Point at; at.x = 5f; at.y = 6f; Keep(GLX::AddAbsolute(p, c, at)); Keep(c);\n"
      "GLX::Object d = new GLX::Object; Keep(GLX::AddFloat(p, d, 4ub)); Keep(d);");
  EXPECT_EQ(&KeptObject(1), &KeptObject(2));
  EXPECT_EQ(&KeptObject(3), &KeptObject(4));
  EXPECT_EQ(KeptObject(2).GetPosition().x, 5.0f);
  EXPECT_EQ(KeptObject(2).GetPosition().y, 6.0f);
}

TEST_F(GLXWidgetTest, GetElementByIDSearchesTheBranchDepthFirstButNotTheRootGetChildByIDOnlyChildren) {
  // The root r has the children a and b, and g lies under a; r, g and b share the id "x". The last
  // statement sets an id on the result of a failed search, which the script must survive.
  Run("GLX::Object r = new GLX::Object; r.SetID('x'); Keep(r);\n"
      "GLX::Object a = new GLX::Object; GLX::AddInline(r, a); GLX::Object g = new GLX::Object; g.SetID('x');\n"
      "GLX::AddInline(a, g); GLX::Object b = new GLX::Object; b.SetID('x'); GLX::AddInline(r, b);\n"
      "Keep(g); Keep(b); Keep(GLX::GetElementByID(r, 'x')); Keep(GLX::GetChildByID(r, 'x'));\n"
      "Keep(GLX::GetElementByID(g, 'x')); Keep(GLX::GetChildByID(a, 'none')); GLX::GetChildByID(a, 'n').SetID('y');");
  // Depth first goes from r into a and reaches g before it comes to b.
  EXPECT_EQ(&KeptObject(3), &KeptObject(1)) << "the grandchild under the older child comes first";
  EXPECT_EQ(&KeptObject(4), &KeptObject(2)) << "children only";
  EXPECT_TRUE(GLX::Core::IsNull(KeptObject(5))) << "the root itself does not count";
  EXPECT_TRUE(GLX::Core::IsNull(KeptObject(6)));
}

TEST_F(GLXWidgetTest, TextInitAndModifiersReachTheObject) {
  Run("GLX::Object o = new GLX::Object; Keep(o); GLX::Style s = new GLX::Style; Keep(GLX::Init(o, s));\n"
      "GLX::Object l = new GLX::Object; Keep(GLX::Init(l, s, \"label\")); GLX::SetText(o, \"text\");\n"
      "GLX::Size lo; lo.w = 1f; lo.h = 2f; GLX::Size hi; hi.w = 30f; hi.h = 40f; o.SetBounds('b', lo, hi);\n"
      "o.SetOpacity('f', 0.5f); o.SetScale('m', 2f); l.SetBounds('b', lo, hi); l.ClearBounds('b');");
  GLX::Object& o = KeptObject(0);
  // Entry 2 is what Init returned for l, so the checks on l also cover that return value.
  GLX::Object& l = KeptObject(2);
  EXPECT_EQ(&KeptObject(1), &o);
  // Both were initialised with one style and must share that object, so the addresses are
  // compared.
  EXPECT_EQ(&o.GetBaseStyle(), &l.GetBaseStyle());
  EXPECT_EQ(GLX::GetText(o, Key32()), WString(L"text"));
  EXPECT_EQ(GLX::GetText(l, Key32()), WString(L"label"));
  EXPECT_EQ(GLX::GetOpacity(o, Key32("f")), 0.5f);
  EXPECT_EQ(GLX::GetMagnification(o, Key32("m")), 2.0f);
  EXPECT_EQ(GLX::GetBounds(o, Key32("b")).second.height, 40.0f);
  // After ClearBounds the result must match that of a key never set, which avoids writing the
  // default into the test.
  EXPECT_EQ(GLX::GetBounds(l, Key32("b")).second.height, GLX::GetBounds(l, Key32("none")).second.height);
}

TEST_F(GLXWidgetTest, StartDragStoresThePayloadOrWhatItsHandlerMakesOfIt) {
  Run("GLX::Object plain = new GLX::Object; Keep(plain); GLX::Object payload = new GLX::Object; Keep(payload);\n"
      "GLX::Object knob = GLX::CreateObject('Poti'); Keep(knob); GLX::Object other = new GLX::Object; Keep(other);");
  TestWindow window(KeptObject(0));
  // Puts the second drag source into the branch under the window's root object.
  KeptObject(3).SetParent(KeptObject(0));
  // The global keeps its value between tests in one process, so it has to start from 0 here.
  gConverted = 0;
  // A later script reaches the objects of the first through Kept and its index.
  Run("GLX::StartDrag(Kept(0), Kept(1), GLX::kMouseCursorDrag, GLX::kMouseCursorDeny);");
  using Setter = Data::Detail::Setter<GLX::Detail::DragData>;
  GLX::Detail::DragData* data = Setter::Get(KeptObject(0), Key32());
  ASSERT_NE(data, nullptr);
  // No handler is registered here for a plain script object, so the drag carries the payload's own
  // type and, below, the very same object.
  EXPECT_EQ(data->GetValue().Get<0>(), Key32(RunTimeTypeIndex<GLXVM::Object>::value));
  EXPECT_EQ(data->GetValue().Get<1>().Get(), &KeptObject(1));
  // Ends the first drag before another object starts the second.
  KeptObject(0).CancelDrag();
  EXPECT_EQ(gConverted, 0);

  Run("GLX::StartDrag(Kept(3), Kept(2), GLX::kMouseCursorDrag, GLX::kMouseCursorDeny);");
  data = Setter::Get(KeptObject(3), Key32());
  ASSERT_NE(data, nullptr);
  // The knob's type has a handler, so the drag data holds the int box with 7 that it made, and the
  // type is that of the box, not of the knob.
  EXPECT_EQ(gConverted, 1);
  EXPECT_EQ(data->GetValue().Get<0>(), Key32(RunTimeTypeIndex<ObjectOf<int>>::value));
  ASSERT_TRUE(data->GetValue().Get<1>()->IsA<ObjectOf<int>>());
  EXPECT_EQ(static_cast<ObjectOf<int>&>(*data->GetValue().Get<1>()).GetValue(), 7);
  EXPECT_EQ(GLX::GetDragType(KeptObject(3)), Key32(RunTimeTypeIndex<ObjectOf<int>>::value));
  KeptObject(3).CancelDrag();
}

TEST_F(GLXWidgetTest, ComputeLayoutSizesTheBranchAtOnce) {
  // The first line is read before any layout and is 0.00. ComputeLayout then stacks the children
  // along y at once: a is 20 high, so b starts at 20.00, and its equal lower and upper bounds fix
  // its height at 20.00.
  const Lines printed =
      Run("GLX::Object p = new GLX::Object; p.SetFlow(GLX::kFlowY); Keep(p);\n"
          "GLX::Size s; s.w = 30f; s.h = 20f; GLX::Object a = new GLX::Object; a.SetBounds('t', s, s);\n"
          "GLX::Object b = new GLX::Object; b.SetBounds('t', s, s); GLX::AddInline(p, a); GLX::AddInline(p, b);\n"
          "GLX::Rect before = b.GetRect(); Print(before.point.y);\n"
          "p.ComputeLayout(); GLX::Rect r = b.GetRect(); Print(r.point.y); Print(r.size.h);");
  EXPECT_EQ(printed, (Lines{"0.00", "20.00", "20.00"}));
}

}  // namespace
}  // namespace Vantor::GLXVM::Testing
