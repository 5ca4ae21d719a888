/*
 * Checks the menu selection handler by writing calls into one string. Select emits a message on
 * the menu; the installed handler logs its name, the entry and the index, while the owner's
 * delegate logs "owner " when a message bubbles past the menu. Comparing the whole string
 * therefore shows who was called, in which order, and who was not.
 */
#include "framework/gui/widgets/SetOnMenuSelect.h"

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

/// A menu under an owner that logs what reaches it, and one entry.
class MenuSelectTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    // The library must be up before objects are made, and TearDown drops them before it lets the
    // library go.
    HeldLibraryTest::SetUp();
    owner = new (Vantor::Heap{}) Object();
    menu = new (Vantor::Heap{}) Object();  // held by its owner
    menu->SetParent(*owner);
    entry = new (Vantor::Heap{}) Object();
    // The comma expression appends first and then returns true, which ends the message at the
    // owner.
    owner->SetDelegate(Key32(), [this](Object&, Msg&) { return log += "owner ", true; });
  }
  void TearDown() override {
    owner = nullptr;
    entry = nullptr;
    HeldLibraryTest::TearDown();
  }
  std::string NameOf(const Object& item) const {
    if (&item == entry.Get()) return "entry";
    return &item == &Null() ? "null" : "other";
  }
  MenuSelectHandler Recorder(const std::string& name) {
    // The name is captured by value because the handler outlives this call.
    return [this, name](Object& item, unsigned int index) {
      log += name + " " + NameOf(item) + " " + std::to_string(index) + " ";
    };
  }
  bool Select(bool withItem, bool withIndex, Key32 id = MsgID::kMenuSelect) {
    Data::Dynamic fields;
    if (withItem) Setter<Object>::Set(fields, Property::kItem, *entry);
    // The index is 3 so that it differs from the 0 of a missing field.
    if (withIndex) Setter<unsigned int>::Set(fields, Property::kIndex, 3);
    return Event::Emit(*menu, id, std::move(fields));
  }

  Reference<Object, false> owner;
  Object* menu = nullptr;
  Reference<Object, false> entry;
  std::string log;
};

TEST_F(MenuSelectTest, TheHandlerGetsTheEntryAndItsIndexAndTheMessageStops) {
  SetOnMenuSelect(*menu, Recorder("handler"));
  EXPECT_TRUE(Select(true, true));
  // An "owner " here would mean that the message had bubbled.
  EXPECT_EQ(log, "handler entry 3 ");
}

TEST_F(MenuSelectTest, AMissingEntryIsTheNullObjectAndAMissingIndexZero) {
  SetOnMenuSelect(*menu, Recorder("handler"));
  Select(false, false);
  EXPECT_EQ(log, "handler null 0 ");
}

TEST_F(MenuSelectTest, OnlyTheLastHandlerIsCalled) {
  SetOnMenuSelect(*menu, Recorder("first"));
  SetOnMenuSelect(*menu, Recorder("second"));
  Select(true, true);
  EXPECT_EQ(log, "second entry 3 ");
}

TEST_F(MenuSelectTest, OtherMessagesAndAnEmptyHandlerLetTheMessageBubble) {
  SetOnMenuSelect(*menu, Recorder("handler"));
  Select(true, true, MsgID::kMouseDown);
  EXPECT_EQ(log, "owner ");
  // The empty handler replaces the recorder; the log is not cleared, so the second "owner " comes
  // from this selection.
  SetOnMenuSelect(*menu, {});
  Select(true, true);
  EXPECT_EQ(log, "owner owner ");
}

}  // namespace
}  // namespace Vantor::GLX
