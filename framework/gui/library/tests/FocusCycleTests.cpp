/*
 * Drives the Tab cycle and the focus highlight by emitting key-down messages into a small object
 * tree and reading back which object then holds the desktop's focus. A press starts at the focused
 * object, or at the container when nothing has the focus, and the object Emit returns tells who
 * took it. The highlight tests add factories that append to a string, so the order and number of
 * plays can be compared as text. The focus belongs to the desktop and not to the tree, so it has
 * to be reset before the objects it may point at go away.
 */
#include "framework/gui/library/FocusCycle.h"

#include "framework/core/Flags.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/FocusHighlight.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/AnimationProbe.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/Desktop.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::GLX {
namespace {

/// Remembers its name for the messages of the test.
class Named final : public Object {
 public:
  explicit Named(const char* objectName) : name(objectName) {}
  std::string name;
};

/// container: a*, group (b* (inner*)), c* (field), plain; * wants the focus.
class FocusTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    container = new (Vantor::Heap{}) Named("container");
    a = Add("a", *container, true);
    group = Add("group", *container, false);
    b = Add("b", *group, true);
    inner = Add("inner", *b, true);
    c = Add("c", *container, true);
    field = Add("field", *c, false);
    plain = Add("plain", *container, false);
    Detail::EnableFocusCycle(*container);
  }
  // The order matters: the focus lets go of the tree, then the tree ends, and the base fixture is
  // torn down last.
  void TearDown() override {
    Core::desktop->ResetFocus();
    container = nullptr;
    HeldLibraryTest::TearDown();
  }

  // The returned pointer does not own the object. It is good for as long as the parent's tree
  // stands.
  static Named* Add(const char* name, Object& parent, bool wantsFocus) {
    auto* object = new (Vantor::Heap{}) Named(name);
    object->SetParent(parent);
    if (wantsFocus) SetFlag(*object, kWantsFocus, true);
    return object;
  }
  /// A key pressed where the focus is (the container when nothing has it).
  static Object& Press(System::KeyCode code, Object& fallback) {
    Core::Object& focus = Core::desktop->GetFocus();
    // GetFocus returns a reference, so "no focus" is the null object and is recognised by its
    // address. The cast relies on the focus being an object of this library.
    Object& from = &focus == &Null() ? fallback : static_cast<Object&>(focus);
    Event msg(MsgID::kKeyDown);
    Data::Detail::Setter<System::KeyCode>::Set(msg, Property::kKeycode, code);
    return from.Emit(msg);
  }
  Object& Tab() { return Press(System::kKeyTab, *container); }
  std::string Focused() const {
    Core::Object& focus = Core::desktop->GetFocus();
    // The cast holds because the tests give the focus to Named objects and to nothing else.
    return &focus == &Null() ? "none" : static_cast<Named&>(focus).name;
  }

  Reference<Named, false> container;
  Named* a = nullptr;
  Named* group = nullptr;
  Named* b = nullptr;
  Named* inner = nullptr;
  Named* c = nullptr;
  Named* field = nullptr;
  Named* plain = nullptr;
};

TEST_F(FocusTest, CandidatesAreTheFirstWantingObjectsOnEachBranchInChildOrder) {
  Array<Object*> candidates;
  Detail::CollectFocusCandidates(*container, candidates);
  // The walk passes through group, which does not want the focus, to reach b. It stops at b, so
  // inner is left out although it wants the focus too.
  ASSERT_EQ(candidates.GetSize(), 3u) << "inner hides under b";
  EXPECT_EQ(candidates[0], a);
  EXPECT_EQ(candidates[1], b);
  EXPECT_EQ(candidates[2], c);
}

TEST_F(FocusTest, TabWithoutFocusGoesToTheFirstAndThenOnwardWrapping) {
  // Three candidates and four presses: the fourth shows the wrap from c back to a.
  const char* expected[] = {"a", "b", "c", "a"};
  for (const char* name : expected) {
    EXPECT_EQ(&Tab(), container.Get()) << "the container takes the Tab";
    EXPECT_EQ(Focused(), name);
  }
}

TEST_F(FocusTest, TabInsideTheLastCandidateGoesToTheFirst) {
  // field lies under c, the last candidate, so the step is counted from c and wraps.
  Core::desktop->SetFocus(*field);
  Tab();
  EXPECT_EQ(Focused(), "a");
}

TEST_F(FocusTest, TabInsideAHiddenCandidateMovesFromItsHolder) {
  // inner wants the focus but is no candidate, so the cycle counts from b above it and goes on to
  // c, not back to a.
  Core::desktop->SetFocus(*inner);
  Tab();
  EXPECT_EQ(Focused(), "c");
}

TEST_F(FocusTest, OnlyTabIsTaken) {
  Core::desktop->SetFocus(*a);
  // An Emit that nobody takes returns the null object.
  EXPECT_EQ(&Press(System::kKeyEscape, *container), &Null());
  EXPECT_EQ(Focused(), "a");
}

TEST_F(FocusTest, TabWithNoCandidateIsSwallowedAndTheFocusStays) {
  Reference<Named, false> lonely(new (Vantor::Heap{}) Named("lonely"));
  // leaf does not want the focus, so the list of candidates is empty. The press starts at leaf,
  // which has the focus, and so reaches lonely and not the fixture's container.
  Named* leaf = Add("leaf", *lonely, false);
  Detail::EnableFocusCycle(*lonely);
  Core::desktop->SetFocus(*leaf);
  EXPECT_EQ(&Tab(), lonely.Get());
  EXPECT_EQ(Focused(), "leaf");
  // lonely ends with this scope, before TearDown runs, so the focus must leave leaf here.
  Core::desktop->ResetFocus();
}

/// The focus highlight on the container, with a factory that counts.
class HighlightTest : public FocusTest {
 protected:
  void SetUp() override {
    FocusTest::SetUp();
    EnableFocusHighlight(*container);
    // The factory captures this fixture and writes to its members. TearDown lets the container go
    // while those members still exist.
    SetFocusHighlight(*container, [this](Object& object) -> Animation& {
      played += static_cast<Named&>(object).name + " ";
      return *new (Vantor::Heap{}) Testing::ProbeAnimation(events, 1000);
    });
  }

  std::string played;
  Testing::Events events;
};

TEST_F(HighlightTest, EachTabPlaysOneHighlightUnderANewKey) {
  Tab();
  Tab();
  Tab();
  Tab();
  EXPECT_EQ(played, "a b c a ");
  for (unsigned int key = 0; key < 4; ++key) {
    // The keys count up from 0 with the plays a, b, c, a, so a carries two highlights at once,
    // under keys 0 and 3.
    Object& holder = key == 1 ? *b : key == 2 ? *c : *a;
    EXPECT_NE(Data::Detail::Setter<Animation>::Get(holder, Key32(key)), nullptr) << key;
  }
}

TEST_F(HighlightTest, AFocusWithoutAKeyRemembersButPlaysNothing) {
  // field lies under c, so c becomes the remembered holder, but no key press led here and nothing
  // plays.
  Core::desktop->SetFocus(*field);
  EXPECT_EQ(played, "") << "c is remembered";
  // Return moves the focus to c itself from the keyboard: c is remembered already.
  Named* target = c;
  container->SetDelegate(Key32("return"), [target](Object&, Msg& msg) {
    // Returning false leaves other keys, such as the Tab below, to the remaining delegates.
    if (IsKey(msg, MsgID::kKeyDown) != System::kKeyReturn) return false;
    Core::desktop->SetFocus(*target);
    return true;
  });
  // This focus change does come from a key, so the one thing that keeps it silent is that c is
  // already the remembered holder.
  Press(System::kKeyReturn, *container);
  EXPECT_EQ(Focused(), "c");
  EXPECT_EQ(played, "");
  Tab();
  EXPECT_EQ(played, "a ");
}

TEST_F(HighlightTest, AFocusOutsideEveryCandidateForgetsTheHolder) {
  Tab();
  // plain is inside the container but under no candidate, which clears the remembered holder. Were
  // a still remembered, the second Tab would land on it silently and played would stay "a ".
  Core::desktop->SetFocus(*plain);
  Core::desktop->ResetFocus();
  Tab();
  EXPECT_EQ(played, "a a ") << "a is new again after the focus left the candidates";
}

TEST_F(HighlightTest, TheNearestFactoryWinsAndTheNullObjectsServesLast) {
  SetFocusHighlight(*b, [this](Object&) -> Animation& {
    played += "own ";
    return *new (Vantor::Heap{}) Testing::ProbeAnimation(events, 1000);
  });
  Tab();
  Tab();
  EXPECT_EQ(played, "a own ");
  // With both factories gone, the next Tab, to c, finds none on the way up and falls back to the
  // null object's.
  ClearFocusHighligt(*container);
  ClearFocusHighligt(*b);
  Object& null = *Vantor::Detail::NullInstance<Object>::instance;
  SetFocusHighlight(null, [this](Object&) -> Animation& {
    played += "null ";
    return *new (Vantor::Heap{}) Testing::ProbeAnimation(events, 1000);
  });
  Tab();
  // The null object is not part of the container's tree, and its factory captures this test, so it
  // is cleared by hand. The Tab after it reaches a, finds no factory and adds nothing.
  ClearFocusHighligt(null);
  Tab();
  EXPECT_EQ(played, "a own null ");
}

TEST_F(HighlightTest, DisablingStopsTheHighlight) {
  DisableFocusHighlight(*container);
  Tab();
  EXPECT_EQ(played, "");
  // The highlight's delegate sits on the container under the key kWantsFocus, and disabling must
  // take it away again.
  EXPECT_EQ(container->SearchDelegate(kWantsFocus), nullptr);
}

}  // namespace
}  // namespace Vantor::GLX
