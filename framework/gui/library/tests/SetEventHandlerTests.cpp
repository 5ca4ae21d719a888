/*
 * Checks that a handler set for one message id runs only for that id, and that its answer decides
 * whether the message goes on to the parent. Send emits a fresh event from the child, handlers
 * append a word to the shared log, and the parent's delegate adds "parent " for whatever reaches
 * it. The log therefore shows both who ran and in which order.
 */
#include "framework/gui/library/SetEventHandler.h"

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantor::GLX {
namespace {

/// An object under a parent that logs what bubbles up to it.
class SetEventHandlerTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    parent = new (Vantor::Heap{}) Object();
    object = new (Vantor::Heap{}) Object();
    object->SetParent(*parent);
    // The comma expression appends first and then returns true, which marks the message as taken.
    parent->SetDelegate(Key32(), [this](Object&, Msg&) { return log += "parent ", true; });
  }
  void TearDown() override {
    parent = nullptr;
    HeldLibraryTest::TearDown();
  }
  void Send(Key32 id) {
    Event msg(id);
    object->Emit(msg);
  }

  Reference<Object, false> parent;
  Object* object = nullptr;
  std::string log;
};

TEST_F(SetEventHandlerTest, AHandlerAnswersOnlyForItsId) {
  SetEventHandler(*object, MsgID::kMouseDown, [this](Object&, Msg&) { return log += "down ", true; });
  Send(MsgID::kMouseDown);
  Send(MsgID::kMouseUp);
  EXPECT_EQ(log, "down parent ");
}

TEST_F(SetEventHandlerTest, AHandlerThatDeclinesLetsTheMessageBubble) {
  SetEventHandler(*object, MsgID::kMouseDown, [this](Object&, Msg&) { return log += "down ", false; });
  Send(MsgID::kMouseDown);
  EXPECT_EQ(log, "down parent ");
}

TEST_F(SetEventHandlerTest, AVoidHandlerTakesItsMessage) {
  // This handler returns nothing, which counts as taking the message: the press never logs "parent
  // ", while the release, having no handler, does.
  SetEventHandlerVoid(*object, MsgID::kMouseDown, [this] { log += "void "; });
  Send(MsgID::kMouseDown);
  Send(MsgID::kMouseUp);
  EXPECT_EQ(log, "void parent ");
}

TEST_F(SetEventHandlerTest, HandlersRunInKeyOrderAmongDelegatesAndReplaceOneUnderTheSameId) {
  SetEventHandler(*object, MsgID::kMouseDown, [this](Object&, Msg&) { return log += "old ", true; });
  SetEventHandler(*object, MsgID::kMouseDown, [this](Object&, Msg&) { return log += "handler ", true; });
  // The empty key, 5381, sorts before the message's id.
  object->SetDelegate(Key32(), [this](Object&, Msg&) { return log += "first ", false; });
  Send(MsgID::kMouseDown);
  EXPECT_EQ(log, "first handler ");
}

}  // namespace
}  // namespace Vantor::GLX
