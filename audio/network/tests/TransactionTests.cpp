/*
 * Exercises the undo history from a single component edit up to the network's undo and redo. An
 * edit opens a record that takes one image before the change and one after it; records gather in
 * blocks per module, and the outermost transaction files them as one history item when it closes.
 * Undo and redo decode that item and hand the records back to their components, found by module
 * path and key. Values written straight to a component's field without a record bypass all this,
 * which some tests use for their set-up.
 */
#include "audio/network/tests/DocumentTesting.h"

#include "framework/core/Hex.h"

#include <functional>
#include <string>
#include <vector>

namespace Nodal::Testing {
namespace {

using Vantor::Reference;

/// value as the encoder writes it.
template <class T>
std::string Little(const T& value) {
  // Uses the real encoder for the expected bytes, so the comparison of a history item checks how
  // the fields are arranged, not how a single number is encoded.
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Vantor::Data::Encode(encoder, value);
  return Bytes(bytes);
}

/// Which components replayed, in order.
std::vector<unsigned int>& Replays() {
  // The list outlives a test because it is static; the fixture's constructor empties it so that
  // replays of an earlier test do not count.
  static std::vector<unsigned int> keys;
  return keys;
}

/// A number that notes every replay of an undo record.
class Traced final : public Number {
 public:
  using Number::Number;
  void OnUndo(Vantor::Data::Decoder& decoder, bool redo) override {
    // The key is noted before the base class decodes anything, so the list shows the order in
    // which replays begin.
    Replays().push_back(GetKey().GetValue());
    Number::OnUndo(decoder, redo);
  }
};

/// Four slots edited one at a time: the record's context is the slot, the
/// images hold that slot's value only.
class Slots final : public Component {
  VANTOR_OBJECT_CLASS(Slots, Component, "Nodal::Testing::Slots")

  using Component::Component;

  void Set(std::uint16_t slot, std::int32_t value) {
    Vantor::Array<unsigned char> context;
    Vantor::Data::Encoder encoder(context);
    Vantor::Data::Detail::EncodeArgumentsR(encoder, slot);
    // The record must open before the assignment and close after it: opening it takes the old
    // value, and the end of the scope takes the new one. The context is declared earlier, so it is
    // still alive when the record is destroyed.
    const Record record(*this, L"Slot", context.GetView());
    values[slot] = value;
  }

  // The values are neither reset, loaded nor saved here; undo and redo work from the context and
  // the two images alone.
  void OnReset() override {}
  void OnDecode(std::uint16_t, Vantor::Data::Decoder&, bool) override {}
  std::uint16_t OnEncode(Vantor::Data::Encoder&) const override { return 0; }
  void OnBeginTransaction(Vantor::Data::Decoder& context, Vantor::Data::Encoder& before) override {
    Image(context, before);
  }
  void OnEndTransaction(Vantor::Data::Decoder& context, Vantor::Data::Encoder& after) override {
    Image(context, after);
  }
  void OnUndo(Vantor::Data::Decoder& decoder, bool redo) override {
    // The types must match what Set and Image encode, a 16-bit slot and two 32-bit values, or the
    // decoder would read the wrong bytes.
    std::uint16_t slot = 0;
    std::int32_t before = 0;
    std::int32_t after = 0;
    Vantor::Data::Detail::DecodeArgumentsR(decoder, slot, before, after);
    values[slot] = redo ? after : before;
  }

  // Valid slots are 0 to 3, and callers must keep to them because the slot is used directly as an
  // index.
  std::int32_t values[4] = {};

 private:
  void Image(Vantor::Data::Decoder& context, Vantor::Data::Encoder& image) const {
    // Writes the value as it stands at the time of the call, so the same code yields the old value
    // at the beginning of a transaction and the new one at its end.
    std::uint16_t slot = 0;
    Vantor::Data::Decode(context, slot);
    Vantor::Data::Encode(image, values[slot]);
  }
};

/// The description of the step Undo reverts next.
std::wstring NewestDescription(const Network& network) {
  // Needs at least one filed step, since the older item is dereferenced without a check.
  return Text(Network::GetHistoryDescription(*network.GetOlder(*network.GetCurrent())));
}

class TransactionTest : public DocumentTest {
 protected:
  TransactionTest() { Replays().clear(); }

  Traced& AddTraced(Document& document, unsigned int key) {
    return Make<Traced>(document.Edit(), Vantor::Key32(key));
  }

  // Two modules under one network let a single transaction span several module blocks, and let a
  // test see whether an edit reached the wrong one.
  Document& first = AddDocument();
  Document& second = AddDocument();
};

TEST_F(TransactionTest, HistoryItemOfOneComponentEditHoldsExactlyItsRecord) {
  Number& number = second.AddNumber(Vantor::Key32(0x11223344u));
  // Set directly so that nothing is filed, which leaves one item in the history and gives the
  // record a before image of 5 rather than the initial 0.
  number.value_ = 5;
  number.Set(6, L"Gain");
  ASSERT_EQ(network->GetNumItem(), 1u);

  // The explicit length is needed because the text contains zero bytes; without it the string
  // would end at the first one.
  const std::string emptySet("\xEC\x08\x90\x2B\0\0\0\0", 8);
  const std::string record = std::string("\x02", 1) + Little(Vantor::Key32("Nodal::Testing::Number")) +
                             Little(0x11223344u) + Little(4u) + Little<std::uint16_t>(1) + Little(5) + Little(4u) +
                             Little<std::uint16_t>(1) + Little(6);
  // The property set appears twice, empty both times because the edit left it alone. Each variable
  // part is preceded by its size in bytes.
  const std::string block = Little(1u) + Little<std::uint16_t>(1) + Little(8u) + emptySet + Little(8u) + emptySet +
                            Little(static_cast<unsigned int>(record.size())) + record;
  // The description is counted in characters, not bytes: 4 for "Gain", which takes 8 bytes. The
  // block behind it is counted in bytes.
  const std::string item = Little<std::uint16_t>(4) + std::string("G\0a\0i\0n\0", 8) +
                           Little(static_cast<unsigned int>(block.size())) + block;
  // Comparing hex text makes a mismatch readable, as the raw bytes include unprintable ones.
  EXPECT_EQ(Hex(network->GetOlder(*network->GetCurrent())->GetBytes()), Hex(View(item)));
}

TEST_F(TransactionTest, UndoAndRedoReplayAComponentEditAndMoveTheEditCounter) {
  Number& number = first.AddNumber(Vantor::Key32(1u));
  number.Set(4);
  EXPECT_EQ(first.GetEditCounter(), 1u);
  network->Undo();
  EXPECT_EQ(number.value_, 0);
  EXPECT_EQ(first.GetEditCounter(), 0u);
  network->Redo();
  EXPECT_EQ(number.value_, 4);
  EXPECT_EQ(first.GetEditCounter(), 1u);
  // One line for the undo and one for the redo. A search from the end limited to position 0 finds
  // the text only if the line starts with it.
  ASSERT_EQ(CapturedLog().size(), 2u);
  EXPECT_EQ(CapturedLog()[0].text.rfind("OnUndoComponent ", 0), 0u) << CapturedLog()[0].text;
}

TEST_F(TransactionTest, RecordsCarryTheirContextToTheComponentsOwnImages) {
  Slots& slots = Make<Slots>(first.Edit(), Vantor::Key32(1u), Component::kPersistent);
  slots.Set(2, 7);
  slots.Set(1, 9);
  // The newest step goes first, so this reverts slot 1 from 9 to 0 and must leave the 7 in slot 2
  // untouched.
  network->Undo();
  EXPECT_EQ(slots.values[1], 0);
  EXPECT_EQ(slots.values[2], 7);
  network->Undo();
  EXPECT_EQ(slots.values[2], 0);
  network->Redo();
  network->Redo();
  EXPECT_EQ(slots.values[1], 9);
  EXPECT_EQ(slots.values[2], 7);
}

/// The edge cases of transactions, each a scenario and what the history
/// holds after it.
struct Scenario {
  const char* name;
  std::function<void(Network& network, Document& first, Document& second)> run;
};

TEST_F(TransactionTest, EdgeCasesOfJoiningRecordingAndFiling) {
  const Scenario scenarios[] = {
      {"a no-op edit files nothing and keeps the edit counter",
       [](Network& network, Document& first, Document&) {
         // A new number already holds 0, so the images before and after are equal and there is
         // nothing to file.
         first.AddNumber(Vantor::Key32(1u)).Set(0);
         EXPECT_EQ(network.GetNumItem(), 0u);
         EXPECT_EQ(first.GetEditCounter(), 0u);
       }},
      {"edits of the root module's own components are never recorded",
       [](Network& network, Document& first, Document&) {
         // The component is added to the root module itself instead of a document. The edit still
         // takes effect, but neither the history nor the root's edit counter moves.
         Number& number = Make<Number>(network.GetRoot().GetAccess(first.Edit()), Vantor::Key32(1u));
         number.Set(3);
         EXPECT_EQ(number.value_, 3);
         EXPECT_EQ(network.GetNumItem(), 0u);
         EXPECT_EQ(network.GetRoot().GetEditCounter(), 0u);
       }},
      {"a nested transaction joins the outer one, whose description wins",
       [](Network& network, Document& first, Document& second) {
         {
           const Transaction outer(network, L"Outer");
           first.AddNumber(Vantor::Key32(1u)).Set(1, L"Inner");
           // Destroyed before the outer transaction, as locals go in reverse order, so its closing
           // must not file anything yet.
           const Transaction inner(second, L"Inner too");
           second.AddNumber(Vantor::Key32(2u)).Set(2, L"Inner");
           EXPECT_EQ(network.GetNumItem(), 0u) << "nothing is filed while the outer one is open";
         }
         EXPECT_EQ(network.GetNumItem(), 1u);
         EXPECT_EQ(NewestDescription(network), L"Outer");
       }},
      {"a null transaction swallows the described ones that join it",
       [](Network& network, Document& first, Document&) {
         Number& number = first.AddNumber(Vantor::Key32(1u));
         {
           // Opened without a description. The described edit inside still changes the value, but
           // no step is filed and the edit counter stays at 0.
           const Transaction null(network);
           number.Set(8, L"Swallowed");
         }
         EXPECT_EQ(number.value_, 8);
         EXPECT_EQ(network.GetNumItem(), 0u);
         EXPECT_EQ(first.GetEditCounter(), 0u);
       }},
      {"a component record opened without a description opens a step described Unknown",
       [](Network& network, Document& first, Document&) {
         Number& number = first.AddNumber(Vantor::Key32(1u));
         {
           const Component::Record record(number);
           number.value_ = 1;
         }
         EXPECT_EQ(NewestDescription(network), L"Unknown");
       }},
      {"a cancelled transaction files only what it recorded after the cancel",
       [](Network& network, Document& first, Document& second) {
         Number& dropped = first.AddNumber(Vantor::Key32(1u));
         Number& kept = second.AddNumber(Vantor::Key32(2u));
         {
           const Transaction transaction(network, L"Cancelled");
           dropped.Set(1);
           // Cancelling discards the record of the first edit but does not revert its value, so
           // after the undo that number still holds 1 while the later edit goes back to 0.
           transaction.Get().Cancel();
           kept.Set(2);
         }
         ASSERT_EQ(network.GetNumItem(), 1u);
         network.Undo();
         EXPECT_EQ(dropped.value_, 1);
         EXPECT_EQ(kept.value_, 0);
       }},
      {"a change of the property set alone leaves no module block",
       [](Network& network, Document& first, Document&) {
         {
           // No component records anything here, and a changed property set is not enough by
           // itself to file a step.
           const Module::Transaction transaction(first, L"Properties");
           Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>::Set(first.GetPropertySet(), Vantor::Key32("k"),
                                                                           Vantor::Array<unsigned char>{1, 2});
         }
         EXPECT_EQ(network.GetNumItem(), 0u);
       }},
      {"a part that changed the property set alone goes back and forth with a later part that recorded",
       [](Network& network, Document& first, Document&) {
         using Blob = Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>;
         Number& number = first.AddNumber(Vantor::Key32(1u));
         {
           const Transaction edit(network, L"Edit");
           {
             // This part records nothing, yet its change must not get lost: the part after it
             // finds {1} already in place, and an undo that went back only to that state would
             // leave {1} behind instead of no entry.
             const Module::Transaction settings(first, L"Edit");
             Blob::Set(first.GetPropertySet(), Vantor::Key32("k"), Vantor::Array<unsigned char>{1});
           }
           const Module::Transaction slices(first, L"Edit");
           number.Set(5);
           Blob::Set(first.GetPropertySet(), Vantor::Key32("k"), Vantor::Array<unsigned char>{2});
         }
         ASSERT_EQ(network.GetNumItem(), 1u);
         // Serves as the fallback for a missing key, so a size of 0 after the undo means that the
         // entry is gone.
         const Vantor::Array<unsigned char> none;
         network.Undo();
         EXPECT_EQ(number.value_, 0);
         EXPECT_EQ(Blob::Get(first.GetPropertySet(), Vantor::Key32("k"), none).GetSize(), 0u)
             << "the property set as the edit found it";
         network.Redo();
         EXPECT_EQ(number.value_, 5);
         EXPECT_EQ(Blob::Get(first.GetPropertySet(), Vantor::Key32("k"), none), (Vantor::Array<unsigned char>{2}));
       }},
      {"a record of kind 3 makes undo and redo restore the property set",
       [](Network& network, Document& first, Document&) {
         using Blob = Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>;
         {
           Module::Transaction transaction(first, L"Properties");
           Vantor::Data::Encoder encoder(transaction.AquireArchive().GetBytes());
           // The single byte is the whole record. It gives the block something to file, so the
           // change of the property set is kept, unlike in the scenario where only the set
           // changes.
           Vantor::Data::Encode(encoder, static_cast<std::uint8_t>(3));
           Blob::Set(first.GetPropertySet(), Vantor::Key32("k"), Vantor::Array<unsigned char>{1, 2});
         }
         ASSERT_EQ(network.GetNumItem(), 1u);
         const Vantor::Array<unsigned char> none;
         network.Undo();
         EXPECT_EQ(Blob::Get(first.GetPropertySet(), Vantor::Key32("k"), none).GetSize(), 0u);
         network.Redo();
         EXPECT_EQ(Blob::Get(first.GetPropertySet(), Vantor::Key32("k"), none), (Vantor::Array<unsigned char>{1, 2}));
       }},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    // A network per scenario starts with an empty history and edit counters at 0, which the
    // absolute counts in the scenarios rely on. The trace above names the scenario in a failure.
    const Reference<Network, false> fresh(&Make<Network>(*pool));
    Document& a = Make<Document>(*fresh);
    a.Attach(fresh->GetRoot().GetAccess(a.Edit()));
    Document& b = Make<Document>(*fresh);
    b.Attach(fresh->GetRoot().GetAccess(b.Edit()));
    scenario.run(*fresh, a, b);
  }
}

TEST_F(TransactionTest, UndoReplaysModuleBlocksAndRecordsBackwardsAndRedoForwards) {
  Traced& a1 = AddTraced(first, 1);
  Traced& a2 = AddTraced(first, 2);
  Traced& b = AddTraced(second, 3);
  {
    const Transaction transaction(*network, L"Three");
    a1.Set(1);
    a2.Set(2);
    b.Set(3);
  }
  network->Undo();
  // The transaction filed 1 and 2 for the first module and 3 for the second. Undo takes the last
  // module first and, within the first module, the last record first.
  EXPECT_EQ(Replays(), (std::vector<unsigned int>{3, 2, 1}));
  EXPECT_EQ(a1.value_ + a2.value_ + b.value_, 0);
  // Without this the redo's keys would be appended to the three from the undo.
  Replays().clear();
  network->Redo();
  EXPECT_EQ(Replays(), (std::vector<unsigned int>{1, 2, 3}));
  EXPECT_EQ(a1.value_ + a2.value_ + b.value_, 6);
}

TEST_F(TransactionTest, ReplayOfAComponentThatIsGoneLogsItAndStillMovesTheEditCounter) {
  Number& number = first.AddNumber(Vantor::Key32(1u));
  number.Set(2);
  // The module stays in place, so its block is still found and only the lookup of the component
  // fails. The last digit in the log is 0 for the undo and 1 for the redo; the edit counter goes
  // from 1 to 0 and back to 1.
  number.Detach(first.Edit());
  network->Undo();
  network->Redo();
  EXPECT_EQ(CapturedLog(), (std::vector<LogLine>{{Vantor::Debug::kLogFailure, "* UNDO / REDO MISSING COMPONENT * 0"},
                                                 {Vantor::Debug::kLogFailure, "* UNDO / REDO MISSING COMPONENT * 1"}}));
  EXPECT_EQ(first.GetEditCounter(), 1u);
}

TEST_F(TransactionTest, ModuleBlockWhosePathNoLongerResolvesIsSkipped) {
  // The stored path gives no module once its module left the tree; the block
  // is skipped instead of being applied to whatever sits there now, or to
  // nothing at all.
  Number& kept = first.AddNumber(Vantor::Key32(1u));
  kept.value_ = 10;
  Number& gone = second.AddNumber(Vantor::Key32(1u));
  // Keeps the number alive after its document is detached, so its value can still be read below.
  const Reference<Number> held(&gone);
  gone.Set(5);
  second.Detach(second.Edit());
  network->Undo();
  EXPECT_EQ(kept.value_, 10);
  EXPECT_EQ(gone.value_, 5);
  // A module that cannot be found is passed over silently, whereas a missing component in a module
  // that is found gets logged.
  EXPECT_TRUE(CapturedLog().empty());
  network->Redo();
  EXPECT_EQ(kept.value_, 10);
}

TEST_F(TransactionTest, ContextValueIsTwoInsideATransactionAndRestoredAfterIt) {
  ASSERT_NE(TransactionContext::GetCurrent(), nullptr) << "the network library's";
  EXPECT_EQ(*TransactionContext::GetCurrent(), kContextLibrary);
  {
    // Even a transaction without a description raises the context value, and its destructor puts
    // the library's value back.
    const Transaction null(*network);
    ASSERT_NE(TransactionContext::GetCurrent(), nullptr);
    EXPECT_EQ(*TransactionContext::GetCurrent(), kContextTransaction);
  }
  EXPECT_EQ(*TransactionContext::GetCurrent(), kContextLibrary);
  EXPECT_EQ(network->GetOpenTransaction(), nullptr);
}

}  // namespace
}  // namespace Nodal::Testing
