/*
 * Checks how a message travels through a tree of objects. Emit offers it to the source and then
 * climbs: at each object OnMessage comes first, then the handler stored for the message's id, then
 * the delegates by ascending key, until one answers true. Send runs the same steps on a single
 * target without climbing. A message in dispatch is linked into the static Msg::st_list, newest
 * first, which is why many tests also check that the list ends up empty. RecordingObject and
 * Recorder write into one shared log, and the parameterized cases compare it entry by entry.
 */
#include "framework/core/Flags.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/testing/AudioThreadCounter.h"

#include <functional>
#include <string>
#include <vector>

namespace Vantor::GLX {
namespace {

using Log = std::vector<std::string>;

/// Records every OnMessage and answers with takes (or runs onMessage).
class RecordingObject final : public Object {
 public:
  // Keeps a reference to the sink, so the sink must outlive the object; MessageTest meets this by
  // declaring log before root.
  RecordingObject(std::string objectName, Log& sink) : name(std::move(objectName)), log(sink) {}
  bool OnMessage(Object&, Msg&) override {
    // Logged before onMessage runs, because onMessage may destroy this object and its name with
    // it.
    log.push_back(name + ".msg");
    return onMessage ? onMessage() : false;
  }
  std::string name;
  Log& log;
  std::function<bool()> onMessage;
};

constexpr Key32 kPing{"Ping"};
constexpr Key32 kPong{"Pong"};

/// root <- mid <- leaf, each owned by its parent, root by the fixture.
class MessageTest : public Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    root = new (Vantor::Heap{}) RecordingObject("root", log);
    mid = new (Vantor::Heap{}) RecordingObject("mid", log);
    leaf = new (Vantor::Heap{}) RecordingObject("leaf", log);
    mid->SetParent(*root);
    leaf->SetParent(*mid);
  }
  void TearDown() override {
    // Releasing root takes mid and leaf along while the base class's set-up is still in place;
    // both raw pointers dangle from here on.
    root = nullptr;
    HeldLibraryTest::TearDown();
  }

 public:
  /// A delegate or handler that records label and answers answer after running then.
  Object::Delegate Recorder(std::string label, bool answer, std::function<void()> then = {}) {
    // The label is logged before then runs, so the entry exists even if then destroys the object
    // being asked. The answer is read from the closure after then returns, so a case whose then
    // removes its own handler relies on the dispatch keeping the running callable alive.
    return [this, label, answer, then](Object&, Msg&) {
      log.push_back(label);
      if (then) then();
      return answer;
    };
  }
  // The null object is told apart by address first, because it is no RecordingObject and the cast
  // below would be invalid for it. Other arguments must be objects of this fixture's tree.
  std::string NameOf(const Core::Object& object) const {
    if (&object == &Null()) return "null";
    return static_cast<const RecordingObject&>(object).name;
  }
  RecordingObject& At(const std::string& which) {
    return which == "root" ? *root : which == "mid" ? *mid : *leaf;
  }
  // Detaching gives up the parent's hold, the only one the fixture leaves on mid and leaf.
  // Destroying mid therefore takes leaf with it.
  static void Destroy(RecordingObject& object) { object.Detach(); }

  // Public along with the tree, since the arrange lambdas in the case tables are not members of
  // the fixture.
  Log log;
  Reference<RecordingObject, false> root;
  RecordingObject* mid = nullptr;
  RecordingObject* leaf = nullptr;
};

// One emission of kPing from leaf: arrange prepares the tree, result is the taker's name or "null"
// when nobody took it, and expected is the complete log in order.
struct EmitCase {
  const char* name;
  std::function<void(MessageTest&)> arrange;
  const char* result;
  Log expected;
};

class EmitWalk : public MessageTest, public ::testing::WithParamInterface<EmitCase> {};

TEST_P(EmitWalk, OffersEachObjectItsHandlersInOrderAndStopsWhereTheCaseSays) {
  GetParam().arrange(*this);
  Event ping(kPing);
  Object& taker = leaf->Emit(ping);
  EXPECT_EQ(NameOf(taker), GetParam().result);
  EXPECT_EQ(log, GetParam().expected);
  // ping lives on the stack, so a link left in the static list would point into a dead frame once
  // the test returns.
  EXPECT_EQ(ping.GetList(), nullptr);
  EXPECT_TRUE(Msg::st_list.IsEmpty());
}

// In the first case nothing answers true, so the log shows the bare climb from leaf to root.
const EmitCase kEmitCases[] = {
    {"NoHandlerEndsAtTheNullObject", [](MessageTest&) {}, "null", {"leaf.msg", "mid.msg", "root.msg"}},
    {"OnMessageStopsBeforeItsOwnHandlerAndDelegates",
     [](MessageTest& t) {
       // The handler and the delegate set below would both answer true; their absence from the log
       // proves that OnMessage is asked before either.
       t.mid->onMessage = [] { return true; };
       t.mid->SetHandler(kPing, t.Recorder("mid.handler", true));
       t.mid->SetDelegate(Key32(1u), t.Recorder("mid.d1", true));
     },
     "mid",
     {"leaf.msg", "mid.msg"}},
    {"StoredHandlerComesBeforeDelegates",
     [](MessageTest& t) {
       // Both would take the message, so only the one asked first can appear in the log.
       t.mid->SetHandler(kPing, t.Recorder("mid.handler", true));
       t.mid->SetDelegate(Key32(1u), t.Recorder("mid.d1", true));
     },
     "mid",
     {"leaf.msg", "mid.msg", "mid.handler"}},
    {"HandlerOfAnotherIdIsNotCalled",
     [](MessageTest& t) { t.mid->SetHandler(kPong, t.Recorder("mid.handler", true)); },
     "null",
     {"leaf.msg", "mid.msg", "root.msg"}},
    {"DelegatesRunInAscendingKeyOrder",
     [](MessageTest& t) {
       // Key 2 is added before key 1, yet d1 is expected first: the order comes from the keys, not
       // from the insertion. Both answer false, so the walk goes on to root, where d7 takes.
       t.mid->SetDelegate(Key32(2u), t.Recorder("mid.d2", false));
       t.mid->SetDelegate(Key32(1u), t.Recorder("mid.d1", false));
       t.root->SetDelegate(Key32(7u), t.Recorder("root.d7", true));
     },
     "root",
     {"leaf.msg", "mid.msg", "mid.d1", "mid.d2", "root.msg", "root.d7"}},
    {"DelegateAddedDuringTheWalkIsSeen",
     [](MessageTest& t) {
       // d1 adds a delegate with a higher key while the delegates are being walked. A walk over a
       // copy made beforehand would miss d2 and climb on to root.
       t.mid->SetDelegate(Key32(1u), t.Recorder("mid.d1", false, [&t] {
         t.mid->SetDelegate(Key32(2u), t.Recorder("mid.d2", true));
       }));
     },
     "mid",
     {"leaf.msg", "mid.msg", "mid.d1", "mid.d2"}},
    {"DelegateThatDestroysItsObjectEndsAtTheNullObject",
     [](MessageTest& t) {
       // Once mid is gone its second delegate must not run, and root is not asked either, although
       // root is still alive.
       t.mid->SetDelegate(Key32(1u), t.Recorder("mid.d1", false, [&t] { MessageTest::Destroy(*t.mid); }));
       t.mid->SetDelegate(Key32(2u), t.Recorder("mid.d2", true));
     },
     "null",
     {"leaf.msg", "mid.msg", "mid.d1"}},
    {"AncestorThatDestroysTheSourceEndsAtItsParent",
     [](MessageTest& t) {
       // The source dies while mid is being asked. mid is alive, so d2 still runs, but then the
       // walk ends: root is returned as the next in line without being asked, hence no "root.msg"
       // in the log.
       t.mid->SetDelegate(Key32(1u), t.Recorder("mid.d1", false, [&t] { MessageTest::Destroy(*t.leaf); }));
       t.mid->SetDelegate(Key32(2u), t.Recorder("mid.d2", false));
     },
     "root",
     {"leaf.msg", "mid.msg", "mid.d1", "mid.d2"}},
    {"OnMessageThatDestroysItsObjectStopsBeforeItsBagIsRead",
     [](MessageTest& t) {
       // This handler would take the message, so its missing entry shows that nothing is looked up
       // on leaf after its OnMessage destroyed it.
       t.leaf->SetHandler(kPing, t.Recorder("leaf.handler", true));
       t.leaf->onMessage = [&t] {
         MessageTest::Destroy(*t.leaf);
         return false;
       };
     },
     "null",
     {"leaf.msg"}},
    {"HandlerThatDestroysItsObjectStopsBeforeTheDelegates",
     [](MessageTest& t) {
       // The handler answers false, which would normally lead on to d1. The death of mid has to be
       // noticed between the handler and the delegates.
       t.mid->SetHandler(kPing, t.Recorder("mid.handler", false, [&t] { MessageTest::Destroy(*t.mid); }));
       t.mid->SetDelegate(Key32(1u), t.Recorder("mid.d1", true));
     },
     "null",
     {"leaf.msg", "mid.msg", "mid.handler"}},
    {"HandlerThatRemovesItselfFinishesItsCall",
     [](MessageTest& t) {
       // The handler clears itself while it runs and still has to return its answer. That answer
       // is false and mid is alive, so root is asked next.
       t.mid->SetHandler(kPing, t.Recorder("mid.handler", false, [&t] { t.mid->ClearHandler(kPing); }));
     },
     "null",
     {"leaf.msg", "mid.msg", "mid.handler", "root.msg"}},
};

// GoogleTest puts the returned string into the test's name, which allows no spaces or punctuation
// and no duplicates; name the cases accordingly.
INSTANTIATE_TEST_SUITE_P(Cases, EmitWalk, ::testing::ValuesIn(kEmitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Like EmitCase, but taken is the plain answer of Send, which does not say who took the message.
struct SendCase {
  const char* name;
  std::function<void(MessageTest&)> arrange;
  bool taken;
  Log expected;
};

class SendToTarget : public MessageTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendToTarget, TriesOnlyTheTarget) {
  GetParam().arrange(*this);
  Event ping(kPing);
  // leaf is only the sender: neither its own OnMessage nor root's may show up in the log.
  EXPECT_EQ(leaf->Send(ping, *mid), GetParam().taken);
  EXPECT_EQ(log, GetParam().expected);
  EXPECT_TRUE(Msg::st_list.IsEmpty());
}

const SendCase kSendCases[] = {
    {"UnhandledIsNotTakenAndDoesNotBubble", [](MessageTest&) {}, false, {"mid.msg"}},
    {"StoredHandlerTakes", [](MessageTest& t) { t.mid->SetHandler(kPing, t.Recorder("mid.handler", true)); }, true,
     {"mid.msg", "mid.handler"}},
    {"DelegateTakes",
     [](MessageTest& t) {
       // d1 declines and d3 takes; the gap between keys 1 and 3 makes no difference.
       t.mid->SetDelegate(Key32(1u), t.Recorder("mid.d1", false));
       t.mid->SetDelegate(Key32(3u), t.Recorder("mid.d3", true));
     },
     true,
     {"mid.msg", "mid.d1", "mid.d3"}},
    {"DelegateThatDestroysTheTargetCountsAsTaken",
     [](MessageTest& t) {
       // The delegate answers false, yet Send must report true: a target that died during the call
       // counts as taken, just as a send to the null object does.
       t.mid->SetDelegate(Key32(1u), t.Recorder("mid.d1", false, [&t] { MessageTest::Destroy(*t.mid); }));
     },
     true,
     {"mid.msg", "mid.d1"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SendToTarget, ::testing::ValuesIn(kSendCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds a chain of 20 objects below leaf and counts heap calls while one message climbs all of
// it.
TEST_F(MessageTest, EmittingAStackMessageThroughTwentyAncestorsMakesNoHeapCall) {
  RecordingObject* parent = leaf;
  for (int i = 0; i < 20; ++i) {
    // Each new object is held by the previous one, so releasing root in TearDown frees the chain
    // too.
    auto* child = new (Vantor::Heap{}) RecordingObject("deep", log);
    child->SetParent(*parent);
    parent = child;
  }
  // Room for more than the 23 entries, so the log does not grow while heap calls are counted. The
  // entries themselves, such as "deep.msg", are short enough for the inline buffer of the common
  // std::string implementations.
  log.reserve(32);
  Event ping(kPing);
  Vantor::Testing::AudioThreadCounter counter;
  Object& taker = parent->Emit(ping);
  // Stopped before the checks, which may allocate on their own.
  counter.Stop();
  EXPECT_EQ(&taker, &Null());
  // 20 deep objects plus leaf, mid and root.
  EXPECT_EQ(log.size(), 23u);
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
}

TEST_F(MessageTest, SendToTheNullObjectIsTaken) {
  Event ping(kPing);
  EXPECT_TRUE(leaf->Send(ping, *Vantor::Detail::NullInstance<Object>::instance));
}

TEST_F(MessageTest, TheNullObjectTakesWhatNobodyTookWithoutAskingItsHandlerOrDelegates) {
  Object& null = *Vantor::Detail::NullInstance<Object>::instance;
  // Both would record and take if they were asked. The null object is a shared instance, so
  // whatever is set on it lasts beyond this test.
  null.SetHandler(kPing, Recorder("null.handler", true));
  null.SetDelegate(Key32("Probe"), Recorder("null.delegate", true));
  Event emitted(kPing);
  EXPECT_EQ(&leaf->Emit(emitted), &null);
  Event sent(kPing);
  EXPECT_TRUE(leaf->Send(sent, null));
  // These closures hold a pointer to the fixture, so they must go before it does, or later tests
  // would find them on the null object.
  null.ClearHandler(kPing);
  null.ClearDelegate(Key32("Probe"));
  // The three entries come from the Emit alone; the Send goes straight to the null object and adds
  // none.
  EXPECT_EQ(log, (Log{"leaf.msg", "mid.msg", "root.msg"})) << "the null object's own answer ends both";
}

TEST_F(MessageTest, EmitFromTheNullObjectReachesNoHandler) {
  Event ping(kPing);
  EXPECT_EQ(&Vantor::Detail::NullInstance<Object>::instance->Emit(ping), &Null());
  EXPECT_TRUE(log.empty());
}

// ping reaches mid, whose handler emits pong, which climbs to root. While root handles pong, both
// messages are listed.
TEST_F(MessageTest, NestedEmissionSeesTheOuterMessageAndRestoresTheList) {
  Event ping(kPing);
  Msg* inherited = nullptr;
  Msg* frontAfter = nullptr;
  mid->SetHandler(kPing, [&](Object&, Msg& outer) {
    Event pong(kPong);
    root->SetHandler(kPong, [&](Object&, Msg& inner) {
      // Looks for an enclosing message with the given id. The message itself does not count, so
      // asking inner for its own kPong yields null.
      inherited = InheritsFrom(inner, kPing);
      EXPECT_EQ(InheritsFrom(inner, kPong), nullptr);
      EXPECT_EQ(Msg::st_list.GetFirst(), &inner);
      return true;
    });
    mid->Emit(pong);
    // With pong finished, ping must be at the front again.
    frontAfter = Msg::st_list.GetFirst();
    EXPECT_EQ(InheritsFrom(outer, kPing), nullptr);
    return true;
  });
  leaf->Emit(ping);
  EXPECT_EQ(inherited, &ping);
  EXPECT_EQ(frontAfter, &ping);
  EXPECT_EQ(Msg::st_list.GetCount(), 0u);
}

TEST_F(MessageTest, ReEmissionInsideItsOwnDispatchLeavesItUnlistedAfterwards) {
  Event ping(kPing);
  // Starts as true so that the test fails if the handler does not run.
  bool listedAfterInner = true;
  int depth = 0;
  mid->SetHandler(kPing, [&](Object&, Msg& msg) {
    // Only the first call emits again; without this guard the handler would recurse without end.
    if (++depth == 1) {
      leaf->Emit(msg);
      // The inner dispatch has already unlinked the message, so the outer one finishes with a
      // message that is no longer listed.
      listedAfterInner = msg.GetList() != nullptr;
    }
    return true;
  });
  leaf->Emit(ping);
  EXPECT_EQ(depth, 2);
  EXPECT_FALSE(listedAfterInner);
  EXPECT_TRUE(Msg::st_list.IsEmpty());
}

TEST_F(MessageTest, DestroyingAListedMessageUnlinksIt) {
  {
    Event ping(kPing);
    // Added by hand, with no dispatch that would remove it, so only the destructor can unlink it.
    Msg::st_list.Add(ping);
    ASSERT_EQ(Msg::st_list.GetFirst(), &ping);
  }
  EXPECT_TRUE(Msg::st_list.IsEmpty());
}

TEST_F(MessageTest, HandlerThatDropsTheLastHoldOnTheMessageEndsTheDispatchSafely) {
  Reference<Event, false> held(new (Vantor::Heap{}) Event(kPing));
  // Taken while held still owns the event. It must not be dereferenced after the Emit, because the
  // handler gives up the last hold.
  Event* ping = held.Get();
  mid->SetHandler(kPing, [&held](Object&, Msg&) {
    held = nullptr;
    return true;
  });
  EXPECT_EQ(&leaf->Emit(*ping), mid);
  EXPECT_TRUE(Msg::st_list.IsEmpty());
}

TEST_F(MessageTest, EventBuildersShareThePropertyObjects) {
  Data::Dynamic properties;
  Data::Detail::Setter<unsigned int>::Set(properties, Property::kIndex, 42u);
  Vantor::Object* property = nullptr;
  // The address is noted before the bag is moved away, so that it can be compared with what the
  // handler sees.
  properties.OnQueryObject(Data::Detail::Setter<unsigned int>::AddressOf(Property::kIndex), property);
  Vantor::Object* seen = nullptr;
  bool clonedShares = false;
  mid->SetHandler(kPing, [&](Object&, Msg& msg) {
    msg.OnQueryObject(Data::Detail::Setter<unsigned int>::AddressOf(Property::kIndex), seen);
    // The clone has to refer to the same property object instead of a copy of its value, and it
    // must not be listed although the original is.
    Reference<Msg> clone = msg.Clone();
    Vantor::Object* cloned = nullptr;
    clone->OnQueryObject(Data::Detail::Setter<unsigned int>::AddressOf(Property::kIndex), cloned);
    clonedShares = cloned == seen && clone->GetID() == kPing && clone->GetList() == nullptr;
    return true;
  });
  EXPECT_TRUE(Event::Emit(*leaf, kPing, std::move(properties)));
  EXPECT_EQ(seen, property);
  EXPECT_TRUE(clonedShares);
  EXPECT_FALSE(Event::Emit(*leaf, kPong, Data::Dynamic()));
  // This runs the handler again with an empty bag and overwrites seen and clonedShares, so both
  // are checked above. The next line shows that Send does not climb: leaf has no handler, and
  // mid's is not reached.
  EXPECT_TRUE(Event::Send(*root, *mid, kPing, Data::Dynamic()));
  EXPECT_FALSE(Event::Send(*root, *leaf, kPing, Data::Dynamic()));
}

TEST_F(MessageTest, CopiedMessageKeepsIdAndPropertiesButIsNotListed) {
  Event ping(kPing);
  AllowEvent(ping, false);
  // ping is listed while the copy is made, so a copied list link would show up below.
  Msg::Listing listing(ping);
  Event copy(ping);
  EXPECT_EQ(copy.GetID(), kPing);
  EXPECT_EQ(copy.GetList(), nullptr);
  // The fallback is true, so false can only come from the copied property.
  EXPECT_FALSE((Data::Detail::Setter<bool>::Get(copy, Property::kAllow, true)));
}

TEST_F(MessageTest, TheNullMessageIsAnEventWithTheEmptyKey) {
  const Msg* null = Vantor::Detail::NullInstance<Msg>::instance;
  ASSERT_NE(null, nullptr);
  EXPECT_TRUE(null->IsA<Event>());
  // 5381 is the start value of the djb2 hash, before any byte has been mixed in.
  EXPECT_EQ(null->GetID().GetValue(), 5381u);
}

struct RequestCase {
  const char* name;
  std::function<void(MessageTest&)> arrange;
  bool granted;
};

class Request : public MessageTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(Request, IsGrantedUnlessRefusedOrTheRequesterDied) {
  GetParam().arrange(*this);
  // Only a weak reference, so a handler can destroy leaf during the request and EmitRequest can
  // notice it.
  Vantor::Detail::WeakReference<Core::Object> requester(leaf);
  EXPECT_EQ(Detail::EmitRequest(requester, kPing, Data::Dynamic()), GetParam().granted);
}

// The result depends on the kAllow property and on the requester's survival, not on whether a
// handler took the message: a handler that answers true without writing the property leaves the
// request granted, and one that destroys leaf gets it refused.
const RequestCase kRequestCases[] = {
    {"UnhandledIsGranted", [](MessageTest&) {}, true},
    {"HandledWithoutAnswerIsGranted", [](MessageTest& t) { t.root->SetHandler(kPing, t.Recorder("root", true)); },
     true},
    {"RefusedByAnAncestor",
     [](MessageTest& t) {
       // Answers false and so does not take the message; the refusal counts all the same.
       t.mid->SetHandler(kPing, [](Object&, Msg& msg) {
         AllowEvent(msg, false);
         return false;
       });
     },
     false},
    {"RequesterThatDiesIsRefused",
     [](MessageTest& t) { t.mid->SetHandler(kPing, t.Recorder("mid", true, [&t] { MessageTest::Destroy(*t.leaf); })); },
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, Request, ::testing::ValuesIn(kRequestCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantor::GLX
