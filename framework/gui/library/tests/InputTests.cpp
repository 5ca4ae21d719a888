/*
 * Drives the input hooks of GUI objects and checks which objects get which messages, and what the
 * hooks answer. A chain of four logging objects shares one log: hooks are called mostly on the
 * leaf, messages climb until an object takes them, and answers are written between them as "=n".
 * The table cases compare that whole log, so a surplus message fails as surely as an absent one.
 * Separate tests look at the hover and focus states and at the null object.
 */
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Vantor::GLX {
namespace {

using Log = std::vector<std::string>;

const std::map<unsigned int, std::string> kIdNames = {
    {MsgID::kFocus.GetValue(), "Focus"},           {MsgID::kLoseFocus.GetValue(), "LoseFocus"},
    {MsgID::kMouseEnter.GetValue(), "MouseEnter"}, {MsgID::kMouseLeave.GetValue(), "MouseLeave"},
    {MsgID::kMouseDown.GetValue(), "MouseDown"},   {MsgID::kMouseDrag.GetValue(), "MouseDrag"},
    {MsgID::kMouseUp.GetValue(), "MouseUp"},       {MsgID::kMouseWheel.GetValue(), "MouseWheel"},
    {MsgID::kKeyDown.GetValue(), "KeyDown"},       {MsgID::kKeyUp.GetValue(), "KeyUp"},
    {MsgID::kKeyCharacter.GetValue(), "KeyCharacter"}, {MsgID::kDragOver.GetValue(), "DragOver"},
    {MsgID::kDragEnter.GetValue(), "DragEnter"},   {MsgID::kDragLeave.GetValue(), "DragLeave"},
    {MsgID::kDragDrop.GetValue(), "DragDrop"},     {MsgID::kDropExternal.GetValue(), "DropExternal"},
};

/// Logs "name.Id" for every message it is offered and takes the ids it is
/// told to, after running the action stored for the id.
class InputObject final : public Object {
 public:
  InputObject(std::string objectName, Log& sink) : name(std::move(objectName)), log(sink) {}
  // Logs before deciding, so an object that refuses a message still shows up in the log. Returning
  // false lets a climbing message go on to the parent; true ends the climb.
  bool OnMessage(Object&, Msg& msg) override {
    // at() throws for an id absent from the table, so an unexpected kind of message fails the test
    // instead of passing unnamed.
    log.push_back(name + "." + kIdNames.at(msg.GetID().GetValue()));
    const auto action = actions.find(msg.GetID().GetValue());
    if (action == actions.end()) return false;
    // An entry with an empty function still takes the message; it just runs nothing.
    if (action->second) action->second(msg);
    return true;
  }
  /// Takes id, running then on the message first.
  void Take(Key32 id, std::function<void(Msg&)> then = {}) { actions[id.GetValue()] = std::move(then); }

  std::string name;
  Log& log;
  std::map<unsigned int, std::function<void(Msg&)>> actions;
};

/// root <- a <- b <- leaf: the leaf is three levels below the root.
class InputTest : public Testing::HeldLibraryTest {
 protected:
  // The base class goes first because the objects need a living library. Each new object becomes
  // the parent of the next one.
  void SetUp() override {
    HeldLibraryTest::SetUp();
    root = new (Vantor::Heap{}) InputObject("root", log);
    InputObject* parent = root.Get();
    for (InputObject** at : {&a, &b, &leaf}) {
      *at = new (Vantor::Heap{}) InputObject(at == &a ? "a" : at == &b ? "b" : "leaf", log);
      (*at)->SetParent(*parent);
      parent = *at;
    }
  }
  void TearDown() override {
    // The enter list belongs to the library and may still hold hovered objects, so it is emptied
    // before the tree is released, and the base class tears down last.
    library->GetMouseEnterList().Clear();
    root = nullptr;
    HeldLibraryTest::TearDown();
  }

 public:
  // Puts an answer into the same log as the messages, which also fixes its place in their order.
  void Answer(unsigned int value) { log.push_back("=" + std::to_string(value)); }
  // Runs from the leaf upwards, the order in which messages climb.
  std::vector<InputObject*> Chain() const { return {leaf, b, a, root.Get()}; }
  /// The names of the chain's objects that carry state.
  std::string Carrying(Key32 state) const {
    // Each name is followed by a space, so a hovered a under root reads "a root " with the space
    // at the end.
    std::string names;
    for (InputObject* object : Chain())
      if (object->CheckState(state)) names += object->name + " ";
    return names;
  }

  Log log;
  // Only root is a counted reference. The three below it are plain pointers, usable as long as the
  // objects stay attached or are held elsewhere.
  Reference<InputObject, false> root;
  InputObject* a = nullptr;
  InputObject* b = nullptr;
  InputObject* leaf = nullptr;
};

// One table row: run works on the fixture, and expected is the complete log it must leave behind.
// The name becomes part of the test's name.
struct InputCase {
  const char* name;
  std::function<void(InputTest&)> run;
  Log expected;
};

class DefaultInput : public InputTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(DefaultInput, SendsTheMessagesAndAnswersAsTheCaseSays) {
  GetParam().run(*this);
  EXPECT_EQ(log, GetParam().expected);
}

const InputCase kInputCases[] = {
    {"UntakenClickAnswersOneAndGetsNoRelease",
     [](InputTest& t) {
       // Nobody takes the click, so the answer is 1 and no capture begins; the drag and the
       // release that follow leave no trace in the log.
       t.Answer(t.leaf->OnMouseClick(0));
       t.leaf->OnMouseDrag(Point{1, 1});
       t.leaf->OnMouseRelease();
     },
     {"leaf.MouseDown", "b.MouseDown", "a.MouseDown", "root.MouseDown", "=1"}},
    {"TakenClickCapturesAndTheDragsAndReleaseGoToTheTakerOnly",
     [](InputTest& t) {
       // b would take drags too, but a took the click and so owns the capture. The drags skip leaf
       // and b and go straight to a.
       t.a->Take(MsgID::kMouseDown);
       t.b->Take(MsgID::kMouseDrag);
       t.a->Take(MsgID::kMouseDrag, [&t](Msg& msg) { t.Answer(static_cast<unsigned int>(IsDrag(msg)->x)); });
       t.Answer(t.leaf->OnMouseClick(0));
       t.leaf->OnMouseDrag(Point{4, 0});
       t.leaf->OnMouseDrag(Point{5, 0});
       t.leaf->OnMouseRelease();
       // The first release ended the capture, so this one sends nothing.
       t.leaf->OnMouseRelease();
     },
     {"leaf.MouseDown", "b.MouseDown", "a.MouseDown", "=2", "a.MouseDrag", "=4", "a.MouseDrag", "=5", "a.MouseUp"}},
    {"ClickRefusingCaptureAnswersOne",
     [](InputTest& t) {
       // Taking the click normally answers 2. Here the taker disallows capture, and that wins over
       // the relative flag: the answer is 1.
       t.leaf->Take(MsgID::kMouseDown, [](Msg& msg) { EnableCapture(msg, false, true); });
       t.Answer(t.leaf->OnMouseClick(0));
     },
     {"leaf.MouseDown", "=1"}},
    {"ClickAskingForRelativeCaptureAnswersThree",
     [](InputTest& t) {
       t.leaf->Take(MsgID::kMouseDown, [](Msg& msg) { EnableCapture(msg, true, true); });
       t.Answer(t.leaf->OnMouseClick(0));
     },
     {"leaf.MouseDown", "=3"}},
    {"ClickCarriesTheButtons",
     [](InputTest& t) {
       // IsClick gives 1 for a click, plus 2 for the first button bit and 4 for the second: 3
       // reads as 1 + 2 + 4 = 7, and 2 reads as 1 + 4 = 5.
       t.leaf->Take(MsgID::kMouseDown, [&t](Msg& msg) { t.Answer(IsClick(msg)); });
       t.leaf->OnMouseClick(3);
       t.leaf->OnMouseClick(2);
     },
     {"leaf.MouseDown", "=7", "leaf.MouseDown", "=5"}},
    {"MouseLeaveGoesToTheEnterTakerOnly",
     [](InputTest& t) {
       // Once b takes the enter message, a and root are not offered it. The leave goes directly to
       // b, and a second leave finds no taker left.
       t.b->Take(MsgID::kMouseEnter);
       t.leaf->OnMouseEnter();
       t.leaf->OnMouseLeave();
       t.leaf->OnMouseLeave();
     },
     {"leaf.MouseEnter", "b.MouseEnter", "b.MouseLeave"}},
    {"HandledKeyGetsItsKeyUp",
     [](InputTest& t) {
       // The key-up is tied to the key that was taken: releasing 0x41 sends nothing, releasing
       // 0xC1 (193) reaches root directly, and releasing it again is silent.
       t.root->Take(MsgID::kKeyDown, [&t](Msg& msg) { t.Answer(IsKey(msg, MsgID::kKeyDown)); });
       t.Answer(t.leaf->OnKeyPress(static_cast<System::KeyCode>(0xC1), false));
       t.leaf->OnKeyRelease(static_cast<System::KeyCode>(0x41));
       t.leaf->OnKeyRelease(static_cast<System::KeyCode>(0xC1));
       t.leaf->OnKeyRelease(static_cast<System::KeyCode>(0xC1));
     },
     {"leaf.KeyDown", "b.KeyDown", "a.KeyDown", "root.KeyDown", "=193", "=1", "root.KeyUp"}},
    {"UnhandledKeyGetsNoKeyUp",
     [](InputTest& t) {
       t.Answer(t.b->OnKeyPress(static_cast<System::KeyCode>(0x41), true));
       t.b->OnKeyRelease(static_cast<System::KeyCode>(0x41));
     },
     {"b.KeyDown", "a.KeyDown", "root.KeyDown", "=0"}},
    {"DragOverTakenWithoutAnswerAccepts",
     [](InputTest& t) {
       // Taking the message without setting the accept property counts as acceptance; the next
       // case has to store false to refuse.
       t.b->Take(MsgID::kDragOver);
       t.Answer(t.b->OnDragOver(*t.leaf));
     },
     {"b.DragOver", "=1"}},
    {"DragOverRefusedByTheTaker",
     [](InputTest& t) {
       t.b->Take(MsgID::kDragOver, [](Msg& msg) { Data::Detail::Setter<bool>::Set(msg, Property::kAccept, false); });
       t.Answer(t.b->OnDragOver(*t.leaf));
     },
     {"b.DragOver", "=0"}},
    {"DragOverUntakenRefusesAndDoesNotBubble", [](InputTest& t) { t.Answer(t.b->OnDragOver(*t.leaf)); },
     {"b.DragOver", "=0"}},
    {"DragMessagesGoToTheObjectItselfWithTheSource",
     [](InputTest& t) {
       // The comparison logs 1 when the message names leaf as its source. Enter, leave and drop
       // all stay with b and do not climb, though b takes just the first.
       t.b->Take(MsgID::kDragEnter, [&t](Msg& msg) { t.Answer(IsDragDrop(msg, MsgID::kDragEnter) == t.leaf); });
       t.b->OnDragEnter(*t.leaf);
       t.b->OnDragLeave(*t.leaf);
       t.b->OnDragDrop(*t.leaf);
     },
     {"b.DragEnter", "=1", "b.DragLeave", "b.DragDrop"}},
    {"LoseFocusWithoutFocusSendsNothing", [](InputTest& t) { t.leaf->OnLoseFocus(); }, {}},
    {"LoseFocusGoesToTheFocusTaker",
     [](InputTest& t) {
       // As with the mouse, the taker is remembered: the loss goes to a alone, and only once.
       t.a->Take(MsgID::kFocus);
       t.leaf->OnFocus();
       t.leaf->OnLoseFocus();
       t.leaf->OnLoseFocus();
     },
     {"leaf.Focus", "b.Focus", "a.Focus", "a.LoseFocus"}},
    {"WheelAndCharacterBubble",
     [](InputTest& t) {
       t.a->Take(MsgID::kMouseWheel, [&t](Msg& msg) {
         t.Answer(static_cast<unsigned int>(Data::Detail::Setter<Point>::Get(msg, Property::kDelta, Point{}).y));
       });
       t.leaf->OnMouseWheel(Point{0, 3});
       t.Answer(t.b->OnCharacter(L'q'));
     },
     {"leaf.MouseWheel", "b.MouseWheel", "a.MouseWheel", "=3", "b.KeyCharacter", "a.KeyCharacter",
      "root.KeyCharacter", "=0"}},
    {"ExternalDropGoesToTheObjectItself",
     [](InputTest& t) {
       // leaf refuses its drop and the answer is 0, even though its parent b would have taken it:
       // external drops do not climb.
       t.b->Take(MsgID::kDropExternal);
       Reference<Vantor::Object> data(new (Vantor::Heap{}) ObjectOf<int>(5));
       t.Answer(t.b->OnDropExternal(*data));
       t.Answer(t.leaf->OnDropExternal(*data));
     },
     {"b.DropExternal", "=1", "leaf.DropExternal", "=0"}},
    {"DeadTakerReceivesNothing",
     [](InputTest& t) {
       t.b->Take(MsgID::kMouseDown);
       t.leaf->OnMouseClick(0);
       // Detaching b ends it, and leaf hangs below b, so this reference keeps leaf alive for the
       // release call. The capture still points to b's click, yet no message may reach the ended
       // object.
       Reference<InputObject> held(t.leaf);
       t.b->Detach();
       t.leaf->OnMouseRelease();
       // The plain pointer would otherwise dangle.
       t.b = nullptr;
     },
     {"leaf.MouseDown", "b.MouseDown"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DefaultInput, ::testing::ValuesIn(kInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, MouseEnterMarksTheObjectAndEveryAncestorAndLeaveClearsThem) {
  leaf->OnMouseEnter();
  EXPECT_EQ(Carrying(kHover), "leaf b a root ");
  // One entry for each object of the chain, leaf to root.
  EXPECT_EQ(library->GetMouseEnterList().GetSize(), 4u);
  leaf->OnMouseLeave();
  EXPECT_EQ(Carrying(kHover), "");
  EXPECT_EQ(library->GetMouseEnterList().GetSize(), 0u);
}

TEST_F(InputTest, EnteringAnotherObjectMovesTheHoverChain) {
  leaf->OnMouseEnter();
  // The leave comes before the new enter, so leaf and b lose the hover state while a and root gain
  // it afresh.
  leaf->OnMouseLeave();
  a->OnMouseEnter();
  EXPECT_EQ(Carrying(kHover), "a root ");
}

TEST_F(InputTest, FocusMarksOnlyTheFocusedObject) {
  leaf->OnFocus();
  EXPECT_EQ(Carrying(kFocused), "leaf ");
  leaf->OnLoseFocus();
  EXPECT_EQ(Carrying(kFocused), "");
}

// The null object is shared by the whole library, so a state left on it would leak into unrelated
// code. Its hooks must therefore change nothing, and must keep it out of the enter list.
TEST_F(InputTest, TheNullObjectsHooksLeaveItWithoutStatesOrAcceptance) {
  Object& null = *Vantor::Detail::NullInstance<Object>::instance;
  null.OnMouseEnter();
  null.OnFocus();
  EXPECT_EQ(null.GetStates(), nullptr);
  EXPECT_FALSE(null.OnDragOver(*leaf));
  EXPECT_EQ(null.OnMouseClick(0), Core::kMouseCaptureClick);
  EXPECT_EQ(library->GetMouseEnterList().GetSize(), 0u);
}

}  // namespace
}  // namespace Vantor::GLX
