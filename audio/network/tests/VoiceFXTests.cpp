/*
 * Checks how a list of voice effect slots drives a page of generic parameters, and how a processor
 * turns the slots into chains of effect instances. The fixture puts a four-slot page between two
 * ordinary parameters, so a write outside the page shows up in a neighbour. Tests edit slots
 * through the component, read names and values back from the allocation, and call Build for a
 * processor made from the slots as they then stand. The Counting effect reports through static
 * counters, which the tests share.
 */
#include "audio/network/VoiceFXComponent.h"
#include "audio/network/VoiceFXMap.h"
#include "audio/network/VoiceFXProcessor.h"
#include "audio/network/tests/ParamTesting.h"

#include "framework/testing/AudioThreadCounter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Nodal::Testing {
namespace {

using VoiceFX::Instance;
using VoiceFX::Slot;
using VoiceFX::V4;

/// An effect that counts its lives and what it was built with.
struct Counting {
  // The counters are static because the processor creates and destroys the instances out of the
  // test's reach. The fixture resets constructs and destructs; a test that reads processed must
  // zero it first.
  static inline int constructs = 0;
  static inline int destructs = 0;
  static inline float rate = 0.0f;
  static inline unsigned int options = 0;
  static inline unsigned int processed = 0;

  // Sets the stereo callback only. The chain test also calls Update and InitVoice on these
  // instances, so both must already be callable before this constructor runs.
  Counting(float sampleRate, unsigned int optionBits, VoiceFX::Callbacks& callbacks) {
    ++constructs;
    rate = sampleRate;
    options = optionBits;
    callbacks.ProcessStereo = &Process;
  }
  ~Counting() { ++destructs; }

  // Receives the instance as untyped data, so the cast holds only for memory that
  // Construct<Counting> built. The gain halves before it is applied: the first call scales the
  // left channel by 0.5, the second by 0.25.
  static void Process(void* data, DSP::Stereo<V4>* samples, unsigned int count) noexcept {
    auto& self = *static_cast<Counting*>(data);
    self.gain = self.gain * 0.5f;
    for (unsigned int i = 0; i < count; ++i) samples[i].left *= self.gain;
    ++processed;
  }

  // A four-lane vector, so the instance data needs the alignment that the lifetime test checks.
  V4 gain = {1.0f, 1.0f, 1.0f, 1.0f};
};

class VoiceFXTest : public DocumentTest {
 protected:
  static constexpr Vantor::Key32 kLP{"LP"};
  static constexpr Vantor::Key32 kHP{"HP"};
  static constexpr Vantor::Key32 kShape{"Shape"};
  static constexpr Vantor::Key32 kCounting{"Counting"};
  /// The page's place: one parameter before it, one after it.
  static constexpr unsigned int kPageStart = 1;
  // The page holds four slots of two parameters, so it covers indices 1 to 8 and the next
  // parameter is at 9.
  static constexpr unsigned int kAfterPage = kPageStart + 8;

  VoiceFXTest() {
    AddType(kLP, {L"Cutoff", L"Resonance"}, {0.7f, 0.2f});
    AddType(kHP, {L"Cutoff", L"Resonance"}, {0.1f, 0.3f});
    AddType(kShape, {L"Drive", L"Mix"}, {0.3f, 1.0f});
    VoiceFX::Type& counting = AddType(kCounting, {L"Amount", L"Y"}, {0.5f, 0.5f});
    // Rounds the size up to a multiple of 16, so what follows the data stays aligned: 16 stays 16,
    // while 20 would become 32.
    counting.instanceSize = (sizeof(Counting) + 15) / 16 * 16;
    counting.construct = &VoiceFX::Map::Construct<Counting>;
    counting.destruct = &VoiceFX::Map::Destruct<Counting>;
    counting.stereo = true;
    Counting::constructs = Counting::destructs = 0;

    // The order of these calls fixes the indices: Gain takes 0, the page 1 to 8 and Attack 9.
    // Adding Attack before the page would break kPageStart and kAfterPage.
    allocation->AddParam(document.Edit(), 1, Vantor::Key32("Gain"), Real(L"Gain", 0.0f));
    EXPECT_EQ(slots.CreatePage(*allocation, 4), 8u);
    allocation->AddParam(document.Edit(), 8, Vantor::Key32("Attack"), Real(L"Attack", 0.0f));
    parameters.Populate(document.Edit(), *allocation);
  }

  // The object is created on the heap and has no owner here; the callers hand it straight to the
  // allocation or to an effect type.
  static Param::Properties& Real(const wchar_t* name, float defaultValue) {
    return *new (Vantor::Heap{}) Param::Properties(Vantor::WString(name), 0.0f, 1.0f, 0.0f, defaultValue, *kAsReal, 3);
  }

  // defaults must be at least as long as names, since the loop runs over names and reads both at
  // the same index.
  VoiceFX::Type& AddType(Vantor::Key32 key, std::vector<const wchar_t*> names, std::vector<float> defaults) {
    VoiceFX::Type& type = map->AddType();
    type.key = key;
    for (unsigned int j = 0; j < names.size(); ++j) type.parameters[j] = &Real(names[j], defaults[j]);
    return type;
  }

  // Turns a slot and its parameter into an allocation index: slot 1, parameter 0 reads index 1 + 2
  // + 0 = 3.
  float Value(unsigned int slot, unsigned int parameter) const {
    return allocation->GetValue(kPageStart + 2 * slot + parameter).GetFloat();
  }
  std::wstring Name(unsigned int index) const { return Text(allocation->GetDescription(index).GetName()); }

  Vantor::Reference<VoiceFX::Processor> Build(unsigned int blocks = 3, float rate = 44100.0f) {
    return Vantor::Reference<VoiceFX::Processor>(new (Vantor::Heap{})
                                                     VoiceFX::Processor(document.Edit(), slots, blocks, rate));
  }

  // Members are initialised in this order, and the slots component needs the map, the document and
  // the parameter component, so it must come after them.
  Vantor::Reference<VoiceFX::Map> map{new (Vantor::Heap{}) VoiceFX::Map(2, 4)};
  Document& document = AddDocument();
  Param::Component& parameters = Make<Param::Component>(document.Edit(), Vantor::Key32("Params"));
  VoiceFX::Component& slots = Make<VoiceFX::Component>(document.Edit(), *map, parameters, Vantor::Key32("Slots"));
  Vantor::Reference<Param::Allocation> allocation{new (Vantor::Heap{}) Param::Allocation(10)};
};

TEST_F(VoiceFXTest, PageHoldsTwoGenericParametersPerSlotUnderItsKeysAndIsMadeOnce) {
  EXPECT_EQ(slots.GetPageStart(), kPageStart);
  for (unsigned int i = 0; i < 4; ++i) {
    for (unsigned int j = 0; j < 2; ++j) {
      const unsigned int index = kPageStart + 2 * i + j;
      // The keys of one slot differ by 1 and those of neighbouring slots by 33, so the eight keys
      // are distinct.
      EXPECT_EQ(allocation->GetKey(index).GetValue(), 2089085027u + 33u * (49u + i) + 65u + j);
      EXPECT_EQ(allocation->GetPageMask(index), 4u);
      EXPECT_EQ(Name(index), j == 0 ? L"X" : L"Y");
      EXPECT_EQ(allocation->GetValue(index).GetFloat(), 0.5f);
    }
  }
  EXPECT_EQ(Text(allocation->GetDescription(kPageStart).GetValueLabel(DSP::Integral32(0.25f))), L"25.0%");
  // A second request adds nothing and returns 0, so the count stays at 1 + 8 + 1 = 10.
  EXPECT_EQ(slots.CreatePage(*allocation, 4), 0u);
  EXPECT_EQ(allocation->GetCount(), 10u);
  EXPECT_EQ(slots.GetPage().GetSize(), 8u);
  // The page is a window into the allocation's own values, not a copy of them.
  EXPECT_EQ(slots.GetPage().GetData(), allocation->GetValues() + kPageStart);
}

TEST_F(VoiceFXTest, TypeChangeKeepsValuesOfEqualNamesResetsOthersAndUndoRestoresBoth) {
  VoiceFX::SetSlot(slots, 0, Slot{kLP, true, 0});
  EXPECT_EQ(Name(kPageStart), L"Cutoff");
  EXPECT_EQ(Value(0, 0), 0.7f) << "X became Cutoff: reset to its default";
  SetReal(parameters, kPageStart, 0.4f);
  SetReal(parameters, kPageStart + 1, 0.9f);

  // HP has defaults of its own, 0.1 and 0.3, so finding 0.4 and 0.9 afterwards proves that the
  // values were kept and not reset.
  slots.SetSlot(0, Slot{kHP, true, 0});
  EXPECT_FLOAT_EQ(Value(0, 0), 0.4f) << "the same names keep their values";
  EXPECT_FLOAT_EQ(Value(0, 1), 0.9f);

  // Counted after the earlier edits, so the difference covers the change to kShape alone.
  const unsigned int items = network->GetNumItem();
  slots.SetSlot(0, Slot{kShape, true, 1});
  EXPECT_EQ(network->GetNumItem(), items + 1) << "slot and values are one step";
  EXPECT_EQ(Name(kPageStart), L"Drive");
  EXPECT_EQ(Value(0, 0), 0.3f);
  EXPECT_EQ(Value(0, 1), 1.0f);

  network->Undo();
  EXPECT_EQ(slots.GetSlot(0), (Slot{kHP, true, 0}));
  EXPECT_EQ(Name(kPageStart + 1), L"Resonance");
  // Undo brings back the edited 0.4, not HP's default of 0.1, so the step must hold the old values
  // as well as the old slot.
  EXPECT_FLOAT_EQ(Value(0, 0), 0.4f);
  EXPECT_FLOAT_EQ(Value(0, 1), 0.9f);
  network->Redo();
  EXPECT_EQ(slots.GetSlot(0), (Slot{kShape, true, 1}));
  EXPECT_EQ(Value(0, 0), 0.3f);
}

TEST_F(VoiceFXTest, SettingSlotThreeOfOneGrowsTheListWithEmptyEnabledSlots) {
  slots.SetNumSlot(1);
  // The free SetSlot lengthens the list when the index lies past its end. Tests that use the
  // member SetSlot make sure beforehand that the slot exists.
  VoiceFX::SetSlot(slots, 3, Slot{kShape, false, 2});
  ASSERT_EQ(slots.GetNumSlot(), 4u);
  EXPECT_EQ(slots.GetSlot(1), (Slot{Vantor::Key32(), true, 0}));
  EXPECT_EQ(slots.GetSlot(2), (Slot{Vantor::Key32(), true, 0}));
  EXPECT_EQ(slots.GetSlot(3), (Slot{kShape, false, 2}));
  EXPECT_FALSE(VoiceFX::GetSlot(slots, 3).enabled) << "a disabled slot reads disabled";
  // Reading past the end gives an empty disabled slot, unlike the empty slots made by growing,
  // which are enabled.
  EXPECT_EQ(VoiceFX::GetSlot(slots, 7), (Slot{Vantor::Key32(), false, 0}));
}

TEST_F(VoiceFXTest, OnlyActiveSlotsOfAnEnabledComponentGetInstances) {
  slots.SetNumSlot(4);
  slots.SetSlot(0, Slot{kShape, false, 0});             // disabled
  slots.SetSlot(1, Slot{Vantor::kZeroKey, true, 0});    // type 0
  slots.SetSlot(3, Slot{Vantor::Key32("Gone"), true, 0});  // unknown: the null type
  // Slot 2 stays empty and enabled: the null type too.
  auto processor = Build();
  // Slots 0 and 1 drop out, which leaves 2 and 3. Both have the null type, so a block needs two
  // bare overheads and no effect data.
  EXPECT_EQ(processor->GetNumActive(), 2u);
  EXPECT_TRUE(processor->IsActive());
  EXPECT_FALSE(processor->IsStereo());
  EXPECT_EQ(processor->GetBytesPerBlock(), 2 * Instance::kOverhead);
  const Instance& first = *processor->GetChain(0);
  // The base counts from the start of the page, not of the allocation: slot 2 gives 2 * 2 = 4,
  // which is allocation index 5.
  EXPECT_EQ(first.parameterBase, 4u) << "slot 2";
  EXPECT_EQ(first.stride, Instance::kOverhead);

  slots.Enable(false);
  processor = Build();
  EXPECT_FALSE(processor->IsActive()) << "a disabled component has no instances";
  EXPECT_EQ(processor->GetBytesPerBlock(), 0u);
}

TEST_F(VoiceFXTest, EveryInstanceIsBuiltForTheRateAndOptionsAndDestroyedOnce) {
  VoiceFX::SetSlot(slots, 0, Slot{kLP, true, 0});
  VoiceFX::SetSlot(slots, 2, Slot{kCounting, true, 5});  // slot 1 empty: a null instance between
  {
    const auto processor = Build(3, 48000.0f);
    ASSERT_EQ(processor->GetNumActive(), 3u);
    EXPECT_EQ(Counting::constructs, 3) << "one per block";
    EXPECT_EQ(Counting::rate, 48000.0f);
    EXPECT_EQ(Counting::options, 5u);
    EXPECT_TRUE(processor->IsStereo());
    for (unsigned int block = 0; block < 3; ++block) {
      // The chain follows slot order: LP, the null instance of slot 1, then Counting, two steps
      // from the head.
      Instance* counting = processor->GetChain(block)->GetNext()->GetNext();
      EXPECT_EQ(counting->parameterBase, 4u);
      EXPECT_EQ(counting->stride, (sizeof(Counting) + 15) / 16 * 16 + Instance::kOverhead);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(counting->GetData()) % 16, 0u);
      EXPECT_EQ(static_cast<unsigned char*>(counting->GetData()) - reinterpret_cast<unsigned char*>(counting), 48);
    }
    // The chains of all blocks lie in one run of memory, each GetBytesPerBlock after the one
    // before.
    EXPECT_EQ(processor->GetChain(1),
              reinterpret_cast<Instance*>(reinterpret_cast<unsigned char*>(processor->GetChain(0)) +
                                          processor->GetBytesPerBlock()));
    // Nothing may be destroyed while the processor lives; its only reference ends with this scope,
    // and the three instances go with it.
    EXPECT_EQ(Counting::destructs, 0);
  }
  EXPECT_EQ(Counting::destructs, 3);
}

TEST_F(VoiceFXTest, DecodingSetsSlotsAndDescriptionsButNeverValues) {
  slots.SetNumSlot(4);
  slots.SetSlot(1, Slot{kLP, true, 0});
  SetReal(parameters, kPageStart + 2, 0.123f);
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  slots.Encode(encoder);
  const std::string block = Bytes(bytes.GetView());
  // The 4 bytes fit the 16-bit value, 8-bit slot count and flag that the hand-made payloads below
  // write before their slots.
  EXPECT_EQ(block.size(), 6u + 4u + 4u * Slot::kSize);

  slots.SetNumSlot(1);
  slots.SetSlot(0, Slot{kShape, true, 3});
  // A third value tells the outcomes apart: 0.123 would mean decoding restored the value, 0.7 that
  // it reset it to Cutoff's default, and 0.9 that it left it alone.
  SetReal(parameters, kPageStart + 2, 0.9f);
  Vantor::Data::Decoder decoder(View(block));
  slots.Decode(decoder, false);
  ASSERT_EQ(slots.GetNumSlot(), 4u);
  EXPECT_EQ(slots.GetSlot(1), (Slot{kLP, true, 0}));
  EXPECT_EQ(Name(kPageStart), L"X") << "slot 0 is empty again";
  EXPECT_EQ(Name(kPageStart + 2), L"Cutoff");
  EXPECT_FLOAT_EQ(Value(1, 0), 0.9f) << "values come with the parameter component's block";

  // Fewer slots in the block: the extra ones go.
  Vantor::Array<unsigned char> shorter;
  Vantor::Data::Encoder two(shorter);
  Vantor::Data::Detail::EncodeArgumentsR(two, std::uint16_t{0}, std::uint8_t{2}, true);
  Vantor::Data::Encode(two, Slot{kHP, true, 0});
  Vantor::Data::Encode(two, Slot{kHP, false, 0});
  Vantor::Data::Decoder fewer(shorter.GetView());
  slots.OnDecode(1, fewer, false);
  EXPECT_EQ(slots.GetNumSlot(), 2u);
  EXPECT_FALSE(fewer.IsFailed());

  // A count the block cannot hold keeps the whole slots and fails the decoder
  // (headerless legacy data went on reading at the wrong place).
  Vantor::Array<unsigned char> cut;
  Vantor::Data::Encoder three(cut);
  // Announces three slots but supplies one, so decoding runs out of data at the second.
  Vantor::Data::Detail::EncodeArgumentsR(three, std::uint16_t{0}, std::uint8_t{3}, true);
  Vantor::Data::Encode(three, Slot{kLP, true, 0});
  Vantor::Data::Decoder damaged(cut.GetView());
  slots.OnDecode(1, damaged, false);
  EXPECT_EQ(slots.GetNumSlot(), 1u);
  EXPECT_TRUE(damaged.IsFailed());
}

TEST_F(VoiceFXTest, SlotsBeyondTheMapsFourKeepTheirPlaceButTouchNoOtherParameter) {
  // Six slots of a stored list: slots 4 and 5 used to be bound to parameters
  // past the page (the amplitude envelope's, or past the allocation), and to
  // get instances whose parameter base read past the slot values.
  Vantor::Array<unsigned char> payload;
  Vantor::Data::Encoder encoder(payload);
  Vantor::Data::Detail::EncodeArgumentsR(encoder, std::uint16_t{0}, std::uint8_t{6}, true);
  // Only the two extra slots name Counting, so a construct count of 0 proves that neither got an
  // instance.
  for (unsigned int i = 0; i < 6; ++i) Vantor::Data::Encode(encoder, Slot{i < 4 ? kLP : kCounting, true, 0});
  Vantor::Data::Decoder decoder(payload.GetView());
  slots.OnDecode(1, decoder, false);
  EXPECT_EQ(slots.GetNumSlot(), 6u);
  EXPECT_EQ(Name(kAfterPage), L"Attack");
  // Slot 4 would map to index 1 + 2 * 4 = 9, which is Attack, and slot 5 to 11, past the ten
  // parameters.
  VoiceFX::SetSlot(slots, 5, Slot{kShape, true, 0});
  EXPECT_EQ(Name(kAfterPage), L"Attack");
  EXPECT_EQ(allocation->GetValue(kAfterPage).GetFloat(), 0.0f);

  const auto processor = Build(1);
  EXPECT_EQ(processor->GetNumActive(), 4u);
  EXPECT_EQ(Counting::constructs, 0);
  Vantor::Array<unsigned char> saved;
  Vantor::Data::Encoder again(saved);
  slots.OnEncode(again);
  EXPECT_EQ(saved.GetSize(), payload.GetSize()) << "the extra slots are saved as they came";
}

TEST_F(VoiceFXTest, AFourSlotChainRunsWithoutAllocatingOrLocking) {
  for (unsigned int i = 0; i < 4; ++i) VoiceFX::SetSlot(slots, i, Slot{kCounting, true, 0});
  const auto processor = Build(2);
  alignas(16) DSP::Stereo<V4> samples[4] = {};
  alignas(16) V4 modulation[8] = {};
  const float values[8] = {};
  const V4 pitch = {};
  Counting::processed = 0;
  // Starts after Build, which allocates, and stops before the expectations, so that only the
  // processing loop is counted.
  Vantor::Testing::AudioThreadCounter counter;
  for (unsigned int step = 0; step < 1000; ++step) {
    Instance* fx = processor->GetChain(step % 2);
    for (unsigned int i = 0; i < processor->GetNumActive(); ++i, fx = fx->GetNext()) {
      // The four bases are 0, 2, 4 and 6, so the eight-entry arrays are just large enough for two
      // parameters per slot.
      fx->callbacks.Update(fx->GetData(), pitch, values + fx->parameterBase, modulation + fx->parameterBase);
      fx->callbacks.InitVoice(fx->GetData(), step % 4);
      fx->callbacks.ProcessStereo(fx->GetData(), samples, 4);
    }
  }
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  // 1000 steps through four instances make 4000 calls, spread evenly over the two blocks.
  EXPECT_EQ(Counting::processed, 4000u);
}

}  // namespace
}  // namespace Nodal::Testing
