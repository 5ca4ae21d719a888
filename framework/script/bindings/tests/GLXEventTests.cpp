/*
 * Sends toolkit messages to native objects and checks what handlers written in script print, who
 * takes the message and which answers reach the native side. The fixture keeps a parent and a
 * child; scripts fetch them with Kept(0) and Kept(1) and assign handlers under a message key. An
 * emitted message starts at the child and goes on to its parent until a handler takes it, while
 * the script sees converted copies of its fields. A table holds the simpler cases; the later tests
 * cover drags, desktop listeners and the adapters that belong to the library.
 */
#include "framework/script/bindings/tests/GLXScriptTest.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/script/bindings/GLXVMEvents.h"
#include "framework/script/bindings/GLXVMLibrary.h"
#include "framework/script/bindings/GLXVMWidgets.h"

#include <functional>
#include <set>

// Script handlers of toolkit messages: delivery, bubbling, replacement, the
// script copies of the fields and the answers written back.

namespace Vantor::GLXVM::Testing {
namespace {

using Data::Detail::Setter;

// Bound so that a script can get this key by calling a function, without spelling out its name.
Key32 ListRequest() { return Event::kListRequest; }
/// A key from its number, for ids without a known name.
Key32 Id(int value) { return Key32(static_cast<unsigned int>(value)); }
// Set while a test runs; Hold is a plain function and reaches the fixture's vector through it. A
// held listener stays alive after the script that made it.
std::vector<Reference<Vantor::Object>>* gHeld = nullptr;
void Hold(Vantor::Object& object) { gHeld->emplace_back(&object); }

/// A payload class with a drag handler, and one derived from it.
class TestPayload : public Vantor::Object {
  VANTOR_OBJECT_CLASS(TestPayload, Vantor::Object, "GLXVM::Testing::TestPayload")
};
// Has no handler of its own here, so a drag of it must find that of its base class.
class DerivedPayload final : public TestPayload {
  VANTOR_OBJECT_CLASS(DerivedPayload, TestPayload, "GLXVM::Testing::DerivedPayload")
};

// Serves both as the count of conversions and as the value the script reads, so a second
// conversion would show as 2. A test sets it to 0 first.
int gConversions = 0;
// Constructing it is all that is done here to make it known. The first function gives the payload
// back as a Reference, the second writes the script's form into target under key.
const DragHandler kTestPayloadHandler(
    TestPayload::kObjectType.GetKey(), RunTimeTypeIndex<TestPayload>::value,
    [](Vantor::Object& payload) { return Reference<Vantor::Object>(&payload); },
    [](VM::Context&, Key32 key, Vantor::Object&, Data::Dynamic& target) {
      Setter<int>::Set(target, key, ++gConversions);
    });

class GLXEventTest : public GLXScriptTest {
 protected:
  // A parent with one child, both native objects the scripts reach as
  // Kept(0) and Kept(1), so they outlive the script's context.
  void SetUp() override {
    GLXScriptTest::SetUp();
    VM::Detail::Bindings& registry = harness->GetEnvironment();
    VM::Bind<&ListRequest>(registry, VM::kGlobal, "ListRequest");
    VM::Bind<&Id>(registry, VM::kGlobal, "Id");
    VM::Bind<&Hold>(registry, VM::kGlobal, "Hold");
    gHeld = &held;
    // The order fixes the indices: the parent is 0 and the child 1, which parent(), child() and
    // the scripts rely on.
    kept.objects.emplace_back(new (Heap{}) GLX::Object);
    kept.objects.emplace_back(new (Heap{}) GLX::Object);
    child().SetParent(parent());
    // Lets a handler on the parent tell that the child is the source.
    child().SetID(Key32("kid"));
  }
  void TearDown() override {
    held.clear();
    gHeld = nullptr;
    GLXScriptTest::TearDown();
  }
  GLX::Object& parent() const { return KeptObject(0); }
  GLX::Object& child() const { return KeptObject(1); }

  /// What scripts hand to "Hold".
  std::vector<Reference<Vantor::Object>> held;
};

// script finds the parent as p and the child as c. The first line expected is the answer of send,
// even though the handlers print before send returns.
struct Case {
  const char* name;
  const char* script;
  /// Sends its message; the answer it notes goes first in the lines.
  std::function<std::string(GLXEventTest&)> send;
  Lines expected;
};

// Emit gives back the object that took the message. The comparison is by address: any result but
// the two objects, as for a message nobody took, is none.
std::string Taker(GLXEventTest&, GLX::Object& taker) {
  if (&taker == &KeptAt(0)) return "parent";
  if (&taker == &KeptAt(1)) return "child";
  return "none";
}

std::string EmitFromChild(GLXEventTest& test, Key32 id) {
  GLX::Event msg(id);
  return Taker(test, KeptAt(1).Emit(msg));
}

// Handlers come in two forms: a bare one takes the message by running, one with arguments takes it
// by answering 1 and passes it on with 0. In the first case the child prints and answers 0, the
// message goes up, and the parent's bare handler prints and takes it; the lines are therefore
// parent for the taker, then child, then parent.
const Case kCases[] = {
    {"a bare handler on the parent stops the message there",
     "p['ping'] = [] void () { Print(\"parent\"); };\n"
     "c['ping'] = [] UInt8 (GLX::Object s, Dynamic m) { Print(\"child\"); UInt8 r = 0ub; return r; };\n",
     [](GLXEventTest& t) { return EmitFromChild(t, Key32("ping")); },
     {"parent", "child", "parent"}},
    {"a handler answering 0 lets the message bubble past the root",
     "p['ping'] = [] UInt8 (GLX::Object s, Dynamic m) { Print(\"parent\"); UInt8 r = 0ub; return r; };\n",
     [](GLXEventTest& t) { return EmitFromChild(t, Key32("ping")); },
     {"none", "parent"}},
    {"a handler answering 1 takes the message at the child",
     "p['ping'] = [] void () { Print(\"parent\"); };\n"
     "c['ping'] = [] UInt8 (GLX::Object s, Dynamic m) { Print(\"child\"); UInt8 r = 1ub; return r; };\n",
     [](GLXEventTest& t) { return EmitFromChild(t, Key32("ping")); },
     {"child", "child"}},
    {"a bare handler replaces a handler with arguments under the same key",
     "c['ping'] = [] UInt8 (GLX::Object s, Dynamic m) { Print(\"first\"); UInt8 r = 0ub; return r; };\n"
     "c['ping'] = [] void () { Print(\"second\"); };\n",
     [](GLXEventTest& t) { return EmitFromChild(t, Key32("ping")); },
     {"child", "second"}},
    {"a handler with arguments replaces a bare one",
     "c['ping'] = [] void () { Print(\"first\"); };\n"
     "c['ping'] = [] UInt8 (GLX::Object s, Dynamic m) { Print(\"second\"); UInt8 r = 0ub; return r; };\n",
     [](GLXEventTest& t) { return EmitFromChild(t, Key32("ping")); },
     {"none", "second"}},
    {"ClearEventHandler removes either kind",
     "c['ping'] = [] void () { Print(\"bare\"); }; c.ClearEventHandler('ping');\n"
     "p['ping'] = [] UInt8 (GLX::Object s, Dynamic m) { Print(\"args\"); UInt8 r = 1ub; return r; };\n"
     "p.ClearEventHandler('ping'); p.ClearEventHandler('other');\n",
     [](GLXEventTest& t) { return EmitFromChild(t, Key32("ping")); },
     {"none"}},
    {"the parent's handler gets the child as the source",
     "p['ping'] = [] UInt8 (GLX::Object s, Dynamic m) { Print(s.GetID() == 'kid'); UInt8 r = 1ub; return r; };\n",
     [](GLXEventTest& t) { return EmitFromChild(t, Key32("ping")); },
     {"parent", "1"}},
    {"a plain unsigned property reads as a signed Int32, a boolean as UInt8",
     "c['ping'] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
     "  Int32 n = m['n']; UInt8 b = m['b']; Print(n); Print(b); UInt8 r = 1ub; return r; };\n",
     [](GLXEventTest& t) {
       GLX::Event msg(Key32("ping"));
       // All 32 bits set: 4294967295 as unsigned, -1 as the script's Int32.
       Setter<unsigned int>::Set(msg, Key32("n"), 0xFFFFFFFFu);
       Setter<bool>::Set(msg, Key32("b"), true);
       const std::string taker = Taker(t, KeptAt(1).Emit(msg));
       // The native forms stay for native readers.
       EXPECT_EQ(Setter<unsigned int>::Get(msg, Key32("n"), 0u), 0xFFFFFFFFu);
       return taker;
     },
     {"child", "-1", "1"}},
    {"character 0 reads as Int32 0 and the empty String",
     "c['KeyCharacter'] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
     "  Int32 c = m['character']; String t = m['character']; Print(c); Print(t == \"\"); UInt8 r = 1ub; return r; };\n",
     [](GLXEventTest&) { return std::string(KeptAt(1).OnCharacter(0) ? "taken" : "passed"); },
     {"taken", "0", "1"}},
    {"a character reads as its code and a one-character String",
     "c['KeyCharacter'] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
     "  Int32 c = m['character']; String t = m['character']; Print(c); Print(t); UInt8 r = 1ub; return r; };\n",
     [](GLXEventTest&) { return std::string(KeptAt(1).OnCharacter(L'A') ? "taken" : "passed"); },
     {"taken", "65", "A"}},
    {"a click taken without a capture answer captures for dragging",
     "c['MouseDown'] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
     "  UInt8 rmb = m['rmb']; UInt8 dbl = m['dbl']; Print(rmb); Print(dbl); UInt8 r = 1ub; return r; };\n",
     [](GLXEventTest&) { return std::to_string(KeptAt(1).OnMouseClick(2)); },
     {"2", "0", "1"}},
    {"a click answered 1 only clicks",
     "c['MouseDown'] = [] UInt8 (GLX::Object s, Dynamic m) { UInt8 c = 1ub; m['capture'] = c; return c; };\n",
     [](GLXEventTest&) { return std::to_string(KeptAt(1).OnMouseClick(1)); },
     {"1"}},
    {"a bare click handler leaves the toolkit's capture for dragging",
     "c['MouseDown'] = [] void () {};\n",
     [](GLXEventTest&) { return std::to_string(KeptAt(1).OnMouseClick(0)); },
     {"2"}},
    {"drag-over refused with 0",
     "c['DragOver'] = [] UInt8 (GLX::Object s, Dynamic m) { UInt8 a = 0ub; m['accept'] = a; UInt8 r = 1ub; return r; "
     "};\n",
     [](GLXEventTest&) { return std::string(KeptAt(1).OnDragOver(KeptAt(0)) ? "accepted" : "refused"); },
     {"refused"}},
    {"drag-over taken without an answer accepts",
     "c['DragOver'] = [] UInt8 (GLX::Object s, Dynamic m) { UInt8 r = 1ub; return r; };\n",
     [](GLXEventTest&) { return std::string(KeptAt(1).OnDragOver(KeptAt(0)) ? "accepted" : "refused"); },
     {"accepted"}},
    {"a list selection request vetoed",
     "c[ListRequest()] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
     "  Int32 i = m['index']; UInt8 on = m['state']; Print(i); Print(on); UInt8 a = 0ub; m['allow'] = a; return on; "
     "};\n",
     [](GLXEventTest&) {
       GLX::Event msg(Event::kListRequest);
       Setter<unsigned int>::Set(msg, Event::kIndexKey, 7u);
       // Reaches the script as state, 1; the handler returns that value and so takes the message.
       Setter<bool>::Set(msg, Event::kSelectedKey, true);
       // The parent sends and the child receives, as the handler sits on the child.
       const bool taken = KeptAt(0).Send(msg, KeptAt(1));
       // Both parts are needed: the fallback true makes a request allowed when nobody wrote the
       // answer, so an unset one can't pass for a veto.
       return std::string(taken && !Setter<bool>::Get(msg, GLX::Property::kAllow, true) ? "vetoed" : "allowed");
     },
     {"vetoed", "7", "1"}},
    {"a key press shows its code, repeat flag and modifiers",
     "c['KeyDown'] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
     "  Int32 k = m['keycode']; UInt8 rep = m['repeat']; Print(k); Print(rep); UInt8 r = 1ub; return r; };\n",
     [](GLXEventTest& t) {
       GLX::Event msg(Event::kKeyPress);
       Setter<System::KeyCode>::Set(msg, Event::kKeyCodeKey, static_cast<System::KeyCode>(0xC1));
       Setter<bool>::Set(msg, Event::kRepeatKey, true);
       Setter<Flags<std::uint8_t>>::Set(msg, Event::kModifiersKey, Flags<std::uint8_t>(0x05));
       return Taker(t, KeptAt(1).Emit(msg));
     },
     {"child", "193", "1"}},
    {"a transaction shows its stage as UInt8 and keeps its native index",
     "c['Transaction'] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
     "  UInt8 stage = m['stage']; Print(stage == GLX::kTransactionEnd); UInt8 r = 1ub; return r; };\n",
     [](GLXEventTest& t) {
       GLX::Event msg(Event::kTransaction);
       Setter<GLX::Transaction>::Set(msg, Event::kPhaseKey, GLX::kTransactionEnd);
       Setter<unsigned int>::Set(msg, Event::kIndexKey, 3u);
       const std::string taker = Taker(t, KeptAt(1).Emit(msg));
       EXPECT_EQ(Setter<unsigned int>::Get(msg, Event::kIndexKey, 0u), 3u);
       // An int read finds no int under the key and yields its fallback, -5; a signed copy made
       // for the script and left in the message would show as 3.
       EXPECT_EQ(Setter<int>::Get(msg, Event::kIndexKey, -5), -5) << "the index stays native";
       return taker;
     },
     {"child", "1"}},
};

TEST_F(GLXEventTest, ScriptHandlersAnswerMessagesAsTheirTableSays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cases share two objects, so a handler left by the case before would answer as well. The
    // other keys are cleared after the case for the same reason.
    parent().ClearHandler(Key32("ping"));
    child().ClearHandler(Key32("ping"));
    Run(std::string("GLX::Object p = Kept(0); GLX::Object c = Kept(1);\n") + c.script);
    Lines lines{c.send(*this)};
    for (const std::string& line : Printed()) lines.push_back(line);
    EXPECT_EQ(lines, c.expected);
    for (GLX::Object* object : {&parent(), &child()})
      for (Key32 id : {GLX::MsgID::kMouseDown, GLX::MsgID::kKeyCharacter, GLX::MsgID::kDragOver, Event::kListRequest,
                       Event::kKeyPress, Event::kTransaction})
        object->ClearHandler(id);
  }
}

TEST_F(GLXEventTest, AHandlerWhoseContextEndedIsPassedByWhileItsObjectLivesOn) {
  Run("GLX::Object p = Kept(0); p['ping'] = [] void () { Print(\"ran\"); };\n");
  EXPECT_EQ(EmitFromChild(*this, Key32("ping")), "parent");
  EXPECT_EQ(Printed(), Lines{"ran"});
  // The handler was set on a native object that outlives the context. The same message now finds
  // nobody to take it, where the bare handler took it before.
  EndContext();
  EXPECT_EQ(EmitFromChild(*this, Key32("ping")), "none");
  EXPECT_TRUE(Printed().empty());
}

TEST_F(GLXEventTest, AnExternalDropOfPathsReachesTheScriptAsAnArrayOfStrings) {
  Run("GLX::Object c = Kept(1);\n"
      "c[Id(1285290493)] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
      "  Array@String paths = m['data']; Print(paths.GetSize()); foreach (p : paths) Print(p); UInt8 r = 1ub; return "
      "r; };\n");
  // The payload as the native side hands it over: a box around an array of wide strings, which the
  // script must be able to read as Array@String. One path has a blank and must arrive whole.
  Reference<ObjectOf<Array<WString>>> paths(new (Heap{}) ObjectOf<Array<WString>>);
  for (const wchar_t* path : {L"/tmp/a.wav", L"/tmp/b c.wav", L"/tmp/d.aif"}) paths->GetValue().Append(WString(path));
  EXPECT_TRUE(child().OnDropExternal(*paths));
  EXPECT_EQ(Printed(), (Lines{"3", "/tmp/a.wav", "/tmp/b c.wav", "/tmp/d.aif"}));
}

TEST_F(GLXEventTest, ADragMessageWithoutADraggedObjectGainsAnEmptyOneAndNoData) {
  Run("GLX::Object c = Kept(1);\n"
      "c['DragOver'] = [] UInt8 (GLX::Object s, Dynamic m) { UInt8 r = 1ub; return r; };\n");
  GLX::Event msg(GLX::MsgID::kDragOver);
  EXPECT_TRUE(parent().Send(msg, child()));
  // None was set before the send, so finding one here shows that delivery to the script handler
  // put it into the message itself.
  GLX::Object* dragged = Setter<GLX::Object>::Get(msg, Event::kDraggedKey);
  ASSERT_NE(dragged, nullptr);
  EXPECT_EQ(dragged->GetCount(), 0u);
  // With no payload to offer, the message must have no data entry at all, not an empty one.
  for (const auto& entry : msg.GetEntries()) EXPECT_NE(entry.key.GetKey(), Event::kDataKey);
}

TEST_F(GLXEventTest, AnInApplicationDragCarriesTheScriptPayloadToTheDropTarget) {
  Run("GLX::Object source = Kept(0); GLX::Object target = Kept(1);\n"
      "target['DragDrop'] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
      "  String t = m['data']; Print(t); UInt8 r = 1ub; return r; };\n"
      "String payload = \"sample\"; GLX::StartDrag(source, payload, GLX::kMouseCursorDrag, GLX::kMouseCursorDeny);\n");
  // The payload stays with the source and not with the running drag: it must still be there for
  // the drop after this cancel.
  parent().CancelDrag();
  child().OnDragDrop(parent());
  EXPECT_EQ(Printed(), Lines{"sample"});
}

TEST_F(GLXEventTest, ADragHandlerOnThePayloadsClassChainConvertsItOnce) {
  Run("GLX::Object target = Kept(1);\n"
      "target['DragDrop'] = [] UInt8 (GLX::Object s, Dynamic m) { Int32 n = m['data']; Print(n); UInt8 r = 1ub; return "
      "r; };\n");
  gConversions = 0;
  Reference<DerivedPayload> payload(new (Heap{}) DerivedPayload);
  // Filed under the type index of the derived class, while the handler above names the base; the
  // look-up must go up the class chain to find it.
  GLX::Detail::StoreDragData(parent(), Key32(RunTimeTypeIndex<DerivedPayload>::value), *payload);
  child().OnDragDrop(parent());
  EXPECT_EQ(Printed(), Lines{"1"});
  EXPECT_EQ(gConversions, 1);
}

TEST_F(GLXEventTest, DesktopListenersFireOnceEachAndADroppedOneNever) {
  GLX::Object& root = *new (Heap{}) GLX::Object;
  // The reference keeps root alive; as a third entry it leaves the indices of the parent and the
  // child alone.
  kept.objects.emplace_back(&root);
  parent().SetParent(root);
  TestWindow window(root);
  // Six listeners are held and stay alive; the seventh is a local of Drop and goes when that
  // returns, so although it waits for the same Focus key it must not print. The one for other
  // stays silent, as nothing below sends that message.
  Run("Hold(GLX::CreateListener('Focus', [] void (GLX::Object o) { Print(\"focus\"); }));\n"
      "Hold(GLX::CreateListener(Id(-1375348150), [] void (GLX::Object o) { if (o.GetID() == 'kid') Print(\"hover\"); "
      "}));\n"
      "Hold(GLX::CreateListener(Id(967766673), [] void (GLX::Object o) { Print(\"start\"); }));\n"
      "Hold(GLX::CreateListener('DragOver', [] void (GLX::Object o) { if (o.GetID() == 'top') Print(\"over\"); }));\n"
      "Hold(GLX::CreateListener(Id(-2026319782), [] void (GLX::Object o) { Print(\"end\"); }));\n"
      "Hold(GLX::CreateListener('other', [] void (GLX::Object o) { Print(\"other\"); }));\n"
      "void Drop() { Object d = GLX::CreateListener('Focus', [] void (GLX::Object o) { Print(\"dropped\"); }); }\n"
      "Drop();\n");
  using Processor = GLX::Core::Window::Processor;
  // The toolkit also reports the pointer leaving for the null object: only
  // the reports of these two objects are counted.
  parent().SetID(Key32("top"));
  // Each of the five calls sets off one listener, in the order of the expected lines: focus,
  // hover, start, over with the parent, whose id is top, as the drop target, and end from the
  // cancel.
  child().Focus();
  Processor::ChangeMouseOver(child());
  child().StartDrag(System::kMouseCursorDrag, System::kMouseCursorDeny);
  Processor::ChangeDropTarget(parent());
  child().CancelDrag();
  EXPECT_EQ(Printed(), (Lines{"focus", "hover", "start", "over", "end"}));
}

TEST_F(GLXEventTest, TheLibraryFilesTheTenMessageKindsOnceAndPlainAdaptersServeTheRest) {
  const Library* library = Library::Get();
  ASSERT_NE(library, nullptr);
  const std::set<unsigned int> expected{2919216806u, 1285290493u, 1851292159u, 1850892824u, 950968417u,
                                        958926288u,  2237478950u, 3919705083u, 2682830571u, 4224598497u};
  std::set<unsigned int> filed;
  const Adapters& plain = GetPlainAdapters();
  for (const auto& entry : library->GetAdapterTable()) {
    filed.insert(entry.key.GetValue());
    // A filed kind must bring its own pair: neither function may be the plain one, and the bare
    // and the full form must differ.
    EXPECT_NE(entry.value.bare, plain.bare) << entry.key.GetValue();
    EXPECT_NE(entry.value.withArguments, plain.withArguments) << entry.key.GetValue();
    EXPECT_NE(entry.value.bare, entry.value.withArguments) << entry.key.GetValue();
  }
  EXPECT_EQ(filed, expected);
  // The set would swallow an id filed twice, so the size of the table is checked as well.
  EXPECT_EQ(library->GetAdapterTable().GetSize(), 10u) << "each id once";
  // Null means that nothing is filed for the key, the case in which the plain adapters serve.
  EXPECT_EQ(library->FindAdapters(Key32("ping")), nullptr);
  // Enter, leave and drop share the drag kind; over also answers.
  EXPECT_EQ(library->FindAdapters(Event::kDragEnter)->withArguments,
            library->FindAdapters(Event::kDragLeave)->withArguments);
  EXPECT_NE(library->FindAdapters(Event::kDragOver)->withArguments,
            library->FindAdapters(Event::kDragDrop)->withArguments);

  // Copied, not referenced, so that the values from before the second binding are at hand for the
  // comparison after it.
  const Adapters click = *library->FindAdapters(Event::kClick);
  VM::Testing::ScriptHarness second;
  Environment(second);
  EXPECT_EQ(library->GetAdapterTable().GetSize(), 10u) << "a second binding files nothing more";
  EXPECT_EQ(library->FindAdapters(Event::kClick)->withArguments, click.withArguments);
}

TEST_F(GLXEventTest, TheAdapterTableEndsWithTheLibraryAndComesBackWithTheNext) {
  Run("GLX::Object c = Kept(1); c['KeyCharacter'] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
      "  Int32 c = m['character']; Print(c); UInt8 r = 1ub; return r; };\n");
  EndContext();
  // Drops the last registry that holds the library; the child lives on, since the fixture keeps it
  // natively.
  harness = nullptr;
  EXPECT_EQ(Library::Get(), nullptr) << "the last registry let it go";
  // No library and so no adapter table exists at this moment, and the call must still come back
  // and report the character as not taken.
  EXPECT_FALSE(child().OnCharacter(L'x')) << "the handler's context has ended";
  harness = std::make_unique<VM::Testing::ScriptHarness>();
  Environment(*harness);
  ASSERT_NE(Library::Get(), nullptr);
  EXPECT_EQ(Library::Get()->GetAdapterTable().GetSize(), 10u);
  // Set again because the first handler ended with its context. The expected 120 is the code of x,
  // which shows that both forms of the character are made again.
  Run("GLX::Object c = Kept(1); c['KeyCharacter'] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
      "  Int32 c = m['character']; String t = m['character']; Print(c); Print(t); UInt8 r = 1ub; return r; };\n");
  EXPECT_TRUE(child().OnCharacter(L'x'));
  EXPECT_EQ(Printed(), (Lines{"120", "x"})) << "the new library's table translates";
}

TEST_F(GLXEventTest, TheTransactionConstantsCountFromZero) {
  // The four names must have the numbers 0 to 3 in this order; a handler compares the stage it
  // reads as UInt8 with them.
  EXPECT_EQ(Run("Print(GLX::kTransactionBegin); Print(GLX::kTransactionPerform); Print(GLX::kTransactionEnd);"
                " Print(GLX::kTransactionCancel);"),
            (Lines{"0", "1", "2", "3"}));
}

}  // namespace
}  // namespace Vantor::GLXVM::Testing
