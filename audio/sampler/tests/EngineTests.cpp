/*
 * Drives a sampler engine from the outside, through network variables, properties, stored objects
 * and note operations, and checks what arrives in its component, groups, voice blocks and pins.
 * Most tests use the fixture's engine, which has joined the fixture's network; those about
 * classes, shared tables or placeholder rates make engines of their own. A sample rate set on the
 * network is the usual lever: it recomputes the derived coefficients, rebuilds the groups'
 * processors and makes the groups take up a stored playback engine. Expected numbers are worked
 * out again here from times and rates, so a change to a formula in the engine has to be matched in
 * these tests.
 */
#include "audio/sampler/tests/SamplerTesting.h"

#include "audio/dsp/EnvelopeAHDSR.h"
#include "audio/dsp/Exp2Table.h"
#include "audio/dsp/SamplePlayerV4.h"
#include "audio/network/EventStream.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/core/Decoder.h"
#include "framework/core/ObjectOf.h"
#include "instrument/engine/InterfaceObject.h"
#include "instrument/engine/ParameterSets.h"
#include "instrument/engine/iDrumMap.h"
#include "services/nimbus/RecordKeys.h"

#include <cmath>
#include <string>
#include <vector>

namespace Sampler::Testing {
namespace {

using DSP::Integral32;
using V4 = Vantor::Vec::TypeV4;

// Settings are held once per voice lane, so a value common to the block has to appear in all four.
// The check does not stop at the first mismatch, and one run reports every lane that is off.
void ExpectLanes(const V4& cell, float value, const char* what) {
  for (int lane = 0; lane < 4; ++lane) EXPECT_FLOAT_EQ(cell[lane], value) << what << " lane " << lane;
}

// Matches a pin by the address of its stream class object, so only pins of exactly that class
// count. A pin whose class merely derives from it would be left out.
unsigned int CountPins(const Nodal::Core::Module::PinList& pins, const Vantor::ObjectClass& stream) {
  unsigned int count = 0;
  for (const Nodal::Core::Pin& pin : pins) count += pin.GetStreamClass().Get<0>() == &stream ? 1 : 0;
  return count;
}

TEST_F(SamplerTest, ANewEngineHasGroupZeroEightOutputsTheNullMapAndAPoolForItsVoices) {
  // Blocks hold four voices, so 30 voices round up to 8 blocks with 32 slots. The two extra slots
  // are capacity only: the polyphony test further down still stops at 30.
  EXPECT_EQ(engine.GetVoiceManager().GetNumBlock(), 8u) << "30 voices in blocks of four";
  EXPECT_EQ(engine.GetVoiceManager().GetSlotCapacity(), 32u);
  EXPECT_EQ(engine.GetInputs().GetCount(), 1u);
  EXPECT_EQ(engine.GetOutputs().GetCount(), 8u);
  EXPECT_EQ(Component().GetGroups().GetCount(), 1u);
  EXPECT_EQ(FirstGroup().GetIndex(), 0u);
  // Group 0 has already used index 0, so the counter stands one past it. After Clear, which leaves
  // no group at all, the same counter reads 0.
  EXPECT_EQ(Component().GetNextGroupIndex(), 1u);
  EXPECT_TRUE(Component().GetCurrentMap().IsA<ComponentImpl::NullMap>());
  EXPECT_TRUE(Component().GetCurrentMap().CheckOwnership(Vantor::Detail::NullInstance<DSP::Sample>::instance));
  EXPECT_EQ(engine.GetSessionFlags(), 0u);
  // An engine that has not joined a network reads 32 instead, as the placeholder test shows, so
  // this value depends on the fixture having attached the engine.
  EXPECT_EQ(Component().GetPolyphony(), 16u) << "attaching resets it to the configured polyphony";
  EXPECT_EQ(Component().GetNumOutput(), 8u);
  EXPECT_EQ(&Component().GetTables().GetEngineClass(), &TestClass());
  EXPECT_EQ(FirstGroup().GetParameters().GetKey(), Vantor::Key32(1u));
  EXPECT_EQ(FirstGroup().GetMatrix().GetKey(), Vantor::Key32(3u));
  // A default key resolves to the component's built-in engine as long as nothing is stored under
  // it. The comparison is by address: the same object has to come back, not an equal one.
  EXPECT_EQ(&Sampler::EngineX::Aquire(engine, Vantor::Key32()), &Component().GetStandardEngine());
  EXPECT_EQ(engine.GetEngineClass().GetChunkVersion(), 0x3000000u);
}

// A global because the class takes a plain function pointer, which cannot carry state. The table
// sharing test raises it too, so a test that counts has to reset it first.
int gConfigurations = 0;

// The voice count is a template argument so that each count yields its own function to point at.
// The zero check has to come before Configure fills the config, and maxVoices is written after it,
// so kVoices stands whatever Configure put there.
template <std::uint16_t kVoices>
void ConfigureVoices(Config& config) {
  ++gConfigurations;
  EXPECT_EQ(config.maxVoices, 0u) << "the config starts zeroed";
  Configure(config);
  config.maxVoices = kVoices;
}

// Voice counts round up to whole blocks: 1 voice takes 1 block, 5 voices take 2 (four and one), 32
// voices take 8 with none to spare.
TEST_F(SamplerTest, ThePoolHoldsTheConfiguredVoicesInBlocksOfFour) {
  gConfigurations = 0;
  // Static, so that the classes outlive every engine made from them in the loop.
  static Class one(43, L"One", Vantor::Key32("One"), 1, L"one", &ConfigureVoices<1>);
  static Class five(44, L"Five", Vantor::Key32("Five"), 1, L"fiv", &ConfigureVoices<5>);
  static Class full(45, L"Full", Vantor::Key32("Full"), 1, L"ful", &ConfigureVoices<32>);
  EXPECT_EQ(gConfigurations, 3) << "once per class, when it is built";
  const std::pair<Class*, unsigned int> cases[] = {{&one, 1}, {&five, 2}, {&full, 8}};
  for (const auto& [kind, blocks] : cases) {
    const Vantor::Reference<TestEngine> made(&MakeEngine(*kind));
    EXPECT_EQ(made->GetVoiceManager().GetNumBlock(), blocks) << kind->GetConfig().maxVoices;
  }
  // Still 3 after three engines were made: an engine reads the config its class already holds and
  // does not run the function again.
  EXPECT_EQ(gConfigurations, 3);
}

// The tables live as long as some engine of the class does. The class only knows where they are,
// so its pointer has to return to null when the inner scope drops both engines, or the third
// engine would pick up freed tables.
TEST_F(SamplerTest, EnginesOfAClassShareItsTablesUntilTheLastOneIsGone) {
  static Class kind(46, L"Shared", Vantor::Key32("Shared"), 1, L"shr", &ConfigureVoices<8>);
  EXPECT_EQ(kind.GetTables(), nullptr);
  {
    const Vantor::Reference<TestEngine> first(&MakeEngine(kind));
    Global* tables = kind.GetTables();
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(&first->GetComponent().GetTables(), tables);
    const Vantor::Reference<TestEngine> second(&MakeEngine(kind));
    EXPECT_EQ(&second->GetComponent().GetTables(), tables) << "the second engine builds none";
  }
  EXPECT_EQ(kind.GetTables(), nullptr) << "the class holds no reference";
  const Vantor::Reference<TestEngine> third(&MakeEngine(kind));
  ASSERT_NE(kind.GetTables(), nullptr) << "a later engine builds them anew";
  // Compared with the pointer read anew from the class. The address of the earlier tables would
  // prove nothing, as the allocator may hand out the same memory again.
  EXPECT_EQ(&third->GetComponent().GetTables(), kind.GetTables());
}

// Before any network variable arrives the component computes with a sample rate of 4, which gives
// a control rate of 4 / 4 = 1. Times then come to a single step, and a smoother's coefficient is 1
// - 0.01^(1/1) = 0.99.
TEST_F(SamplerTest, PlaceholderRatesHoldUntilTheNetworkDeliversItsOwn) {
  const Vantor::Reference<TestEngine> detached(&MakeEngine());
  const ComponentImpl& component = detached->GetComponent();
  EXPECT_EQ(component.GetSampleRate(), 4.0f);
  EXPECT_EQ(component.GetControlRate(), 1.0f);
  EXPECT_EQ(component.GetTempo(), 2.0f);
  EXPECT_EQ(component.GetTicksPerQuarterInverse(), 1.0f);
  EXPECT_EQ(component.GetSyncPair(0).Get<0>(), 0.0f);
  EXPECT_EQ(component.GetPolyphony(), 32u);
  for (unsigned int i = 0; i < ComponentImpl::kSmoothers; ++i)
    EXPECT_FLOAT_EQ(component.GetSmoother(i).coefficient, 0.99f) << "one step at the placeholder rate";
  const auto& gate = component.GetGateEnvParams();
  // With one step the exponent is used undivided. At a real rate it is divided by the number of
  // samples less one, as the next test does for 15 and 25 ms.
  const float decay = DSP::TableExp2(DSP::EnvelopeAHDSR<>::Parameters::st_ms2mult);
  ExpectLanes(gate.outputRate, 1.0f, "rate");
  ExpectLanes(gate.attackStep, 1.0f, "attack");
  ExpectLanes(gate.holdEnd, 1.0f, "hold end");
  ExpectLanes(gate.decayMult, decay, "decay");
  ExpectLanes(gate.releaseMult, decay, "release");
  ExpectLanes(gate.sustainLevel, 1.0f, "sustain");
  EXPECT_EQ(gate.chokeMult, 1.0f);
}

// One variable has to reach every value derived from it. The control rate is a quarter of the
// sample rate, 44100 / 4 = 11025, and smoothers, glide, LFOs and modulation envelopes count in its
// steps, while the gate and amplitude envelopes count in samples.
TEST_F(SamplerTest, SampleRateSetsTheQuarterRateSmoothersEnvelopesGroupsAndVoiceBlocks) {
  network->SetVariable(Engine::kSampleRate, Integral32(44100.0f));
  const ComponentImpl& component = Component();
  EXPECT_EQ(component.GetControlRate(), 11025.0f);
  const float times[] = {125.0f, 100.0f, 12.5f};
  for (unsigned int i = 0; i < 3; ++i) {
    // A smoother covers 99 % of the way in its time, so 0.01 is what remains after all steps. For
    // 12.5 ms that gives 1 - 0.01^(1/137.8125), about 0.0329 per step.
    const double steps = times[i] * 11025.0 / 1000.0;  // 12.5 ms: 137.8125 steps
    EXPECT_EQ(component.GetSmoother(i).time, times[i]);
    EXPECT_NEAR(component.GetSmoother(i).coefficient, 1.0 - std::pow(0.01, 1.0 / steps), 1e-6) << times[i];
  }
  // Exact equality works because 137812.5 and 137.8125 both fit a float without rounding. It also
  // shows that the step count keeps its fraction and is not cut to 137.
  EXPECT_EQ(137.8125f, 12.5f * component.GetControlRate() / 1000.0f);
  // A choke lasts 25 ms, so the exponent is spread over 44100 x 0.025 - 1 = 1101.5 samples. It is
  // computed in float and through TableExp2 because the comparisons with it are exact.
  const float choke = DSP::TableExp2(DSP::EnvelopeAHDSR<>::Parameters::st_ms2mult / (44100.0f * 0.025f - 1.0f));
  ExpectLanes(component.GetGateEnvParams().outputRate, 44100.0f, "gate rate");
  EXPECT_EQ(component.GetGateEnvParams().chokeMult, choke);
  // The gate's 15 ms release follows the rate: left at the placeholder
  // rate's one step it would cut a voice without envelope within samples.
  const float release = DSP::TableExp2(DSP::EnvelopeAHDSR<>::Parameters::st_ms2mult / (44100.0f * 0.015f - 1.0f));
  // 15 ms at this rate divide the exponent by 661.5 - 1 = 660.5, where the placeholder rate left
  // it undivided.
  ExpectLanes(component.GetGateEnvParams().releaseMult, release, "gate release");

  const GroupImpl& group = FirstGroup();
  ExpectLanes(group.GetControlRate(), 11025.0f, "control rate");
  // The glide time is 50 ms, which is 551.25 control steps and a coefficient of about 0.0083.
  const double glideSteps = 50.0 * 11025.0 / 1000.0;
  // The glide's power of two is the framework's fast approximation.
  for (int lane = 0; lane < 4; ++lane)
    EXPECT_NEAR(group.GetGlideCoefficient()[lane], 1.0 - std::pow(0.01, 1.0 / glideSteps), 2e-6) << "glide";
  // An LFO advances once per control step. At 1 Hz the phase step equals the step period, so 11025
  // steps make one full cycle.
  EXPECT_FLOAT_EQ(group.GetLfo(0).stepPeriod, 1.0f / 11025.0f);
  EXPECT_FLOAT_EQ(group.GetLfo(1).phaseStep, 1.0f / 11025.0f) << "rate 1 Hz";

  // The same 25 ms choke counted in control steps, 275.625 - 1 = 274.625. Using the sample rate
  // here would make a modulation envelope choke four times too slowly.
  const float modChoke = DSP::TableExp2(DSP::EnvelopeAHDSR<>::Parameters::st_ms2mult / (11025.0f * 0.025f - 1.0f));
  // This test starts no note, so the walk proves that idle blocks in the pool receive the rates
  // too and do not have to wait for a voice to start.
  for (const VoiceBlock& member : engine.GetComponent().GetVoiceManager()) {
    const auto& block = static_cast<const VoiceBlockImpl&>(member);
    EXPECT_FLOAT_EQ(block.rateScale, 1.0f / 44100.0f);
    ExpectLanes(block.ampEnvParams.outputRate, 44100.0f, "amp rate");
    EXPECT_EQ(block.ampEnvParams.chokeMult, choke);
    for (const auto& envelope : block.modEnvParams) {
      ExpectLanes(envelope.outputRate, 11025.0f, "mod rate");
      EXPECT_EQ(envelope.chokeMult, modChoke);
    }
    EXPECT_EQ(block.samplePlanes[0][2], DSP::SamplePlayerV4::st_null + 4);
    ExpectLanes(block.rangeLast, 1.0f, "end");
  }
}

// At 20 Hz the control rate is 5, and even the 125 ms smoother gets only 0.625 steps. The count is
// raised to 1, which gives 0.99; left at 0.625 the coefficient would come out near 0.9994.
TEST_F(SamplerTest, ARateTooLowForOneStepGivesOneStepAndTheFactorPointNineNine) {
  network->SetVariable(Engine::kSampleRate, Integral32(20.0f));
  for (unsigned int i = 0; i < ComponentImpl::kSmoothers; ++i)
    EXPECT_FLOAT_EQ(Component().GetSmoother(i).coefficient, 0.99f) << "5 x 125 / 1000 is below 1";
  for (int lane = 0; lane < 4; ++lane) EXPECT_NEAR(FirstGroup().GetGlideCoefficient()[lane], 0.99f, 2e-6) << "glide";
}

TEST_F(SamplerTest, PpqGivesTheEightTempoSyncPairs) {
  network->SetVariable(Engine::kPPQ, Integral32(384));
  // Each pair holds a length in ticks and its reciprocal in quarter notes, halving and doubling
  // from four bars of quarters downwards, so the product is always the PPQ: 6144 x 0.0625 = 384
  // and 48 x 8 = 384.
  const float expected[8][2] = {{6144, 0.0625f}, {3072, 0.125f}, {1536, 0.25f}, {768, 0.5f},
                                {384, 1.0f},     {192, 2.0f},    {96, 4.0f},    {48, 8.0f}};
  for (unsigned int i = 0; i < 8; ++i) {
    EXPECT_EQ(Component().GetSyncPair(i).Get<0>(), expected[i][0]) << i;
    EXPECT_EQ(Component().GetSyncPair(i).Get<1>(), expected[i][1]) << i;
  }
  EXPECT_EQ(Component().GetTicksPerQuarterInverse(), 1.0f / 384.0f);
}

/// An effect whose instances count their lives and remember their rate.
struct Counted {
  // Both statics exist because the processors create and own the instances, and the test never
  // gets hold of one. A count that stays too high means an instance was not destroyed.
  static inline int alive = 0;
  static inline float rate = 0.0f;
  Counted(float sampleRate, unsigned int, Nodal::VoiceFX::Callbacks&) {
    ++alive;
    rate = sampleRate;
  }
  ~Counted() { --alive; }
  V4 state = {};
};

// A new rate publishes new processors instead of changing the current ones, since the audio thread
// may be in the middle of a block with them. An old one is freed only by a publication that comes
// after its holder has released it.
TEST_F(SamplerTest, ARateChangeRebuildsTheGroupsProcessorsAndNoneIsFreedWhileTheAudioThreadHoldsIt) {
  Nodal::VoiceFX::Type& type = Component().GetTables().GetVoiceFXMap().AddType();
  type.key = Vantor::Key32("Counted");
  type.instanceSize = sizeof(Counted);
  type.construct = &Nodal::VoiceFX::Map::Construct<Counted>;
  type.destruct = &Nodal::VoiceFX::Map::Destruct<Counted>;
  GroupImpl& group = FirstGroup();
  Nodal::VoiceFX::SetSlot(group.GetVoiceFX(), 0, Nodal::VoiceFX::Slot{type.key, true, 0});
  Counted::alive = 0;

  network->SetVariable(Engine::kSampleRate, Integral32(48000.0f));
  EXPECT_EQ(Counted::alive, 8) << "one instance per voice block, for the new rate";
  EXPECT_EQ(Counted::rate, 48000.0f);
  // Comparing the masked value with the mask itself requires every bit of the mask, where a test
  // for non-zero would accept any one of them.
  EXPECT_EQ(group.GetBlockBits() & GroupImpl::kBlockVoiceFX, GroupImpl::kBlockVoiceFX);
  EXPECT_EQ(group.GetTriggerFlags() & GroupImpl::kTriggerVoiceFX, GroupImpl::kTriggerVoiceFX);

  // The audio thread's hold on the current processors, as a block takes it.
  Nodal::VoiceFX::Processor& held = group.GetVoiceFXProcessors().Retain();
  Nodal::Matrix::Processor& heldMatrix = group.GetMatrixProcessors().Retain();
  // The first processor is still retained, so its 8 instances stay and 8 new ones join them, which
  // makes 16.
  network->SetVariable(Engine::kSampleRate, Integral32(44100.0f));
  EXPECT_EQ(Counted::alive, 16) << "the held processor lives on beside the new one";
  EXPECT_EQ(&group.GetVoiceFXProcessors().GetCurrent() != &held, true);
  // Releasing frees nothing on the spot. The same rate sent again still publishes, and that
  // publication brings the count from 16 back to 8.
  held.Release();
  heldMatrix.Release();
  network->SetVariable(Engine::kSampleRate, Integral32(44100.0f));
  EXPECT_EQ(Counted::alive, 8) << "released by the audio thread: freed by the next publication";
  EXPECT_EQ(Counted::rate, 44100.0f);
  // The current one, and the first, which the group holds as the audio
  // side's until its first prepare step takes the current one over.
  EXPECT_EQ(group.GetMatrixProcessors().GetCount(), 2u);
}

/// A playback engine that counts the groups it is prepared for.
class CountingEngine final : public EngineX {
 public:
  // Keeps the indices in the order of the calls, so the test can check order, number and repeats
  // with one comparison.
  void Prepare(Group& group) override { prepared.push_back(group.GetIndex()); }
  std::vector<unsigned int> prepared;
};

// Storing an engine under the default key does not move the groups to it at once. The next refresh
// does, and the changed sample rate sets that off; creating a map then prepares every group once
// more.
TEST_F(SamplerTest, TheRefreshTakesTheStoredEngineAgainAndEveryMapPreparesItsGroups) {
  GroupImpl& second = GroupImpl::Of(Group::Create(engine));
  EXPECT_EQ(&FirstGroup().GetEngine(), &Component().GetStandardEngine()) << "a new group plays the built-in one";
  // A module new to the network hears the variables once more when it joins.
  network->SetVariable(Engine::kSampleRate, Integral32(44100.0f));
  auto& counting = *new (Vantor::Heap{}) CountingEngine();
  Vantor::Reference<Vantor::Object> stored(counting);
  engine.OnStoreObject(EngineX::AddressOf(Vantor::Key32()), stored);
  std::vector<unsigned int>& prepared = counting.prepared;

  network->SetVariable(Engine::kSampleRate, Integral32(48000.0f));
  EXPECT_EQ(&second.GetEngine(), &counting);
  EXPECT_EQ(prepared, (std::vector<unsigned int>{0, 1})) << "each group, in list order";
  // Emptied so that the next comparison sees only the calls that come from creating the map.
  prepared.clear();
  const unsigned int maps = Component().GetMaps().GetSize();
  const Map& map = engine.OnCreateMap();
  EXPECT_EQ(prepared, (std::vector<unsigned int>{0, 1}));
  ASSERT_EQ(map.GetGroups().GetSize(), 2u);
  EXPECT_EQ(map.GetGroups()[1], &second);
  EXPECT_EQ(Component().GetMaps().GetSize(), maps + 1) << "the component keeps every map it was given";
}

TEST_F(SamplerTest, PagesHaveTheirHeadingsAndSampleItsOwnKey) {
  Engine::Headings headings;
  engine.OnGetProperty2(Vantor::Address::Of<Engine::Headings>(Vantor::Key32()), &headings);
  // A heading is filed under the first parameter id of its section, apart from the FX page, which
  // has an id of its own. Sections of the modulation envelopes start 6 ids apart, those of the
  // LFOs 4 apart.
  const std::vector<std::pair<Vantor::Key32, std::wstring>> expected = {
      {kMainParamIDs[0], L"Main"},          {kMainParamIDs[6], L"Sample"},       {kFxPageID, L"FX"},
      {kAmpEnvParamIDs[0], L"Amp Envelope"}, {kXyParamIDs[0], L"XY Pad"},         {kModEnvParamIDs[0], L"Mod Env 1"},
      {kModEnvParamIDs[6], L"Mod Env 2"},    {kModEnvParamIDs[12], L"Mod Env 3"}, {kLfoParamIDs[0], L"LFO 1"},
      {kLfoParamIDs[4], L"LFO 2"},           {kLfoParamIDs[8], L"LFO 3"}};
  // The expected keys are distinct, so equal sizes together with every key being found leave no
  // room for an extra heading.
  ASSERT_EQ(headings.GetSize(), expected.size());
  for (const auto& [key, text] : expected) {
    // "Sample" used to be filed under the first amplitude-envelope id, so a
    // lookup by parameter id found only one of it and "Amp Envelope".
    const Vantor::WStringView* found = headings.SearchValue(key, nullptr);
    ASSERT_NE(found, nullptr) << Text(Vantor::WStringView(text.c_str()));
    EXPECT_EQ(Text(*found), text);
  }
  // Only neighbours are compared, which finds a repeated key when the entries lie in key order.
  for (unsigned int i = 1; i < headings.GetSize(); ++i)
    EXPECT_NE(headings[i - 1].key, headings[i].key) << "one heading per key";
}

/// A drum map with no elements.
class Kit final : public Plexa::Engine::iDrumMap {
 public:
  KeyRange GetKeyRange() const override { return {36, 0}; }
  void SetFocus(Vantor::Key32) override {}
  Vantor::Key32 GetFocus() const override { return {}; }
  Vantor::Array<Element> GetElements() const override { return {}; }
};

TEST_F(SamplerTest, TheContentTypeIsKitOnlyWithADrumMap) {
  const Vantor::Address address = Vantor::Address::Of<Vantor::CStringView>(Plexa::Nimbus::kModuleType);
  Vantor::CStringView type;
  engine.OnGetProperty2(address, &type);
  // The string is built from pointer and length, as a view need not end in a zero.
  EXPECT_EQ(std::string(type.GetData(), type.GetSize()), "Instrument");
  Kit kit;
  Plexa::Engine::DeclareInterface<Plexa::Engine::iDrumMap>(engine, kit);
  // The same address is asked again, so the answer has to follow the interfaces declared by now
  // and not the first reply.
  engine.OnGetProperty2(address, &type);
  EXPECT_EQ(std::string(type.GetData(), type.GetSize()), "Kit");
  engine.OnGetProperty2(address, nullptr);  // no output: nothing to answer into
}

TEST_F(SamplerTest, TheLegacyMapsAreCopiesOfTheTables) {
  Engine::LegacyGroupComponents groups;
  engine.OnGetProperty2(Vantor::Address::Of<Engine::LegacyGroupComponents>(Engine::kLegacyGroupComponents), &groups);
  ASSERT_EQ(groups.GetSize(), 256u);
  // The group index sits in the upper half of the key and in the upper 16 bits of the value: group
  // 9 maps to 9 x 65536 + 1 = 589825.
  EXPECT_EQ(*groups.SearchValue((std::uint64_t{9} << 32) + 0xEF9708AFu, nullptr), Vantor::Key32(9u * 65536u + 1u));
  Engine::LegacyGroupComponents names;
  engine.OnGetProperty2(Vantor::Address::Of<Engine::LegacyGroupComponents>(Engine::kLegacyParameterNames), &names);
  ASSERT_EQ(names.GetSize(), 7u);
  // Packs the seven characters of AEnvHld with the first in the lowest byte. The casts widen a
  // character before its shift, since shifting a 32-bit int by 32 or more is undefined.
  const std::uint64_t hold = 'A' | 'E' << 8 | 'n' << 16 | static_cast<std::uint64_t>('v') << 24 |
                             static_cast<std::uint64_t>('H') << 32 | static_cast<std::uint64_t>('l') << 40 |
                             static_cast<std::uint64_t>('d') << 48;
  EXPECT_EQ(*names.SearchValue(hold, nullptr), kAmpEnvParamIDs[1]);
}

TEST_F(SamplerTest, ParameterSetsAreNamedAfterTheGroupsAndFollowTheirLabels) {
  // Nine groups join group 0 to make ten, so a label with two digits exists and padding of the
  // others, such as Slice 01, would show.
  for (int i = 1; i < 10; ++i) Group::Create(engine);
  auto names = [this] {
    std::vector<std::wstring> texts;
    for (const Plexa::ParameterSet& set : Plexa::GetParameterSets(engine)) texts.push_back(Text(set.Get<1>().GetView()));
    return texts;
  };
  std::vector<std::wstring> texts = names();
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[0], L"Slice 1") << "index + 1, unpadded";
  EXPECT_EQ(texts[9], L"Slice 10");

  using Bytes = Vantor::ObjectOf<Vantor::Array<unsigned char>>;
  Vantor::Reference<Vantor::Object> label(new (Vantor::Heap{}) Bytes());
  // A label is stored as the packed bytes of a string, not as a string object, so the test packs
  // it the same way before handing it over.
  Vantor::Data::Detail::Packer<Vantor::WString>::Pack(L"Kick", static_cast<Bytes&>(*label).GetValue());
  FirstGroup().GetSettings().GetProperties().OnStoreObject(Vantor::Address::Of<Bytes>(kGroupLabel), label);
  EXPECT_EQ(names()[0], L"Kick") << "every query rebuilds the labels";

  const Vantor::Address address = Vantor::Address::Of<Vantor::Data::Dynamic>(Plexa::kParameterSetNamesKey);
  Vantor::Object* first = nullptr;
  Vantor::Object* second = nullptr;
  engine.OnQueryObject(address, first);
  engine.OnQueryObject(address, second);
  EXPECT_EQ(first, second) << "the stored names are refreshed in place";
}

// Clear empties the zones and the groups but leaves the session flags alone. The zone is made
// first so that there is something to remove, and the flag value differs from the 0 a new engine
// starts with.
TEST_F(SamplerTest, SessionFlagsNotifyTheModuleAndSurviveClear) {
  Zone& zone = *new (Vantor::Heap{}) Zone(Component(), *Wav("loop.wav"));
  (void)zone;
  unsigned int heard = 0;
  Vantor::SignalListener<unsigned int> listener(engine.GetChangeSignal(), [&heard](unsigned int) { ++heard; });
  engine.SetSessionFlags(0x5A);
  EXPECT_EQ(engine.GetSessionFlags(), 0x5Au);
  EXPECT_GT(heard, 0u);
  engine.Clear();
  EXPECT_EQ(engine.GetSessionFlags(), 0x5Au);
  EXPECT_TRUE(Component().GetZones().IsEmpty());
  EXPECT_TRUE(Component().GetGroups().IsEmpty());
  EXPECT_EQ(Component().GetDiscardedGroups().GetCount(), 2u) << "the first reset's and this clear's group 0";
  EXPECT_EQ(Component().GetNextGroupIndex(), 0u);
}

TEST_F(SamplerTest, OperationsReachTheComponent) {
  engine.PlayNote(60, 0.75f);
  engine.ReleaseNote(60);
  engine.PlayGroup(FirstGroup(), 0.5f);
  engine.ReleaseGroup(FirstGroup());
  // An assertion, because the lines below index the posted events and must not run with fewer than
  // four.
  ASSERT_EQ(Component().GetNumPosted(), 4u);
  const Nodal::ControlEvent& note = Component().GetPosted(0);
  EXPECT_EQ(note.length, 12u);
  EXPECT_EQ(note.type, Nodal::kEventTypeControlTrigger);
  // A note's id is the complement of its key cut to 16 bits: key 60 gives 0xFFC3. Group events
  // carry the group's index as id instead, and the complement keeps keys far away from such small
  // numbers.
  EXPECT_EQ(note.id, static_cast<std::uint16_t>(~60u));
  EXPECT_EQ(note.number, 60u);
  EXPECT_EQ(note.value, 0.75f);
  EXPECT_EQ(Component().GetPosted(1).type, Nodal::kEventTypeControlRelease);
  EXPECT_EQ(Component().GetPosted(2).type, ComponentImpl::kEventTypeGroupTrigger);
  EXPECT_EQ(Component().GetPosted(3).type, ComponentImpl::kEventTypeGroupRelease);
  EXPECT_EQ(Component().GetPosted(3).id, FirstGroup().GetIndex());
  EXPECT_NE(engine.GetDirtyFlags() & Nodal::Core::Module::kProcessDataChanged, 0) << "a refresh drains the ring";

  // Requests are clamped to the range from 1 to 30. The upper end is the configured voice count,
  // not the 32 slots of the pool.
  Component().SetPolyphony(0);
  EXPECT_EQ(Component().GetPolyphony(), 1u);
  Component().SetPolyphony(1000);
  EXPECT_EQ(Component().GetPolyphony(), 30u) << "no more than the pool's voices";
  engine.SetNumOutput(2);
  EXPECT_EQ(engine.GetOutputs().GetCount(), 2u);
  EXPECT_EQ(CountPins(engine.GetOutputs(), Nodal::StereoStream::kObjectType), 2u);
  engine.SetNumOutput(8);
  EXPECT_EQ(engine.GetOutputs().GetCount(), 8u);
}

// The count took every output for a bus: an event output behind the buses
// was removed as the last bus, and a new bus went behind it.
TEST_F(SamplerTest, OutputCountsChangeTheLastBusesAndLeaveAnEventOutputBehindThem) {
  // Index 0, the last end of the list.
  Nodal::Core::Pin* first = engine.GetOutputs().GetLast();
  // Constructing the pin with the engine's edit is enough to enter it in the outputs, so the walk
  // below finds one pin more than there are buses.
  new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(engine.Edit(), false);
  // Starting from 8 buses this shrinks, grows, shrinks to a single bus and grows back to the full
  // count, so removal and insertion are each tried twice beside the event output.
  for (const unsigned int count : {3u, 6u, 1u, 8u}) {
    SCOPED_TRACE(count);
    engine.SetNumOutput(count);
    EXPECT_EQ(CountPins(engine.GetOutputs(), Nodal::StereoStream::kObjectType), count);
    EXPECT_EQ(engine.GetOutputs().GetLast(), first) << "bus 0 stays";
    unsigned int at = 0;
    for (const Nodal::Core::Pin& pin : engine.GetOutputs()) {
      const bool bus = pin.GetStreamClass().Get<0>() == &Nodal::StereoStream::kObjectType;
      // With a count of 3, pins 0 to 2 have to be buses and pin 3 the event output, and the walk
      // ends at 4.
      EXPECT_EQ(bus, at < count) << "pin " << at << ": the buses first, the event output behind them";
      ++at;
    }
    EXPECT_EQ(at, count + 1);
  }
}

}  // namespace
}  // namespace Sampler::Testing
