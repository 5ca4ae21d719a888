/*
 * Tests how edits, decoded state and resets of a parameter component reach the values held in an
 * allocation. Edits go through a Transaction or the free functions, which round and limit the
 * value; a finished gesture may file an undo step. Saved state comes in through OnDecode, where
 * version 1 carries keys and version 0 legacy ids, and is matched to the allocation's parameters.
 * The tests read the values back and use the change counter, the pending mask and the captured log
 * to see what else happened.
 */
#include "audio/network/DynamicParameterSet.h"
#include "audio/network/tests/ParamTesting.h"

#include "framework/core/Signal.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace Nodal::Testing {
namespace {

using DSP::Integral32;
using Vantor::Key32;
using Vantor::Reference;

/// The notifications a parameter component's signal sends, in order.
class Heard {
 public:
  // The callback captures this object's address, so a Heard has to stay where it was built for as
  // long as it listens.
  explicit Heard(Param::Component& component)
      : mListener(component.GetSignal(),
                  [this](Param::Notification what, unsigned int index) { notes.emplace_back(what, index); }) {}
  // Declared before mListener, so the vector exists before a notification can arrive and is
  // destroyed after the listener.
  std::vector<std::pair<Param::Notification, unsigned int>> notes;

 private:
  Vantor::SignalListener<Param::Notification, unsigned int> mListener;
};

// The newest finished step is the item one older than the current one. At least one step must have
// been filed, since the older item is dereferenced directly.
std::wstring NewestDescription(const Network& network) {
  return Text(Network::GetHistoryDescription(*network.GetOlder(*network.GetCurrent())));
}

TEST_F(ParamTest, SetRealRoundsToTheStepTiesToEvenThenLimitsToTheRange) {
  struct Case {
    std::uint16_t index;
    bool fine;
    float value;
    float stored;
  };
  // Gain has a step of 0.5 and a range of -2 to 2: 1.3 is 2.6 steps, which rounds to 3 and gives
  // 1.5. Tune runs from 0 to 1 with a fine step of 0.00001, so 30000 is more steps than the
  // 2147483647 a signed 32-bit integer can hold; the count must not pass through one before the
  // limit applies.
  const Case cases[] = {
      {kTune, true, 0.123456f, 0.12346f},  // to 0.00001
      {kGain, false, 0.75f, 1.0f},         // 1.5 steps: the even neighbour is 2
      {kGain, false, 0.25f, 0.0f},         // 0.5 steps: the even neighbour is 0
      {kGain, false, 1.3f, 1.5f},          // the nearest step
      {kGain, false, 9.0f, 2.0f},          // the maximum
      {kGain, false, -9.0f, -2.0f},        // the minimum
      {kTune, true, 5.0f, 1.0f},
      {kTune, true, -3.0f, 0.0f},
      // 3e9 steps: rounding through a 32-bit integer wrapped to a negative
      // count, and the minimum was stored.
      {kTune, true, 30000.0f, 1.0f},
      {kTune, true, std::numeric_limits<float>::quiet_NaN(), 0.0f},  // no number: the minimum
  };
  // The stored value carries over from case to case. NaN follows a case that stored 1, so finding
  // 0 shows that the minimum was written and the old value not merely kept.
  for (const Case& test : cases) {
    Param::Component::Transaction transaction(component, test.index, false);
    transaction.SetReal(test.value, test.fine);
    // EXPECT_FLOAT_EQ allows a few units in the last place, as a step count times 0.00001 need not
    // have the same bits as the literal.
    EXPECT_FLOAT_EQ(Value(test.index).GetFloat(), test.stored) << test.value;
  }
}

TEST_F(ParamTest, SetDiscreteAndTheFreeFunctionsStayInTheIntegerRange) {
  {
    Param::Component::Transaction transaction(component, kVoices, false);
    transaction.SetDiscrete(40);
    EXPECT_EQ(Value(kVoices).GetInt(), 16);
    transaction.SetDiscrete(-2);
    EXPECT_EQ(Value(kVoices).GetInt(), 1);
    transaction.Reset();
    EXPECT_EQ(Value(kVoices).GetInt(), 4);
  }
  SetReal(component, kTune, 0.333333f);
  EXPECT_FLOAT_EQ(GetReal(component, kTune), 0.33333f);
  SetBool(component, kLoop, true);
  EXPECT_TRUE(GetBool(component, kLoop));
  // The allocation stores the 2 as given, without a range check. Flipping the lowest bit would
  // turn it into 3; a toggle that asks whether the value is zero gives 0.
  allocation->SetValueMT(kLoop, Integral32(2));
  ToggleBool(component, kLoop);
  EXPECT_EQ(Value(kLoop).GetInt(), 0) << "2 counts as on";
  allocation->SetValueMT(kMode, Integral32(2));
  EXPECT_EQ(Text(GetEnumValue(component, kMode)), L"C");
}

TEST_F(ParamTest, AGestureIsOneStepAndOneThatEndsWhereItBeganFilesNothing) {
  const unsigned int items = network->GetNumItem();
  {
    Param::Component::Transaction drag(component, kGain, true);
    // Adding 0.1f drifts, so the last pass has a value near 1.9 or near 2.0. Both round to 2.0,
    // since 1.9 is 3.8 steps of 0.5. The step is filed when the scope ends, which is why the items
    // are counted after it.
    for (float value = 0.0f; value <= 2.0f; value += 0.1f) drag.SetReal(value, false);
  }
  ASSERT_EQ(network->GetNumItem(), items + 1);
  EXPECT_EQ(NewestDescription(*network), L"Set Gain");
  EXPECT_EQ(document.GetEditCounter(), 1u);
  EXPECT_EQ(Value(kGain).GetFloat(), 2.0f);
  // A single undo returns to 0, the value before the whole drag, and not to one the drag passed
  // through.
  network->Undo();
  EXPECT_EQ(Value(kGain).GetFloat(), 0.0f);
  network->Redo();
  EXPECT_EQ(Value(kGain).GetFloat(), 2.0f);

  // Sampled after the undo and redo, so the check below does not depend on what they do to the
  // counter.
  const unsigned int counter = document.GetEditCounter();
  {
    // The redo left 2.0, so this gesture goes from 2 to 1 and back to 2. Only the values at its
    // start and end decide whether a step is filed.
    Param::Component::Transaction drag(component, kGain, true);
    drag.SetReal(1.0f, false);
    drag.SetReal(2.0f, false);
  }
  EXPECT_EQ(network->GetNumItem(), items + 1) << "back to the start: no step";
  EXPECT_EQ(document.GetEditCounter(), counter);
}

TEST_F(ParamTest, RecordOfAnEditHoldsTheParameterAndItsTwoValuesOnly) {
  SetReal(component, kTune, 0.25f);
  const auto& item = *network->GetOlder(*network->GetCurrent());
  Vantor::Array<unsigned char> expected;
  Vantor::Data::Encoder encoder(expected);
  // The explicit integer types settle how each argument is encoded. The two values go in as raw
  // bits, before and after: 0.5 is the default that the edit replaced.
  Vantor::Data::Detail::EncodeArgumentsR(encoder, static_cast<std::uint8_t>(2), component.GetClassKey(),
                                         component.GetKey(), Param::Component::kEditTag, std::uint16_t{kTune},
                                         Integral32(0.5f).GetBits(), Integral32(0.25f).GetBits());
  const std::string bytes = Bytes(item.GetBytes().GetView());
  // Guards the subtraction below: the sizes are unsigned, so a shorter item would wrap to an
  // offset past the end and substr would throw.
  ASSERT_GE(bytes.size(), expected.GetSize());
  EXPECT_EQ(Hex(View(bytes.substr(bytes.size() - expected.GetSize()))), Hex(expected.GetView()))
      << "the item ends with the record: kind, identity, context, before, after";
}

TEST_F(ParamTest, EveryGestureIsHeardAndASetToTheSameBitsMarksNothing) {
  Heard heard(component);
  const unsigned int changes = allocation->GetChangeCounter();
  {
    Param::Component::Transaction transaction(component, kVoices, true);
    transaction.SetDiscrete(4);
    EXPECT_EQ(allocation->GetChangeCounter(), changes) << "4 was there already";
    transaction.SetDiscrete(5);
    EXPECT_EQ(allocation->GetChangeCounter(), changes + 1);
  }
  using Note = std::pair<Param::Notification, unsigned int>;
  // Two kValueSet entries stand for two sets, though only the second changed anything: listeners
  // hear each set, while the change counter moves only with the stored bits.
  EXPECT_EQ(heard.notes, (std::vector<Note>{{Param::kEditBegins, kVoices},
                                            {Param::kValueSet, kVoices},
                                            {Param::kValueSet, kVoices},
                                            {Param::kEditEnds, kVoices}}));
}

TEST_F(ParamTest, SameKeysInOrderCopyTheValuesAndMarkAllPagesOnce) {
  allocation->TakePendingMask();
  const unsigned int changes = allocation->GetChangeCounter();
  CapturedLog().clear();
  Decode(1, Payload({{Key32("Gain"), Integral32(1.5f)},
                     {Key32("Tune"), Integral32(0.75f)},
                     {Key32("Loop"), Integral32(1)},
                     {Key32("Voices"), Integral32(9)},
                     {Key32("Mode"), Integral32(2)}}));
  EXPECT_EQ(Value(kGain).GetFloat(), 1.5f);
  EXPECT_EQ(Value(kVoices).GetInt(), 9);
  EXPECT_EQ(Value(kMode).GetInt(), 2);
  // Five values arrive, but the counter moves by one: the decode announces them together.
  EXPECT_EQ(allocation->GetChangeCounter(), changes + 1);
  EXPECT_EQ(allocation->TakePendingMask(), allocation->GetAllPagesMask());
  EXPECT_TRUE(CapturedLog().empty());
}

TEST_F(ParamTest, ValuesAreMatchedByKeyAndAMissingKeyGivesItsDefaultAndOneMissingLine) {
  allocation->SetValueMT(kTune, Integral32(0.9f));
  CapturedLog().clear();
  // There are as many entries as parameters, but in another order and with Gone where Tune is
  // lacking, so an equal count alone must not lead to a copy by position.
  Decode(1, Payload({{Key32("Voices"), Integral32(12)},
                     {Key32("Gone"), Integral32(77)},
                     {Key32("Gain"), Integral32(-1.0f)},
                     {Key32("Loop"), Integral32(1)},
                     {Key32("Mode"), Integral32(1)}}));
  EXPECT_EQ(Value(kVoices).GetInt(), 12);
  EXPECT_EQ(Value(kGain).GetFloat(), -1.0f);
  EXPECT_EQ(Value(kTune).GetFloat(), 0.5f) << "absent from the state: its default";
  // Gone, which no parameter has, is dropped without a line of its own; the log names only the
  // parameter left without a value.
  EXPECT_EQ(CapturedLog(), (std::vector<LogLine>{{Vantor::Debug::kLogTrace, "[missing] Tune"}}));
}

TEST_F(ParamTest, APayloadOfNoParametersGivesEveryOneItsDefault) {
  // Moves Tune off its default first, so that finding 0.5 shows a write and not an untouched
  // value.
  allocation->SetValueMT(kTune, Integral32(0.9f));
  // Copying its keys used to hand a null pointer to memcpy.
  Decode(1, Payload(std::vector<std::pair<Key32, Integral32>>()));
  EXPECT_EQ(Value(kTune).GetFloat(), 0.5f);
}

TEST_F(ParamTest, LegacyPayloadMapsItsIdsToKeysAndOneTooShortIsIgnored) {
  // Legacy ids hold the letters of the name, lowest byte first.
  const std::uint64_t gain = 'G' | 'a' << 8 | 'i' << 16 | static_cast<std::uint64_t>('n') << 24;
  Vantor::Array<unsigned char> payload;
  Vantor::Data::Encoder encoder(payload);
  // A 16-bit count comes first, then for each parameter a 64-bit id and 32 bits of value, 8 + 4 =
  // 12 bytes. The count is 1 here, and the letters of Gain make the id 0x6E696147.
  Vantor::Data::Detail::EncodeArgumentsR(encoder, std::uint16_t{1}, gain, Integral32(-0.5f).GetBits());
  Decode(0, payload);
  EXPECT_EQ(Value(kGain).GetFloat(), -0.5f);

  Param::Component::LegacyValues legacy;
  Vantor::Data::Decoder exported(payload.GetView());
  // The export reads the same bytes but leaves the ids unmapped, so the 64-bit id itself comes
  // back, and it has to consume the payload to its end.
  Param::Component::ExportLegacy64(exported, legacy);
  ASSERT_EQ(legacy.GetSize(), 1u);
  EXPECT_EQ(legacy[0].key, gain);
  EXPECT_TRUE(exported.AtEnd());

  const unsigned int changes = allocation->GetChangeCounter();
  // This leaves 11 bytes after the count where 12 are needed. Gain holds -0.5 already, so the
  // change counter is watched instead of the value.
  payload.SetSize(payload.GetSize() - 1);
  Decode(0, payload);
  EXPECT_EQ(allocation->GetChangeCounter(), changes) << "fewer than 12 bytes per parameter: nothing read";
}

TEST_F(ParamTest, EveryTruncatedPayloadChangesNothingAndReadsNothingPastItsEnd) {
  const Vantor::Array<unsigned char> payload = Payload({{Key32("Gain"), Integral32(1.5f)},
                                                        {Key32("Tune"), Integral32(0.75f)},
                                                        {Key32("Loop"), Integral32(1)},
                                                        {Key32("Voices"), Integral32(9)},
                                                        {Key32("Mode"), Integral32(2)}});
  for (std::uint16_t version : {std::uint16_t{1}, std::uint16_t{0}}) {
    // Runs from the empty payload to one byte short of the whole, so each prefix lacks something.
    // The counter is sampled anew for each, so a failure names the version and size that caused
    // it.
    for (unsigned int size = 0; size < payload.GetSize(); ++size) {
      // A copy of exactly the prefix, so the sanitizer sees a read past it.
      const Vantor::Array<unsigned char> prefix(Vantor::ArrayViewOfType<const unsigned char>(payload.GetData(), size));
      const unsigned int changes = allocation->GetChangeCounter();
      Decode(version, prefix);
      EXPECT_EQ(allocation->GetChangeCounter(), changes) << version << " " << size;
      EXPECT_EQ(Value(kTune).GetFloat(), 0.5f);
    }
  }
}

/// A document that maps legacy id 7 to the key of "Tune".
class LegacyDocument final : public Document {
 public:
  using Document::Document;
  // Answers only the request for the table of legacy ids and leaves other addresses to the base
  // class. The address also vouches for the type behind value: a void pointer carries none, so the
  // cast below must name the same type as the comparison.
  void OnGetProperty2(Vantor::Address address, void* value) override {
    if (address != Vantor::Address::Of<Param::Component::LegacyIds>(Param::Component::kLegacyIds)) {
      Document::OnGetProperty2(address, value);
      return;
    }
    static_cast<Param::Component::LegacyIds*>(value)->Retrieve(7) = Key32("Tune");
  }
};

TEST_F(ParamTest, LegacyIdsGoThroughTheModulesTable) {
  LegacyDocument& legacy = Make<LegacyDocument>(*network);
  legacy.Attach(network->GetRoot().GetAccess(legacy.Edit()));
  Param::Component& parameters = Make<Param::Component>(legacy.Edit(), Key32("Params"));
  // The new component is bound to the fixture's allocation, so Value shows what it decodes. The id
  // 7 spells no parameter's name, which leaves the document's table as the way to Tune.
  parameters.Populate(legacy.Edit(), *allocation);
  Vantor::Array<unsigned char> payload;
  Vantor::Data::Encoder encoder(payload);
  Vantor::Data::Detail::EncodeArgumentsR(encoder, std::uint16_t{1}, std::uint64_t{7}, Integral32(0.125f).GetBits());
  Vantor::Data::Decoder decoder(payload.GetView());
  parameters.OnDecode(0, decoder, false);
  EXPECT_EQ(Value(kTune).GetFloat(), 0.125f);
}

TEST_F(ParamTest, ResetGivesEveryDefaultAndMarksAllPages) {
  SetReal(component, kTune, 0.1f);
  // Takes the mark left by the edit, so that the mask checked below comes from Reset alone.
  allocation->TakePendingMask();
  component.Reset();
  EXPECT_EQ(Value(kTune).GetFloat(), 0.5f);
  EXPECT_EQ(allocation->TakePendingMask(), allocation->GetAllPagesMask());
}

TEST_F(ParamTest, SetFlagsReplacesTheDescriptionOnlyWhenTheFlagsChange) {
  // Keeps the address and not a copy, because identity is what tells a replaced description from
  // an untouched one. Gain's flags start at 0, so the first call below changes nothing.
  const Param::Properties* before = &allocation->GetDescription(kGain);
  SetFlags(document.Edit(), component, kGain, 0);
  EXPECT_EQ(&allocation->GetDescription(kGain), before);
  SetFlags(document.Edit(), component, kGain, 5);
  EXPECT_NE(&allocation->GetDescription(kGain), before);
  EXPECT_EQ(allocation->GetDescription(kGain).GetFlags(), 5u);
  EXPECT_EQ(Text(allocation->GetDescription(kGain).GetName()), L"Gain");
}

TEST_F(ParamTest, ViewShowsTheBoundAllocationsValues) {
  const Reference<Param::Component::View> empty(new (Vantor::Heap{}) Param::Component::View());
  EXPECT_EQ(empty->GetCount(), 0u);
  const Reference<Param::Component::View> view(new (Vantor::Heap{}) Param::Component::View(component));
  // A fatal check, since the next line indexes the values and needs the view to have them.
  ASSERT_EQ(view->GetCount(), static_cast<unsigned int>(kParamCount));
  EXPECT_EQ(view->GetValues()[kTune].GetFloat(), 0.5f);
}

TEST_F(ParamTest, DynamicSetDecodedBeforeItIsPopulatedGetsItsValuesThen) {
  Param::DynamicParameterSet& dynamic = Param::Component::CreateDynamic(document.Edit(), Key32("Dynamic"));
  const Vantor::Array<unsigned char> payload = Payload({{Key32("Voices"), Integral32(3)}});
  Vantor::Data::Decoder decoder(payload.GetView());
  // The set has no parameters yet to match the keys against, so the payload is kept as a stash
  // until Populate applies it.
  dynamic.OnDecode(1, decoder, false);
  EXPECT_TRUE(dynamic.HasStash());

  CapturedLog().clear();
  dynamic.Populate(document.Edit(), *allocation);
  EXPECT_FALSE(dynamic.HasStash());
  EXPECT_EQ(Value(kVoices).GetInt(), 3);
  EXPECT_EQ(CapturedLog().size(), 4u) << "the other four are missing from the stashed state";

  CapturedLog().clear();
  const Vantor::Array<unsigned char> whole = Payload({{Key32("Gain"), Integral32(1.0f)},
                                                      {Key32("Tune"), Integral32(0.5f)},
                                                      {Key32("Loop"), Integral32(0)},
                                                      {Key32("Voices"), Integral32(6)},
                                                      {Key32("Mode"), Integral32(0)}});
  Vantor::Data::Decoder same(whole.GetView());
  // The set is populated now, so this payload takes effect at once instead of waiting as a stash.
  dynamic.OnDecode(1, same, false);
  EXPECT_EQ(Value(kVoices).GetInt(), 6);
  EXPECT_TRUE(CapturedLog().empty()) << "the same count and keys bypass matching";
}

}  // namespace
}  // namespace Nodal::Testing
