/*
 * Tests messages whose arguments exist twice: as typed members, and as properties in the message's
 * bag under fixed keys. A typed Emit fills both, and a typed delegate receives the message through
 * its typed accessors. An untyped Event with the same id is converted for such a delegate, and its
 * answer is written back into the bag. The tests pin down which of the two copies reaches the
 * emitter, a clone or the handler.
 */
#include "framework/gui/library/MsgType.h"

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor::GLX {
namespace {

using Data::Detail::Setter;

/// All three kinds of argument: an object, an answer and a value.
class ProbeMsg final
    : public MsgType<ProbeMsg, Key32("Probe").GetValue(), MsgArg<Object&, Property::kItem.GetValue()>,
                     MsgArg<bool&, Property::kAllow.GetValue()>, MsgArg<unsigned int, Property::kIndex.GetValue()>> {
  VANTOR_OBJECT_CLASS(ProbeMsg, Msg, "GLX::ProbeMsg")
 public:
  using MsgType::MsgType;
  // The indices of Get follow the order of the MsgArg list above, so reordering that list means
  // changing these accessors.
  Object& GetItem() const { return Get<0>(); }
  // Returns a writable reference from a const method: the answer belongs to whoever emitted the
  // message, and assigning to it is how a handler replies.
  bool& Allow() const { return Get<1>(); }
  unsigned int GetIndex() const { return Get<2>(); }
};

// Reads false for a stored false as well as for a missing property, so only a true proves that the
// property is there.
bool BagAllow(Msg& msg) { return Setter<bool>::Get(msg, Property::kAllow, false); }
// The fallback is a value that no test stores, so a missing index cannot pass for a real one.
unsigned int BagIndex(Msg& msg) { return Setter<unsigned int>::Get(msg, Property::kIndex, 0xFFFFFFFFu); }

/// A parent that takes what its delegates take, with an item and a child
/// that emits.
class MsgTypeTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    parent = new (Vantor::Heap{}) Object();
    child = new (Vantor::Heap{}) Object();  // held by its parent
    child->SetParent(*parent);
    item = new (Vantor::Heap{}) Object();
  }
  void TearDown() override {
    parent = nullptr;
    item = nullptr;
    HeldLibraryTest::TearDown();
  }
  // Sets the delegate under ProbeMsg's id on parent, so another call replaces the earlier handler
  // and an empty one removes it.
  void OnProbe(FnOfType<bool(Object&, ProbeMsg&)> handler) { GLX::SetDelegate<ProbeMsg>(*parent, handler); }

  Reference<Object, false> parent;
  Object* child = nullptr;
  Reference<Object, false> item;
};

// Compares the keys with fixed hash values, so a change to the hash or to a name shows up here.
// For a single byte 97 the hash would be 5381 * 33 + 97 = 177670.
TEST(MsgTypeKeys, IdsAndArgumentKeysAreDjb2OfTheirNames) {
  // Computed with python3: h = 5381; h = (h * 33 + byte) mod 2^32 over the name.
  struct Case {
    const char* name;
    Key32 key;
    unsigned int expected;
  };
  const std::vector<Case> cases = {
      {"Transaction", TransactionMsg::kID, 0x9FE8BEEBu},
      {"stage", TransactionMsg::kKeys[0], 0x10614859u},
      {"index", TransactionMsg::kKeys[1], 0x0FA9159Du},
      {"MenuSelect", MsgID::kMenuSelect, 0xDD98235Au},
      {"item", Property::kItem, 0x7C989E34u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key.GetValue(), c.expected) << c.name;
}

TEST_F(MsgTypeTest, TheBagHoldsACopyOfEveryArgument) {
  bool allow = true;
  ProbeMsg msg(*item, allow, 7);
  EXPECT_EQ(msg.GetID(), ProbeMsg::kID);
  EXPECT_EQ(Setter<Object>::Get(msg, Property::kItem), item.Get());
  // One count is the fixture's and one the bag's; the typed Object& argument adds none.
  EXPECT_EQ(item->GetRetainCount(), 2u) << "the bag retains the object";
  EXPECT_TRUE(BagAllow(msg));
  EXPECT_EQ(BagIndex(msg), 7u);
  EXPECT_EQ(&msg.GetItem(), item.Get());
  EXPECT_EQ(msg.GetIndex(), 7u);
}

TEST_F(MsgTypeTest, EmitWithNoHandlerIsFalseAndTheAnswerKeepsItsValue) {
  bool allow = true;
  EXPECT_FALSE(ProbeMsg::Emit(*child, *item, allow, 1));
  EXPECT_TRUE(allow);
}

TEST_F(MsgTypeTest, ATypedAnswerReachesTheEmitterAndABagWriteDoesNot) {
  struct Case {
    const char* name;
    FnOfType<bool(Object&, ProbeMsg&)> handler;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"typed", [](Object&, ProbeMsg& msg) { return !(msg.Allow() = false); }, false},
      {"bag", [](Object&, ProbeMsg& msg) { return AllowEvent(msg, false), true; }, true},
  };
  for (const Case& c : cases) {
    OnProbe(c.handler);
    // Fresh for each case, since the typed handler changes it.
    bool allow = true;
    EXPECT_TRUE(ProbeMsg::Emit(*child, *item, allow, 2)) << c.name;
    EXPECT_EQ(allow, c.expected) << c.name;
  }
}

TEST_F(MsgTypeTest, ACloneCarriesTheArgumentsItWasBuiltWith) {
  Reference<Msg> clone;
  OnProbe([&clone, this](Object&, ProbeMsg& msg) {
    // All three properties are overwritten before cloning. The clone must still hold 3, true and
    // item, which shows that its bag is rebuilt from the typed arguments instead of being copied.
    Setter<unsigned int>::Set(msg, Property::kIndex, 99);
    AllowEvent(msg, false);
    Setter<Object>::Set(msg, Property::kItem, *parent);
    clone = msg.Clone();
    return true;
  });
  bool allow = true;
  ProbeMsg::Emit(*child, *item, allow, 3);
  // Confirms the class before the static_cast below relies on it.
  ASSERT_TRUE(clone->IsA<ProbeMsg>());
  auto& copy = static_cast<ProbeMsg&>(*clone);
  EXPECT_EQ(copy.GetIndex(), 3u);
  EXPECT_EQ(&copy.GetItem(), item.Get());
  EXPECT_EQ(BagIndex(copy), 3u);
  EXPECT_TRUE(BagAllow(copy));
  EXPECT_EQ(Setter<Object>::Get(copy, Property::kItem), item.Get());
  EXPECT_EQ(copy.GetList(), nullptr) << "a clone is not in flight";
}

TEST_F(MsgTypeTest, ACloneAnswersForItselfNotIntoTheEmittersVariable) {
  // A clone used to share the emitter's answer variable, so a deferred
  // delivery wrote into a stack frame that had returned.
  Reference<Msg> clone;
  OnProbe([&clone](Object&, ProbeMsg& msg) {
    clone = msg.Clone();
    return true;
  });
  bool allow = true;
  ProbeMsg::Emit(*child, *item, allow, 4);
  auto& copy = static_cast<ProbeMsg&>(*clone);
  // Written after Emit has returned, as a deferred handler would. allow is still in scope here, so
  // a shared variable would show up as false in the next check.
  copy.Allow() = false;
  EXPECT_TRUE(allow);
  EXPECT_FALSE(copy.Allow());
}

TEST_F(MsgTypeTest, AnUntypedMessageOfTheIdIsSeenTypedAndTakesTheAnswerBack) {
  OnProbe([](Object&, ProbeMsg& msg) {
    EXPECT_EQ(msg.GetIndex(), 5u);
    // The untyped message has no variable to answer into, so this assignment has to end up in its
    // kAllow property.
    msg.Allow() = false;
    return true;
  });
  Event untyped(ProbeMsg::kID);
  Setter<Object>::Set(untyped, Property::kItem, *item);
  // Starts as true, so the final false is the handler's answer.
  Setter<bool>::Set(untyped, Property::kAllow, true);
  Setter<unsigned int>::Set(untyped, Property::kIndex, 5);
  EXPECT_EQ(&child->Emit(untyped), parent.Get());
  EXPECT_FALSE(BagAllow(untyped));
}

TEST_F(MsgTypeTest, AnUntypedMessageLackingAnArgumentPassesTheTypedHandler) {
  bool called = false;
  OnProbe([&called](Object&, ProbeMsg&) { return called = true; });
  // The item is left out on purpose: without it there is no object for the Object& argument. The
  // handler is then skipped and the message climbs on untaken to the null object.
  Event untyped(ProbeMsg::kID);
  Setter<bool>::Set(untyped, Property::kAllow, true);
  Setter<unsigned int>::Set(untyped, Property::kIndex, 5);
  EXPECT_EQ(&child->Emit(untyped), &Null());
  EXPECT_FALSE(called);
}

TEST_F(MsgTypeTest, TheTransactionStepsEmitTypedMessages) {
  std::vector<const ObjectClass*> classes;
  GLX::SetDelegate<TransactionMsg>(*parent, [&classes](Object&, TransactionMsg& msg) {
    classes.push_back(&msg.GetClass());
    return true;
  });
  Detail::PerformTransaction(*child, 1);
  Detail::EndTransaction(*child, false);
  // The two calls together emit three messages; how they are divided between the calls is not
  // checked.
  EXPECT_EQ(classes, std::vector<const ObjectClass*>(3, &TransactionMsg::kObjectType));
}

TEST_F(MsgTypeTest, AnEmptyHandlerRemovesTheTypedDelegate) {
  OnProbe([](Object&, ProbeMsg&) { return true; });
  // An empty function removes the delegate instead of storing something that cannot be called.
  OnProbe({});
  EXPECT_EQ(parent->SearchDelegate(ProbeMsg::kID), nullptr);
  bool allow = true;
  EXPECT_FALSE(ProbeMsg::Emit(*child, *item, allow, 0));
}

}  // namespace
}  // namespace Vantor::GLX
