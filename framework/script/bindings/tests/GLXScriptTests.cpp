/*
 * Runs scripts against the GUI bindings and compares both what they print and what is left in the
 * C++ objects behind them. One table of cases goes through a single parameterised test, for
 * behaviour that one script can show. The tests after it drive the C++ side as well: they read the
 * type registry, bind a second environment, end the context early or call events by hand. The
 * fixture's Run replaces the context, so objects needed afterwards are handed over with "Keep",
 * which holds a reference that outlasts the context.
 */
#include "framework/script/bindings/tests/GLXScriptTest.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/bindings/GLXVMLibrary.h"
#include "framework/script/bindings/GLXVMObject.h"

#include <functional>

// The "GLX" namespace as scripts use it: each case one script, the lines it
// prints and what the objects it hands over ("Keep") show afterwards.

namespace Vantor::GLXVM::Testing {
namespace {

// The toolkit's shared null object, which the tree getters answer with when there is no such child
// or sibling. The cases compare addresses with it, as a reference is never a null pointer.
GLX::Object& Null() { return *Vantor::Detail::NullInstance<GLX::Object>::instance; }

/// The order the state key was activated with, or -2 when it is not active.
int OrderOf(const GLX::Object& object, Key32 key) {
  // Each entry holds the order as its key and the state as its value, so a state is found by a
  // linear search over the values. Not active is -2 because -1 is a real order, that of the
  // disabled state.
  const GLX::Object::States* states = object.GetStates();
  if (!states) return -2;
  for (const auto& entry : states->GetValue())
    if (entry.value == key) return entry.key;
  return -2;
}

// One row of the table. The script runs through Run, not RunWithPrelude, so the helpers of
// kGeometryPrelude are not at hand in it.
struct Case {
  const char* what;
  const char* script;
  Lines printed;
  // Null when the printed lines say enough. Otherwise it is called after the script has run and
  // while its context still lives, so the objects have their data.
  std::function<void(const Kept&)> check;
};

// In the expected lines a Float32 has two decimals ("4.00") and an integer has none ("4"), so a
// line also shows which type a script value had.
const Case kCases[] = {
    {"the resize cursors are registered top-bottom 5, then left-right 4",
     "Print(GLX::kMouseCursorResizeTopBottom); Print(GLX::kMouseCursorResizeLeftRight);\n"
     "Print(GLX::kMouseCaptureIncremental); Print(GLX::kFlowWrap); Print(GLX::kOrientationFit); "
     "Print(GLX::kEnterZoom);",
     {"5", "4", "3", "8", "3", "4"},
     nullptr},
    {"kLarge has both members 10^9, kOrigin and kSmall are zero",
     "GLX::Size l = GLX::kLarge; Print(l.w); Print(l.h); GLX::Size s = GLX::kSmall; Print(s.w);\n"
     "GLX::Point o = GLX::kOrigin; Print(o.y);",
     {"1000000000.00", "1000000000.00", "0.00", "0.00"},
     nullptr},
    {"a new Rect and Margin are zero and their members nest",
     "GLX::Rect r; Print(r.point.x); Print(r.size.h); r.size.w = 3f; r.point.y = 2f; Print(r.size.w); "
     "Print(r.point.y);\n"
     "GLX::Margin m; m.far.h = 4f; Print(m.near.w); Print(m.far.h);",
     {"0.00", "0.00", "3.00", "2.00", "0.00", "4.00"},
     nullptr},
    {"the cursor is taken modulo 13",
     "GLX::Object a = new GLX::Object; a.SetMouseCursor(13ub); Keep(a);\n"
     "GLX::Object b = new GLX::Object; b.SetMouseCursor(14ub); Keep(b);\n"
     "GLX::Object c = new GLX::Object; c.SetMouseCursor(255ub); Keep(c);",
     {},
     [](const Kept& kept) {
       // 13 % 13 = 0 is no cursor, 14 % 13 = 1 the arrow, and 255 - 19 * 13 = 8 the pointer.
       EXPECT_EQ(kept.objects.at(0)->GetMouseCursor(), System::kMouseCursorNone);
       EXPECT_EQ(kept.objects.at(1)->GetMouseCursor(), System::kMouseCursorArrow);
       EXPECT_EQ(kept.objects.at(2)->GetMouseCursor(), System::kMouseCursorPointer);
     }},
    {"GetChild compares its index unsigned; 0 is the first (oldest) child",
     "GLX::Object p = new GLX::Object; GLX::Object a = new GLX::Object; a.SetParent(p);\n"
     "GLX::Object b = new GLX::Object; b.SetParent(p);\n"
     "Keep(p.GetChild(-1)); Keep(p.GetChild(2)); Keep(p.GetChild(0)); Keep(p.GetFirstChild()); Keep(a);\n"
     "Keep(p.GetChild(1)); Keep(p.GetLastChild()); Keep(a.GetNext()); Keep(b); Keep(b.GetPrev()); Keep(b.GetNext());\n"
     "Print(p.GetNumChild());",
     {"2"},
     [](const Kept& kept) {
       // The indices follow the order of the Keep calls: 4 is a and 8 is b, kept directly as the
       // yardsticks, and the others are results of getters. As an unsigned number -1 is far above
       // the count of 2, so it fails the same bound as index 2 does.
       const auto& o = kept.objects;
       EXPECT_EQ(o.at(0).Get(), &Null()) << "-1";
       EXPECT_EQ(o.at(1).Get(), &Null()) << "the count";
       EXPECT_EQ(o.at(2).Get(), o.at(4).Get());
       EXPECT_EQ(o.at(3).Get(), o.at(4).Get());
       for (unsigned int i : {5u, 6u, 7u}) EXPECT_EQ(o.at(i).Get(), o.at(8).Get()) << i;
       EXPECT_EQ(o.at(9).Get(), o.at(4).Get());
       EXPECT_EQ(o.at(10).Get(), &Null()) << "past the newest";
     }},
    {"a foreach visits three children oldest first, none of an empty object",
     "GLX::Object p = new GLX::Object;\n"
     "foreach (i : 3) { GLX::Object c = new GLX::Object; c.SetID(ToString(i)); c.SetParent(p); }\n"
     "foreach (c : p) Keep(c); GLX::Object e = new GLX::Object; foreach (c : e) Print(1); Print(0);",
     {"0"},
     [](const Kept& kept) {
       // Asserted, since the lines below index without a bounds check. Each ID is the loop number
       // at creation, so IDs 0, 1, 2 in this order mean oldest first.
       ASSERT_EQ(kept.objects.size(), 3u);
       EXPECT_EQ(kept.objects[0]->GetID(), Key32("0"));
       EXPECT_EQ(kept.objects[1]->GetID(), Key32("1"));
       EXPECT_EQ(kept.objects[2]->GetID(), Key32("2"));
     }},
    {"BranchContains: itself 1, a child of its parent 0, a parent of its grandchild 1",
     "GLX::Object p = new GLX::Object; GLX::Object c = new GLX::Object; c.SetParent(p);\n"
     "GLX::Object g = new GLX::Object; g.SetParent(c);\n"
     "Print(GLX::BranchContains(p, p)); Print(GLX::BranchContains(c, p)); Print(GLX::BranchContains(p, g));\n"
     "g.Detach(); Print(GLX::BranchContains(p, g)); p.Clear(); Print(p.GetNumChild());",
     {"1", "0", "1", "0", "0"},
     nullptr},
    {"SetState orders the built-in states, every other key 0",
     "GLX::Object o = new GLX::Object; o.SetState('hover'); o.SetState('selected'); o.SetState('disabled');\n"
     "o.SetState('focused'); o.SetState('open'); o.SetState('other'); Keep(o);\n"
     "Print(o.CheckState('open')); o.ClearState('open'); Print(o.CheckState('open'));",
     {"1", "0"},
     [](const Kept& kept) {
       // The script sets the states in another order than their numbers (hover, selected,
       // disabled, focused), so the orders cannot come from the sequence of the calls.
       const GLX::Object& o = *kept.objects.at(0);
       EXPECT_EQ(OrderOf(o, GLX::kHover), 1000);
       EXPECT_EQ(OrderOf(o, GLX::kSelected), 3000);
       EXPECT_EQ(OrderOf(o, GLX::kDisabled), -1);
       EXPECT_EQ(OrderOf(o, GLX::kFocused), 2000);
       EXPECT_EQ(OrderOf(o, Key32("other")), 0);
     }},
    {"Emit moves the data into the message: the second emit of it is empty",
     "GLX::Object p = new GLX::Object; Watch(p); GLX::Object c = new GLX::Object; c.SetParent(p);\n"
     "Dynamic d; d['x'] = 1.5f; d['y'] = 2;\n"
     "Print(c.Emit('m', d)); Print(c.Emit('m', d)); GLX::Object lone = new GLX::Object; Print(lone.Emit('m', d));",
     {"1", "1", "0"},
     [](const Kept& kept) {
       // The parent takes two messages: the first with x and y, the second with nothing left in d.
       // The third emit comes from an object without a parent, so it prints 0 and leaves no entry
       // here.
       EXPECT_EQ(kept.messages, (std::vector<unsigned int>{2, 0}));
     }},
    {"ClearOnAttachDetach releases both functions: a closure kept only by them ends",
     "GLX::Object o = new GLX::Object;\n"
     "void Install() { GLX::Object m = new GLX::Object; Track(m);\n"
     "  o.SetOnAttachDetach([m] void (GLX::Object x) { Print(1); }, [m] void (GLX::Object x) { Print(2); }); }\n"
     "Install(); Print(Alive()); o.ClearOnAttachDetach(); Print(Alive()); o.ClearOnAttachDetach();",
     {"1", "0"},
     nullptr},
    {"tree and layout operations reach the toolkit object",
     "GLX::Object p = new GLX::Object; p.SetID('p'); Print(p.GetID() == 'p'); p.SetFlow(GLX::kFlowY);\n"
     "p.SetAlignment(GLX::kPositioningAbsolute, GLX::kOrientationFar, GLX::kOrientationCenter);\n"
     "p.EnableMouse(1ub, 0ub); p.EnableClip(1ub, 0ub); p.EnableAutoFit(0ub, 1ub);\n"
     "GLX::Point at; at.x = 3f; at.y = 4f; p.SetPosition(at); GLX::Rect r = p.GetRect(); Print(r.point.y); Keep(p);",
     {"1", "4.00"},
     [](const Kept& kept) {
       GLX::Object& p = *kept.objects.at(0);
       // The mask keeps the low six bits, where flow and auto fit share one field.
       // EnableAutoFit(0ub, 1ub) must leave the y flag alone set beside the flow.
       EXPECT_EQ(p.GetLayoutData().layout_flags & 0x3F, GLX::kFlowY | GLX::kAutoFitY);
       // The three arguments of SetAlignment take two bits each: 2 + (2 << 2) + (1 << 4) = 26.
       EXPECT_EQ(p.GetLayoutData().align_flags & 0x3F, 2 | (2 << 2) | (1 << 4));
       EXPECT_EQ(p.MouseEnabled(), 1);
       EXPECT_EQ(p.ClipEnabled(), std::make_pair(true, false));
     }},
};

// GoogleTest finds this by the argument's namespace, so it has to stay in the namespace of Case;
// without it a failing case would be shown as raw bytes.
void PrintTo(const Case& test, std::ostream* out) { *out << test.what; }

// The fixture is set up anew for each case, so the kept list starts empty and the indices in a
// check count from that case's own first Keep.
class GLXScriptCases : public GLXScriptTest, public ::testing::WithParamInterface<Case> {};

TEST_P(GLXScriptCases, PrintsAndLeavesTheObjectsAsExpected) {
  const Case& test = GetParam();
  // Has to come before the check, which reads what the script kept. A mismatch here does not stop
  // the test, so the check still reports on the objects.
  EXPECT_EQ(Run(test.script), test.printed) << test.what;
  if (test.check) test.check(kept);
}

// The names are positions in kCases: a case put in the middle renumbers those after it, which
// matters to a test filter that names one.
INSTANTIATE_TEST_SUITE_P(Scripts, GLXScriptCases, ::testing::ValuesIn(kCases), CaseName());

class GLXBindingTest : public GLXScriptTest {};

// Four floats of four bytes: the point at 0 and 4, the size at 8 and 12. The default bytes are
// checked one by one because they are what a new Rect in a script starts from.
TEST_F(GLXBindingTest, TheDefaultRectIsSixteenZeroBytesWithItsSizeAtByteEight) {
  const VM::Detail::Bindings& registry = harness->GetEnvironment();
  const VM::Detail::Type* rect = registry.GetTypeByRTTID(RunTimeTypeIndex<GLX::Rect>::value);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->size, 16);
  EXPECT_EQ(rect->defaultValue.GetSize(), 16u);
  for (unsigned char byte : rect->defaultValue) EXPECT_EQ(byte, 0);
  ASSERT_EQ(rect->members.GetSize(), 2u);
  EXPECT_EQ(rect->members[1].name, Key32("size"));
  EXPECT_EQ(rect->members[1].variable.GetOffset(), 8);
  EXPECT_EQ(rect->members[1].variable.type, registry.GetTypeByRTTID(RunTimeTypeIndex<GLX::Size>::value));
}

// Only the core set and the namespace are bound here, so the geometry types are unknown to this
// registry when BindObject starts.
TEST_F(GLXBindingTest, BindObjectBeforeTheGeometryTypesFailsAtItsFirstEntryThatNeedsOne) {
  Reference<VM::TBindings> bare = VM::TBindings::Create();
  VM::BindCore(*bare);
  const Key32 nameSpace = bare->RegisterNamespace(CString(CStringView("GLX")));
  // Stays empty if nothing is thrown, so the comparison with "Bind" also fails when BindObject
  // succeeds.
  std::string stage;
  try {
    BindObject(*bare, nameSpace);
  } catch (const VM::Error& error) {
    // Copied into a string of the test's own, since the error ends with the handler.
    stage = std::string(error.GetStage().GetData(), error.GetStage().GetSize());
  }
  EXPECT_EQ(stage, "Bind");
  const VM::Detail::Bindings& registry = *bare;
  EXPECT_TRUE(registry.GetExternalFunctions({nameSpace, Key32("Emit")}, 1).Empty()) << "nothing after the failure";
}

TEST_F(GLXBindingTest, TwoEnvironmentsShareOneLibraryAndEachRunsItsScripts) {
  Library* library = Library::Get();
  ASSERT_NE(library, nullptr);
  // A local, so it ends with the test body, before TearDown releases the GUI library whose null
  // objects its registry holds.
  VM::Testing::ScriptHarness second;
  Environment(second);
  EXPECT_EQ(Library::Get(), library) << "no second library";
  const VM::Detail::Bindings& registry = second.GetEnvironment();
  Vantor::Object* stored = nullptr;
  // Stays null if the registry does not hold the library. The cast is needed because OnQueryObject
  // is not const.
  const_cast<VM::Detail::Bindings&>(registry).OnQueryObject(Address::Of<Library>(Key32()), stored);
  EXPECT_EQ(stored, library) << "each registry holds it";
  second.Source(L"main.txt", "Print(GLX::kMouseCursorZoom);");
  VM::Testing::ScriptHarness::ClearLines();
  Reference<VM::Context> other = second.BuildAndRun(L"main.txt");
  EXPECT_TRUE(other->IsValid());
  // Run clears the recorded lines first, so what the second environment printed is not among
  // these. The first environment must still work while the second and its context live.
  EXPECT_EQ(Run("Print(GLX::kFlowCenter);"), Lines{"4"});
}

TEST_F(GLXBindingTest, AnObjectLeavesItsContextsTrackingListWhenItEnds) {
  // The baseline: the same top-level object and a function of the same name, but no objects made
  // inside it. Run starts a new context each time, so the two counts come from separate lists and
  // differ only by what the loop leaves behind.
  Run("GLX::Object kept = new GLX::Object; void Make() { } Make();");
  const unsigned int tracked = (*context)->GetTrackingList().GetCount();
  Run("GLX::Object kept = new GLX::Object; void Make() { foreach (i : 3) { GLX::Object gone = new GLX::Object; } } "
      "Make();");
  EXPECT_EQ((*context)->GetTrackingList().GetCount(), tracked) << "the three ended objects left the list";
}

TEST_F(GLXBindingTest, AStoredUInt8IsMirroredAsABoolUnderTheSameKey) {
  Run("GLX::Object o = new GLX::Object; Keep(o);");
  GLX::Object& object = KeptObject(0);
  // Shows that "new GLX::Object" in a script makes the bindings' own subclass, which later tests
  // rely on when they cast to it.
  ASSERT_TRUE(object.IsA<GLXVM::Object>());
  using Byte = Data::Detail::Setter<unsigned char>;
  using Flag = Data::Detail::Setter<bool>;
  Byte::Set(object, Key32("on"), 5);
  Byte::Set(object, Key32("off"), 0);
  // Each default is the opposite of the expected answer, so a missing mirror fails: 5 must read as
  // true against false, and 0 as false against true.
  EXPECT_TRUE(Flag::Get(object, Key32("on"), false));
  EXPECT_FALSE(Flag::Get(object, Key32("off"), true));
  EXPECT_EQ(Byte::Get(object, Key32("on"), 0), 5);
  // Removes the byte alone. The bool is an entry of its own and does not follow the removal.
  object.OnRemoveObject(Byte::AddressOf(Key32("on")));
  EXPECT_TRUE(Flag::Get(object, Key32("on"), false)) << "the mirror stays";
}

TEST_F(GLXBindingTest, InvokeCallsTheScriptFunctionOfTheKeyElseTheToolkitsAnswer) {
  Run("GLX::Object o = new GLX::Object; Keep(o);\n"
      "o.SetOnInvoke('first', [] Object (GLX::Object x, Object a) { Print(1); return x; });\n"
      "o.SetOnInvoke('echo', [] Object (GLX::Object x, Object a) { Print(2); return x; });\n"
      "o.SetOnInvoke('echo', [] Object (GLX::Object x, Object a) { Print(3); return a; });\n"
      "ClearOnInvoke('first', o); ClearOnInvoke('missing', o);");
  GLX::Object& object = KeptObject(0);
  Reference<Vantor::Object> argument(new (Heap{}) ObjectOf<int>(7));
  // Compares addresses: the second function set for 'echo' returns its argument, while the first
  // would have returned the object and printed 2.
  EXPECT_EQ(&object(Key32("echo"), *argument), argument.Get()) << "the replacing function answers";
  EXPECT_EQ(Printed(), Lines{"3"});
  EXPECT_EQ(&object(Key32("first"), *argument), &Vantor::Detail::gNullObject) << "cleared: the toolkit answers";
  EXPECT_EQ(&object(Key32("missing"), *argument), &Vantor::Detail::gNullObject);
  EXPECT_EQ(Printed(), Lines{});
  // Three calls of SetOnInvoke used two keys, as the second 'echo' replaced the first; clearing
  // 'first' leaves one entry, and clearing 'missing' added none.
  EXPECT_EQ(static_cast<const GLXVM::Object&>(object).GetInvokeMap().GetValue().GetSize(), 1u);
}

TEST_F(GLXBindingTest, WithoutCallbacksOrAfterTheContextEndsEventsCallNothing) {
  Run("GLX::Object plain = new GLX::Object; Keep(plain);\n"
      "GLX::Object o = new GLX::Object; Keep(o); o.SetOnUpdate([] void (GLX::Object x) { Print(\"update\"); });\n"
      "o.SetOnClock([] void (GLX::Object x, Float32 s) { Print(\"clock\"); });\n"
      "o.SetOnAttachDetach([] void (GLX::Object x) { Print(\"attach\"); }, [] void (GLX::Object x) { "
      "Print(\"detach\"); });");
  // Both objects get the same four calls. Object 0 has no callbacks, so each word may appear just
  // once, in the order of the calls.
  for (unsigned int i : {0u, 1u}) {
    GLX::Object& object = KeptObject(i);
    object.OnUpdate();
    object.OnClock(0.01f);
    object.OnAttachWindow();
    object.OnDetachWindow();
  }
  EXPECT_EQ(Printed(), (Lines{"update", "clock", "attach", "detach"})) << "only the object with callbacks";
  // The object outlives its context through the kept reference, so its events can still be called;
  // they must find no function to run.
  EndContext();
  GLX::Object& object = KeptObject(1);
  object.OnUpdate();
  object.OnClock(0.01f);
  object.OnAttachWindow();
  EXPECT_EQ(Printed(), Lines{});
  // Without a context the object falls back to the callbacks the library shares, and its clock and
  // attach bits are off.
  EXPECT_EQ(&static_cast<const GLXVM::Object&>(object).GetCallbacks(), &Library::Get()->GetSharedCallbacks());
  EXPECT_EQ(object.GetEnableBits() & (GLX::Core::Object::kEnableClock | GLX::Core::Object::kEnableAttachDetach), 0);
}

TEST_F(GLXBindingTest, TheUpdatePassClockAndWindowCallTheScript) {
  // The closing o.Update() asks for the update that BringUpToDate then carries out. The clock
  // function prints for a positive time only, so a tick of zero seconds would leave no line.
  Run("GLX::Object o = new GLX::Object; Keep(o);\n"
      "o.SetOnUpdate([] void (GLX::Object x) { Print(\"update\"); });\n"
      "o.SetOnClock([] void (GLX::Object x, Float32 s) { if (s > 0f) { Print(\"clock\"); } });\n"
      "o.SetOnAttachDetach([] void (GLX::Object x) { Print(\"attach\"); }, [] void (GLX::Object x) { "
      "Print(\"detach\"); });\n"
      "o.Update();");
  GLX::Object& object = KeptObject(0);
  GLX::Detail::BringUpToDate(object);
  EXPECT_EQ(Printed(), Lines{"update"});
  {
    // The block sets the window's life: making it attaches the object at once, and its end
    // detaches it, which the line after the block checks.
    TestWindow window(object);
    EXPECT_EQ(Printed(), Lines{"attach"});
    Frame();
    EXPECT_EQ(Printed(), Lines{"clock"});
  }
  EXPECT_EQ(Printed(), Lines{"detach"});
}

TEST_F(GLXBindingTest, TheDragListenersFollowTheDesktopOfTheLatestBind) {
  // This reference keeps the bindings' library alive once the harness and its registries are gone;
  // otherwise there would be nothing left to ask below.
  Reference<Library> lasting(Library::Get());
  ASSERT_TRUE(lasting.Get());
  EXPECT_TRUE(lasting->IsDesktopConnected());
  // The first desktop closes with the GUI library; the bindings' library lasts.
  harness = nullptr;
  // Released after the harness, in the order TearDown uses, because the registries hold null
  // objects of the GUI library. The assertion that follows makes sure the desktop has really
  // closed.
  mLibrary = nullptr;
  ASSERT_FALSE(GLX::Core::Desktop::Exists());
  EXPECT_FALSE(lasting->IsDesktopConnected());
  mLibrary = &Aquire();
  harness = std::make_unique<VM::Testing::ScriptHarness>();
  // Binding again is what connects the surviving library to the new desktop; making the desktop
  // comes first, as in SetUp.
  Environment(*harness);
  EXPECT_EQ(Library::Get(), lasting.Get());
  ASSERT_TRUE(lasting->IsDesktopConnected()) << "it used to keep listening to the closed desktop";
  Run("GLX::Object o = new GLX::Object; Keep(o);");
  // The count runs on over the library's life, so the test compares with its value just before the
  // drag.
  const unsigned int before = lasting->GetDragMessages();
  TestWindow window(KeptObject(0));
  KeptObject(0).StartDrag(System::kMouseCursorDrag, System::kMouseCursorDeny);
  KeptObject(0).CancelDrag();
  EXPECT_EQ(lasting->GetDragMessages(), before + 2) << "drag start and end";
}

}  // namespace
}  // namespace Vantor::GLXVM::Testing
