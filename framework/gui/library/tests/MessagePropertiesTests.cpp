/*
 * Checks the keys and the small reader functions through which message handlers get at a message's
 * properties. Each table case builds an event with some id, fills in properties, reads it through
 * one function and compares the number that comes back. The cases pair a matching read with its
 * failures: another id, an absent property, or a value stored with another type. A last test does
 * the same for properties that hold objects.
 */
#include "framework/core/Key.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <functional>
#include <string>

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

// Pairs a key constant with the text it must be the hash of, so a mistyped constant shows up under
// its name.
struct KeyName {
  Key32 key;
  const char* name;
};

// The names the toolkit's other parts spell these keys with.
const KeyName kKeyNames[] = {
    {Property::kRmb, "rmb"},
    {Property::kDbl, "dbl"},
    {Property::kDelta, "delta"},
    {Property::kKeycode, "keycode"},
    {Property::kRepeat, "repeat"},
    {Property::kModifiers, "modifiers"},
    {Property::kCharacter, "character"},
    {Property::kDragSource, "drag-source"},
    {Property::kAccept, "accept"},
    {Property::kData, "data"},
    {Property::kCapture, "capture"},
    {Property::kAllow, "allow"},
    {Property::kStage, "stage"},
    {Property::kIndex, "index"},
    {Property::kItem, "item"},
    {MsgID::kFocus, "Focus"},
    {MsgID::kLoseFocus, "LoseFocus"},
    {MsgID::kMouseEnter, "MouseEnter"},
    {MsgID::kMouseLeave, "MouseLeave"},
    {MsgID::kMouseDown, "MouseDown"},
    {MsgID::kMouseDrag, "MouseDrag"},
    {MsgID::kMouseUp, "MouseUp"},
    {MsgID::kMouseWheel, "MouseWheel"},
    {MsgID::kKeyDown, "KeyDown"},
    {MsgID::kKeyUp, "KeyUp"},
    {MsgID::kKeyCharacter, "KeyCharacter"},
    {MsgID::kDragOver, "DragOver"},
    {MsgID::kDragEnter, "DragEnter"},
    {MsgID::kDragLeave, "DragLeave"},
    {MsgID::kDragDrop, "DragDrop"},
    {MsgID::kDropExternal, "DropExternal"},
    {MsgID::kTransaction, "Transaction"},
    {MsgID::kNull, ""},
};

// Code elsewhere may build a key from its text, and it meets these constants only if both hash
// alike.
TEST(MessageKeys, EachKeyIsTheHashOfItsName) {
  for (const KeyName& entry : kKeyNames) EXPECT_EQ(entry.key, Key32(entry.name)) << entry.name;
}

// fill prepares the event and read turns the result into a number, so that one comparison serves
// booleans, characters, points and enumerations alike.
struct PredicateCase {
  const char* name;
  Key32 id;
  std::function<void(Msg&)> fill;
  std::function<unsigned int(Msg&)> read;
  unsigned int expected;
};

class Predicate : public Testing::HeldLibraryTest, public ::testing::WithParamInterface<PredicateCase> {};

// The event is made with the case's id before fill runs, because most readers check the id before
// they look at a property.
TEST_P(Predicate, ReadsTheStandardPropertyOrItsDefault) {
  Event msg(GetParam().id);
  GetParam().fill(msg);
  EXPECT_EQ(GetParam().read(msg), GetParam().expected);
}

// For the cases that ask what a reader gives when the property is absent.
void Nothing(Msg&) {}
// With both flags set a click reads as 1 + 2 + 4 = 7; with kRmb alone it reads as 1 + 2 = 3.
void BothButtons(Msg& msg) {
  Setter<bool>::Set(msg, Property::kRmb, true);
  Setter<bool>::Set(msg, Property::kDbl, true);
}
void Index7(Msg& msg) { Setter<unsigned int>::Set(msg, Property::kIndex, 7u); }
unsigned int Click(Msg& msg) { return IsClick(msg); }
unsigned int Stage(Msg& msg) { return IsTransaction(msg); }
// The default is the count of the enumeration, so a message on which no capture was stored cannot
// be mistaken for one of the answers 1 to 3 that the cases expect.
unsigned int Capture(Msg& msg) {
  return Setter<Core::Return>::Get(msg, Property::kCapture, Core::kReturnCount);
}

// Each reader has its own value for "not there": 0 for clicks, characters and keys, 4 for a
// transaction stage, 0xFFFFFFFF for an index and a null pointer for a drag. An index stored as
// float is not converted but counts as absent. The drag case folds both coordinates into one
// number: 3 * 10 - (-2) = 32, so swapped coordinates or a lost sign would show.
const PredicateCase kPredicateCases[] = {
    {"ClickWithBothFlags", MsgID::kMouseDown, BothButtons, Click, 7},
    {"ClickWithoutFlags", MsgID::kMouseDown, Nothing, Click, 1},
    {"ClickOnlyForMouseDown", MsgID::kMouseUp, BothButtons, Click, 0},
    {"SecondaryClick", MsgID::kMouseDown, [](Msg& m) { Setter<bool>::Set(m, Property::kRmb, true); }, Click, 3},
    {"StageOfATransaction", MsgID::kTransaction,
     [](Msg& m) { Setter<Transaction>::Set(m, Property::kStage, kTransactionEnd); }, Stage, 2},
    {"TransactionWithoutStage", MsgID::kTransaction, Nothing, Stage, 4},
    {"StageOfAnotherIdIsNoTransaction", MsgID::kMouseUp,
     [](Msg& m) { Setter<Transaction>::Set(m, Property::kStage, kTransactionBegin); }, Stage, 4},
    {"IndexOfTheMatchingId", MsgID::kKeyUp, Index7, [](Msg& m) { return GetEventIndex(m, MsgID::kKeyUp); }, 7},
    {"IndexOfAnotherId", MsgID::kKeyUp, Index7, [](Msg& m) { return GetEventIndex(m, MsgID::kKeyDown); },
     0xFFFFFFFFu},
    {"IndexAbsent", MsgID::kKeyUp, Nothing, [](Msg& m) { return GetEventIndex(m, MsgID::kKeyUp); }, 0xFFFFFFFFu},
    {"IndexStoredWithAnotherTypeIsNotFound", MsgID::kKeyUp,
     [](Msg& m) { Setter<float>::Set(m, Property::kIndex, 7.0f); },
     [](Msg& m) { return GetEventIndex(m, MsgID::kKeyUp); }, 0xFFFFFFFFu},
    {"CaptureRefusedEvenWhenRelative", MsgID::kMouseDown, [](Msg& m) { EnableCapture(m, false, true); }, Capture,
     1},
    {"CaptureRelative", MsgID::kMouseDown, [](Msg& m) { EnableCapture(m, true, true); }, Capture, 3},
    {"CaptureAbsolute", MsgID::kMouseDown, [](Msg& m) { EnableCapture(m, true, false); }, Capture, 2},
    {"CharacterOfAKeyCharacter", MsgID::kKeyCharacter,
     [](Msg& m) { Setter<wchar_t>::Set(m, Property::kCharacter, L'x'); },
     [](Msg& m) { return static_cast<unsigned int>(IsCharacter(m)); }, L'x'},
    {"CharacterOfAnotherId", MsgID::kKeyDown, [](Msg& m) { Setter<wchar_t>::Set(m, Property::kCharacter, L'x'); },
     [](Msg& m) { return static_cast<unsigned int>(IsCharacter(m)); }, 0},
    {"KeyOfTheMatchingId", MsgID::kKeyDown,
     [](Msg& m) { Setter<System::KeyCode>::Set(m, Property::kKeycode, static_cast<System::KeyCode>(65)); },
     [](Msg& m) { return static_cast<unsigned int>(IsKey(m, MsgID::kKeyDown)); }, 65},
    {"KeyOfAnotherId", MsgID::kKeyDown,
     [](Msg& m) { Setter<System::KeyCode>::Set(m, Property::kKeycode, static_cast<System::KeyCode>(65)); },
     [](Msg& m) { return static_cast<unsigned int>(IsKey(m, MsgID::kKeyUp)); }, 0},
    {"DragOfAMouseDrag", MsgID::kMouseDrag, [](Msg& m) { Setter<Point>::Set(m, Property::kDelta, Point{3.0f, -2.0f}); },
     [](Msg& m) { return IsDrag(m) ? static_cast<unsigned int>(IsDrag(m)->x * 10 - IsDrag(m)->y) : 0u; }, 32},
    {"DragWithoutDelta", MsgID::kMouseDrag, Nothing, [](Msg& m) { return IsDrag(m) ? 1u : 0u; }, 0},
    {"DragOfAnotherId", MsgID::kMouseWheel,
     [](Msg& m) { Setter<Point>::Set(m, Property::kDelta, Point{3.0f, -2.0f}); },
     [](Msg& m) { return IsDrag(m) ? 1u : 0u; }, 0},
};

// The case name becomes the test's suffix, so it must be unique in the table and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Cases, Predicate, ::testing::ValuesIn(kPredicateCases),
                         [](const auto& info) { return std::string(info.param.name); });

using MessageObjects = Testing::HeldLibraryTest;

// IsDragDrop also checks the id: asked for a drop, it gives null for this drag-over message
// although a source is stored. GetEventItem takes no id and looks at the property alone.
TEST_F(MessageObjects, DragSourceAndItemAreReadAsObjects) {
  Reference<Object> source(new (Vantor::Heap{}) Object());
  Event over(MsgID::kDragOver);
  Setter<Object>::Set(over, Property::kDragSource, *source);
  Setter<Object>::Set(over, Property::kItem, *source);
  EXPECT_EQ(IsDragDrop(over, MsgID::kDragOver), source.Get());
  EXPECT_EQ(IsDragDrop(over, MsgID::kDragDrop), nullptr);
  EXPECT_EQ(GetEventItem(over), source.Get());
  // The same id with no properties: both readers answer with a null pointer, which callers must
  // check before use.
  Event empty(MsgID::kDragOver);
  EXPECT_EQ(IsDragDrop(empty, MsgID::kDragOver), nullptr);
  EXPECT_EQ(GetEventItem(empty), nullptr);
}

}  // namespace
}  // namespace Vantor::GLX
