/*
 * Tests the components of a document module: their order in its list, what attaching and detaching
 * does to them, and the byte block they are saved as. Number and Document from the shared header
 * log the calls they receive, and the tests compare these logs, the order of keys and the encoded
 * bytes. List changes go through the access of the module that owns the list, and an attached
 * component reports its changes to that module. A component that must outlive its place in the
 * list has to be held by a reference of the test.
 */
#include "audio/network/tests/DocumentTesting.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace Nodal::Testing {
namespace {

using Vantor::Reference;

// Gives a test one attached document without components.
class ComponentTest : public DocumentTest {
 protected:
  /// The keys of document's components in walk order.
  static std::vector<unsigned int> Order(Document& document) {
    std::vector<unsigned int> keys;
    for (Component& component : document.GetComponents()) keys.push_back(component.GetKey().GetValue());
    return keys;
  }

  // The full block with its header, or an empty string for a component that writes nothing.
  static std::string Block(const Component& component) {
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    component.Encode(encoder);
    return Bytes(bytes);
  }

  Document& document = AddDocument();
};

// A walk ends at the head of the list, so a component that was just added or sent to the top comes
// last in the order.
TEST_F(ComponentTest, WalksVisitComponentsInAttachOrderAsTheListOperationsChangeIt) {
  Number& a = document.AddNumber(Vantor::Key32(1u));
  Number& b = document.AddNumber(Vantor::Key32(2u));
  Number& c = document.AddNumber(Vantor::Key32(3u));
  EXPECT_EQ(Order(document), (std::vector<unsigned int>{1, 2, 3}));
  EXPECT_EQ(document.GetComponents().GetFirst(), &c) << "the newest is the head";

  c.InsertBefore(document.Edit(), a);
  EXPECT_EQ(Order(document), (std::vector<unsigned int>{3, 1, 2}));
  c.InsertAfter(document.Edit(), b);
  EXPECT_EQ(Order(document), (std::vector<unsigned int>{1, 2, 3}));
  // From 1, 2, 3 this takes 1 out and puts it behind 2, giving 2, 1, 3.
  a.InsertAfter(document.Edit(), b);
  EXPECT_EQ(Order(document), (std::vector<unsigned int>{2, 1, 3}));
  b.SendTop(document.Edit());
  EXPECT_EQ(Order(document), (std::vector<unsigned int>{1, 3, 2}));
  b.SendTop(document.Edit());
  EXPECT_EQ(Order(document), (std::vector<unsigned int>{1, 3, 2})) << "the head stays where it is";
  EXPECT_EQ(document.GetComponents().GetCount(), 3u);
}

TEST_F(ComponentTest, ATopOrderLeavesTheOrderSendingEachToTheTopLeavesInEveryCase) {
  // Two documents of the same components, in the same shuffled order: one
  // sends a sequence to the top one by one, the other places it last to
  // first. The sequences: none, the head alone, all in list order (nothing
  // to move), reversed, and random subsets in random orders.
  constexpr unsigned int kCount = 9;
  Document& other = AddDocument();
  std::vector<Component*> mine, theirs;
  for (unsigned int key = 1; key <= kCount; ++key) {
    mine.push_back(&document.AddNumber(Vantor::Key32(key)));
    theirs.push_back(&other.AddNumber(Vantor::Key32(key)));
  }
  // The fixed seed repeats the same cases in each run, so a failure can be reproduced.
  std::mt19937 random(146);
  std::vector<std::vector<unsigned int>> sequences{{}, {kCount - 1}};
  std::vector<unsigned int> all(kCount);
  // The sequences hold indexes, not keys: index 0 is the component with key 1.
  for (unsigned int i = 0; i < kCount; ++i) all[i] = i;
  sequences.push_back(all);
  sequences.emplace_back(all.rbegin(), all.rend());
  for (unsigned int round = 0; round < 200; ++round) {
    std::vector<unsigned int> some = all;
    std::shuffle(some.begin(), some.end(), random);
    // The length falls between 0 and 9, so empty and complete sequences can turn up as well.
    some.resize(random() % (kCount + 1));
    sequences.push_back(some);
  }
  for (const std::vector<unsigned int>& sequence : sequences) {
    // A fresh shuffle of both lists first.
    std::vector<unsigned int> start = all;
    std::shuffle(start.begin(), start.end(), random);
    for (const unsigned int i : start) {
      mine[i]->SendTop(document.Edit());
      theirs[i]->SendTop(other.Edit());
    }
    // The results can only be compared if both lists start out the same.
    ASSERT_EQ(Order(document), Order(other));
    for (const unsigned int i : sequence) mine[i]->SendTop(document.Edit());
    Component::TopOrder order(other.Edit());
    // Of a sequence 0, 1 the last one sent, 1, ends up on top with 0 below it. Placing therefore
    // starts with 1 and goes on downwards, which is why the sequence is walked in reverse.
    for (auto i = sequence.rbegin(); i != sequence.rend(); ++i) order.Place(*theirs[*i]);
    EXPECT_EQ(Order(other), Order(document));
    EXPECT_EQ(other.GetComponents().GetCount(), kCount);
  }
}

TEST_F(ComponentTest, InsertingBesideAComponentOfAnotherModuleChangesNeitherList) {
  Document& other = AddDocument();
  Number& mine = document.AddNumber(Vantor::Key32(1u));
  document.AddNumber(Vantor::Key32(2u));
  Number& theirs = other.AddNumber(Vantor::Key32(9u));
  // A component stays in its own module, so a neighbour from another list makes both calls do
  // nothing. Had the component been taken out first, the order below would lack key 1.
  mine.InsertBefore(document.Edit(), theirs);
  mine.InsertAfter(document.Edit(), theirs);
  EXPECT_EQ(Order(document), (std::vector<unsigned int>{1, 2}));
  EXPECT_EQ(Order(other), (std::vector<unsigned int>{9}));
  EXPECT_EQ(&mine.GetModule(), &document);
}

TEST_F(ComponentTest, DetachDisconnectsOnceAndReleasesTheDataOnce) {
  Number& number = document.AddNumber(Vantor::Key32(1u));
  // The list gives up its reference on detaching; without this one the number would be gone before
  // the checks that follow.
  const Reference<Number> held(&number);
  const unsigned int changes = network->GetChangeCount();
  number.Detach(document.Edit());
  EXPECT_EQ(network->GetChangeCount(), changes + 1);
  EXPECT_FALSE(number.IsConnected());
  EXPECT_EQ(number.GetList(), nullptr);
  EXPECT_EQ(number.releases, 1u);
  EXPECT_EQ(number.GetRetainCount(), 1u) << "the list let its reference go";

  // The second detach finds the component in no list: it counts no change and releases nothing.
  number.Detach(document.Edit());
  EXPECT_EQ(network->GetChangeCount(), changes + 1);
  EXPECT_EQ(number.releases, 1u);

  // Detached, a change still counts but reaches no module.
  const unsigned int updates = document.updates;
  const unsigned int own = number.GetChangeCount();
  number.Notify();
  EXPECT_EQ(number.GetChangeCount(), own + 1);
  EXPECT_EQ(document.updates, updates);

  // Attached again it reports again, but its data is dropped only once in its life.
  number.Attach(document.Edit());
  EXPECT_TRUE(number.IsConnected());
  number.Notify();
  EXPECT_EQ(document.updates, updates + 1);
  number.Detach(document.Edit());
  EXPECT_EQ(number.releases, 1u);
}

TEST_F(ComponentTest, StateBlockIsLengthVersionAndPayload) {
  Number& number = document.AddNumber(Vantor::Key32(1u));
  number.value_ = 0x01020304;
  // The length counts the payload alone, 4 bytes here, followed by the two-byte version and the
  // value, all low byte first. The explicit size of 10 is needed because the literal contains zero
  // bytes.
  EXPECT_EQ(Block(number), std::string("\x04\0\0\0\x01\0\x04\x03\x02\x01", 10));

  // A component without a payload still writes its 6 header bytes. The version is what OnEncode
  // returns, so it is known only after the payload, although it stands in front of it.
  class Empty final : public Component {
   public:
    using Component::Component;
    void OnReset() override {}
    void OnDecode(std::uint16_t, Vantor::Data::Decoder&, bool) override {}
    std::uint16_t OnEncode(Vantor::Data::Encoder&) const override { return 0x0203; }
  };
  const Empty& empty = Make<Empty>(document.Edit(), Vantor::Key32(2u), Component::kPersistent);
  EXPECT_EQ(Block(empty), std::string("\0\0\0\0\x03\x02", 6));
}

TEST_F(ComponentTest, DecodeEndsAfterItsBlockWhateverThePayloadReads) {
  Number& number = document.AddNumber(Vantor::Key32(1u));
  // A block of 6 payload bytes (the number reads 4), then a marker.
  const std::string bytes("\x06\0\0\0\x05\0\x2A\0\0\0\xEE\xEE\x7F", 13);
  Vantor::Data::Decoder decoder({reinterpret_cast<const unsigned char*>(bytes.data()), 13});
  const unsigned int updates = document.updates;
  number.Decode(decoder, false);
  EXPECT_EQ(number.value_, 42);
  EXPECT_EQ(number.decodedVersion, 5);
  // Of the 13 bytes the block takes 4 + 2 + 6 = 12. The two payload bytes that the number leaves
  // unread are skipped, so a following block would start in the right place.
  EXPECT_EQ(decoder.GetRemaining(), 1u);
  EXPECT_EQ(document.updates, updates + 1) << "a decode notifies";

  // A block longer than the data fails the decoder and is not read.
  const std::string cut("\x08\0\0\0\x01\0\x01\0\0\0", 10);
  Vantor::Data::Decoder short_({reinterpret_cast<const unsigned char*>(cut.data()), 10});
  // The header announces 8 payload bytes but only 4 follow, so the value keeps its 42.
  number.Decode(short_, false);
  EXPECT_TRUE(short_.IsFailed());
  EXPECT_EQ(number.value_, 42);
}

TEST_F(ComponentTest, ComponentThatIsNotPersistentWritesAndReadsNothing) {
  Number& number = document.AddNumber(Vantor::Key32(1u), Component::kNotPersistent);
  number.value_ = 5;
  EXPECT_EQ(Block(number), "");
  const unsigned char bytes[10] = {4, 0, 0, 0, 1, 0, 9, 0, 0, 0};
  Vantor::Data::Decoder decoder({bytes, 10});
  // The bytes form a valid block holding 9. That nothing is consumed matters, as this component
  // wrote no block that could be skipped.
  number.Decode(decoder, false);
  EXPECT_EQ(decoder.GetRemaining(), 10u);
  EXPECT_EQ(number.value_, 5);
}

TEST_F(ComponentTest, DefaultUndoReadsTheBeforeBlockAndRedoTheAfterBlock) {
  Number& number = document.AddNumber(Vantor::Key32(1u));
  // Before 1, after 2, then a marker byte.
  const unsigned char images[21] = {4, 0, 0, 0, 1, 0, 1, 0, 0, 0, 4, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0x7F};
  // Both passes start at the first byte. Undo reads 10 of the 21 bytes and leaves 11; redo passes
  // over the before block, reads the next 10 and leaves the marker.
  for (const bool redo : {false, true}) {
    Vantor::Data::Decoder decoder({images, 21});
    number.OnUndo(decoder, redo);
    EXPECT_EQ(number.value_, redo ? 2 : 1);
    EXPECT_TRUE(number.decodedForUndo);
    EXPECT_EQ(decoder.GetRemaining(), redo ? 1u : 11u) << "left after the block it read";
  }
}

TEST_F(ComponentTest, ModuleReachesEveryComponentOnTheMainThreadHandOverAndReleasesThemWhenItDies) {
  Reference<Number> survivor;
  {
    Document& doomed = AddDocument();
    Number& a = doomed.AddNumber(Vantor::Key32(1u));
    survivor = &doomed.AddNumber(Vantor::Key32(2u));
    // The hand-over reaches the components as a call with the key kSetMainThread, which Number
    // logs.
    doomed.OnSetMainThread();
    EXPECT_EQ(a.calls, std::vector<unsigned int>{Module::kSetMainThread.GetValue()});
    EXPECT_EQ(survivor->calls, std::vector<unsigned int>{Module::kSetMainThread.GetValue()});
    doomed.Detach(doomed.Edit());
  }
  network->Refresh();
  // The module is gone; the component held elsewhere no longer reports to it.
  EXPECT_FALSE(survivor->IsConnected());
  EXPECT_EQ(survivor->releases, 1u);
  // Must not touch the module that is gone, as the component was disconnected when the module
  // died.
  survivor->Notify();
}

}  // namespace
}  // namespace Nodal::Testing
