/*
 * Exercises a behaviour attached to an object: that it is filed in the target's bag under its key
 * and hears the target's messages through a delegate under the same key. The probe classes write
 * each delivery and destruction into one shared log, so a single comparison checks both who was
 * called and when things were freed. Most cases attach a probe, change ownership before or during
 * a Ping, and then compare the log. The objects hang below a parent that the fixture holds, so
 * detaching the target can end its life in the middle of a call.
 */
#include "framework/gui/library/AbstractBehaviour.h"

#include "framework/core/Address.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantor::GLX::Detail {
namespace {

using Log = std::vector<std::string>;

constexpr Key32 kPing{"Ping"};
constexpr Key32 kBehaviourKey{"Probe"};

/// Writes its name and the owner's retain count into the log at each
/// message, then runs then and answers answer.
class ProbeBehaviour final : public AbstractBehaviour {
 public:
  // Probes made without a key share kBehaviourKey, so a second one on the same target competes
  // with the first for one bag entry and one delegate.
  ProbeBehaviour(std::string name, GLX::Object& target, Log& log, Key32 key = kBehaviourKey)
      : AbstractBehaviour(key, target), name(std::move(name)), log(log) {}
  ~ProbeBehaviour() override { log.push_back(name + " destroyed"); }

  // The two log entries bracket then, so whatever then destroys appears between them or after
  // them, which tells the tests whether the behaviour outlived its own call.
  bool OnMessage(GLX::Object&, Msg&) override {
    log.push_back(name);
    if (then) then();
    // Touches the behaviour after then: a freed one shows under ASan.
    log.push_back(name + " returns");
    return answer;
  }

  std::string name;
  Log& log;
  // Runs in the middle of OnMessage; empty means nothing happens there. It may discard the
  // behaviour, detach the target or throw.
  std::function<void()> then;
  bool answer = true;
};

/// An object that logs its own OnMessage, answering false.
class LoggingObject : public GLX::Object {
 public:
  explicit LoggingObject(Log& log) : log(log) {}
  bool OnMessage(GLX::Object&, Msg&) override {
    log.push_back("own");
    return false;
  }
  Log& log;
};

/// A heap object with an embedded child, which is the behaviour's target.
class Owner final : public GLX::Object {
 public:
  explicit Owner(Log& log) : log(log) { embedded.SetParent(*this); }
  // A destructor's body runs before the members are destroyed, so this entry precedes the end of
  // embedded and of a behaviour filed in it.
  ~Owner() override { log.push_back("owner destroyed"); }
  Log& log;
  GLX::Object embedded;
};

class AbstractBehaviourTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    parent = new (Vantor::Heap{}) LoggingObject(log);
    target = new (Vantor::Heap{}) LoggingObject(log);  // held by its parent
    target->SetParent(*parent);
  }
  // Releasing the parent first lets the tree and its behaviours go while the library is still
  // held.
  void TearDown() override {
    parent = nullptr;
    HeldLibraryTest::TearDown();
  }
  ProbeBehaviour& Attach(const std::string& name, GLX::Object& on) {
    return *new (Vantor::Heap{}) ProbeBehaviour(name, on, log);
  }
  bool Ping(GLX::Object& from) { return Event::Emit(from, kPing, Data::Dynamic()); }
  // Asks the object's own query for the behaviour's address; found stays null when nothing is
  // filed there.
  static Vantor::Object* Filed(GLX::Object& on) {
    Vantor::Object* found = nullptr;
    on.OnQueryObject(Address::Of<AbstractBehaviour>(kBehaviourKey), found);
    return found;
  }

  Log log;
  Reference<LoggingObject, false> parent;
  LoggingObject* target = nullptr;
};

TEST_F(AbstractBehaviourTest, ItIsFiledInTheTargetsBagAndSeesMessagesAfterItsOwnHandlers) {
  ProbeBehaviour& behaviour = Attach("behaviour", *target);
  EXPECT_EQ(Filed(*target), &behaviour);
  EXPECT_EQ(&behaviour.GetTarget(), target);
  // The comma expression logs and then answers false, so the message goes on to the next receiver.
  target->SetHandler(kPing, [this](GLX::Object&, Msg&) { return log.push_back("handler"), false; });
  // Keys 1 and 0xFFFFFFFF bracket the behaviour's key. Delegates are asked in rising key order, so
  // one is heard before the behaviour and the other is cut off by its true answer.
  target->SetDelegate(Key32(1u), [this](GLX::Object&, Msg&) { return log.push_back("lower key"), false; });
  target->SetDelegate(Key32(0xFFFFFFFFu), [this](GLX::Object&, Msg&) { return log.push_back("higher key"), false; });
  EXPECT_TRUE(Ping(*target));
  EXPECT_EQ(log, (Log{"own", "handler", "lower key", "behaviour", "behaviour returns"}))
      << "a taken message stops before the higher key and the parent";
}

TEST_F(AbstractBehaviourTest, AnUnansweredMessageBubblesOnToTheParent) {
  Attach("behaviour", *target).answer = false;
  EXPECT_FALSE(Ping(*target));
  // The first "own" comes from the target and the last from the parent, as both write to the same
  // log.
  EXPECT_EQ(log, (Log{"own", "behaviour", "behaviour returns", "own"}));
}

TEST_F(AbstractBehaviourTest, ASecondBehaviourUnderTheKeyReplacesTheFirst) {
  Attach("first", *target);
  ProbeBehaviour& second = Attach("second", *target);
  // The bag held the sole reference to the first behaviour, so filing the second destroys it at
  // once.
  EXPECT_EQ(log, (Log{"first destroyed"}));
  EXPECT_EQ(Filed(*target), &second);
  log.clear();
  Ping(*target);
  EXPECT_EQ(log, (Log{"own", "second", "second returns"}));
}

TEST_F(AbstractBehaviourTest, AReplacedBehaviourHeldElsewhereLeavesItsSuccessorsDelegate) {
  // The first one's destructor used to remove the delegate under the key,
  // which by then was the second one's: the second never heard a message.
  Reference<ProbeBehaviour> first(Attach("first", *target));
  Attach("second", *target);
  // The first behaviour's destructor runs here, after the second has taken over the key; it must
  // leave a delegate that is not its own.
  first = nullptr;
  log.clear();
  Ping(*target);
  EXPECT_EQ(log, (Log{"own", "second", "second returns"}));
}

TEST_F(AbstractBehaviourTest, ADiscardedBehaviourHeldElsewhereKeepsWorkingUntilReleased) {
  Reference<ProbeBehaviour> held(Attach("behaviour", *target));
  held->Discard();
  // Discard empties the bag entry, while the delegate stays until the destructor runs at the
  // release of held.
  EXPECT_EQ(Filed(*target), nullptr);
  Ping(*target);
  EXPECT_EQ(log, (Log{"own", "behaviour", "behaviour returns"}));
  log.clear();
  held = nullptr;
  EXPECT_EQ(log, (Log{"behaviour destroyed"}));
  EXPECT_EQ(target->SearchDelegate(kBehaviourKey), nullptr);
  log.clear();
  EXPECT_FALSE(Ping(*target));
  EXPECT_EQ(log, (Log{"own", "own"}));
}

TEST_F(AbstractBehaviourTest, ABehaviourThatDiscardsItselfFinishesItsCall) {
  // The delegate held the behaviour by a plain pointer: discarding freed it
  // in the middle of its own OnMessage.
  ProbeBehaviour& behaviour = Attach("behaviour", *target);
  // Discard drops the bag's reference; the one taken for the delivery keeps the behaviour until
  // OnMessage has returned.
  behaviour.then = [&behaviour] { behaviour.Discard(); };
  Ping(*target);
  EXPECT_EQ(log, (Log{"own", "behaviour", "behaviour returns", "behaviour destroyed"}));
  EXPECT_EQ(target->SearchDelegate(kBehaviourKey), nullptr);
}

TEST_F(AbstractBehaviourTest, TheOwnerOfAnEmbeddedTargetIsHeldDuringTheCall) {
  Reference<Owner> owner(new (Vantor::Heap{}) Owner(log));
  ProbeBehaviour& behaviour = Attach("behaviour", owner->embedded);
  unsigned int during = 0;
  behaviour.then = [&] { during = owner->GetRetainCount(); };
  Ping(owner->embedded);
  // One count is the test's reference, the other the hold for the call. The hold has to reach the
  // owner, because embedded is a member and has no life of its own.
  EXPECT_EQ(during, 2u);
  EXPECT_EQ(owner->GetRetainCount(), 1u);
}

TEST_F(AbstractBehaviourTest, AnOwnerReleasedDuringTheCallIsDestroyedAfterItReturns) {
  auto* owner = new (Vantor::Heap{}) Owner(log);
  owner->SetParent(*parent);
  ProbeBehaviour& behaviour = Attach("behaviour", owner->embedded);
  behaviour.then = [owner] { owner->Detach(); };
  Ping(owner->embedded);
  // There is no "own" entry since embedded is a plain Object. The owner's destructor body logs
  // first, then embedded goes and takes the behaviour with it.
  EXPECT_EQ(log, (Log{"behaviour", "behaviour returns", "owner destroyed", "behaviour destroyed"}));
}

TEST_F(AbstractBehaviourTest, AThrowingCallReleasesTheTargetAndTheBehaviour) {
  ProbeBehaviour& behaviour = Attach("behaviour", *target);
  behaviour.then = [this] {
    // After this the delivery's hold is what keeps the target, so unwinding has to release it. The
    // throw also skips the "returns" entry.
    target->Detach();
    throw std::runtime_error("thrown");
  };
  EXPECT_THROW(Ping(*target), std::runtime_error);
  EXPECT_EQ(log, (Log{"own", "behaviour", "behaviour destroyed"}));
  EXPECT_EQ(parent->GetCount(), 0u);
}

/// A behaviour whose own constructor fails after the base attached it.
class FailingBehaviour final : public AbstractBehaviour {
 public:
  explicit FailingBehaviour(GLX::Object& target) : AbstractBehaviour(kBehaviourKey, target) {
    // The base is fully constructed when this throws, so its destructor runs but this class's
    // would not; removing the entry and the delegate is therefore the base's work.
    throw std::runtime_error("failed");
  }
  bool OnMessage(GLX::Object&, Msg&) override { return true; }
};

TEST_F(AbstractBehaviourTest, AFailedConstructionLeavesNeitherEntryNorDelegate) {
  // The bag kept the freed behaviour and the delegate pointed at it.
  EXPECT_THROW(new (Vantor::Heap{}) FailingBehaviour(*target), std::runtime_error);
  EXPECT_EQ(Filed(*target), nullptr);
  EXPECT_EQ(target->SearchDelegate(kBehaviourKey), nullptr);
  EXPECT_FALSE(Ping(*target));
}

TEST_F(AbstractBehaviourTest, ABehaviourOutlivingItsTargetDeliversNothingAndEndsQuietly) {
  Reference<ProbeBehaviour> held(Attach("behaviour", *target));
  target->Detach();
  // The parent held the target, so Detach destroyed it; the behaviour then reports the null object
  // instead of a dangling target.
  EXPECT_EQ(&held->GetTarget(), &Null());
  held->Discard();
  held = nullptr;
  EXPECT_EQ(log, (Log{"behaviour destroyed"}));
}

}  // namespace
}  // namespace Vantor::GLX::Detail
