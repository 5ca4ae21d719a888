/*
 * Pins the values of the sampler's shared tables: parameter descriptions, keys, legacy names,
 * effect types, modulation sources and destinations, and the text shown and parsed for times and
 * speeds. The SamplerTest cases read the tables of the fixture's own component, or acquire a
 * Global for a Class whose configure function sets the counts under test. Initialisers instead
 * attaches an engine of the full class and pushes connections through one group's matrix,
 * refreshing it before the flags are read. The GlobalText cases need no engine, since Shown and
 * Parsed take plain function pointers.
 */
#include "audio/sampler/tests/SamplerTesting.h"

#include "audio/network/Library.h"
#include "audio/sampler/Global.h"
#include "audio/sampler/ParamIDs.h"
#include "audio/sampler/VoiceBlockImpl.h"
#include "instrument/engine/ParamFactories.h"

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Sampler::Testing {
namespace {

using DSP::Integral32;
using Nodal::Param::Properties;

/// A class with every source the tables know: three envelopes, LFOs and
/// tables, two note and random sources, the XY pad.
void ConfigureFull(Config& config) {
  // The base configuration has to come first: the assignments after it override single fields, and
  // called last it could overwrite them.
  Configure(config);
  config.maxVoices = 8;
  config.hasXyPad = 1;
  config.noteSourceCount = 2;
  config.modEnvCount = 3;
  config.lfoCount = 3;
  config.tableSourceCount = 3;
}

// The function-local static gives every caller the same Class object, built on first use and alive
// until the program ends, so references to it stay valid across tests.
Class& FullClass() {
  static Class kind(50, L"Full", Vantor::Key32("Full"), 1, L"ful", &ConfigureFull);
  return kind;
}

// The counts are template arguments because Class takes a plain function pointer, which can't
// carry run-time values. Each pair of counts makes its own function. The table count stays at one,
// so its name can be checked in the unnumbered form next to numbered LFOs.
template <std::uint8_t kEnvelopes, std::uint8_t kLfos>
void ConfigureCounts(Config& config) {
  Configure(config);
  config.modEnvCount = kEnvelopes;
  config.lfoCount = kLfos;
  config.tableSourceCount = 1;
}

// Copies by pointer and length, so the result doesn't depend on a terminator and outlives the
// view.
std::wstring Wide(Vantor::WStringView text) { return std::wstring(text.GetData(), text.GetSize()); }

// Names come back in index order, which is the order the expected lists are written in; a source
// registered in another place fails the comparison even if the set of names is the same.
std::vector<std::wstring> SourceNames(const Nodal::Matrix::Map& map) {
  std::vector<std::wstring> names;
  for (unsigned int i = 0; i < map.GetNumSource(); ++i) names.push_back(Wide(map.GetSource(i).name.GetView()));
  return names;
}

std::vector<std::wstring> DestNames(const Nodal::Matrix::Map& map) {
  std::vector<std::wstring> names;
  for (unsigned int i = 0; i < map.GetNumDest(); ++i) names.push_back(Wide(map.GetDest(i).name.GetView()));
  return names;
}

// Adapts the tables' display functions, which write into an out parameter, to a value that can be
// compared directly.
std::wstring Shown(void (*display)(Integral32, Vantor::WString&), float value) {
  Vantor::WString text;
  display(Integral32(value), text);
  return Wide(text.GetView());
}

float Parsed(Integral32 (*parse)(Vantor::WStringView), const wchar_t* text) {
  return parse(Vantor::WStringView(text)).GetFloat();
}

// Copying the bytes avoids reading a float through an integer pointer, which the language doesn't
// allow. Comparing bits also tells apart values that print alike.
std::uint32_t Bits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  return bits;
}

TEST_F(SamplerTest, TheDescriptionsHaveTheirNamesRangesDefaultsFlagsAndFormatters) {
  const Global& tables = Component().GetTables();
  struct Case {
    Global::Description index;
    const wchar_t* name;
    Properties::Type type;
    float min, max, defaultValue;
    std::uint8_t flags;
  };
  // Full amplitude is converted to its normalised position by the engine's own function, so the
  // gain and send defaults follow that curve and aren't a rounded literal.
  const float gain = Plexa::Engine::AmplitudeToNormal(1.0f);
  const Case cases[] = {
      {Global::kPitch, L"Pitch", Properties::kReal, -36, 36, 0, 3},
      {Global::kGain, L"Gain", Properties::kReal, 0, 1, gain, 3},
      {Global::kPan, L"Pan", Properties::kReal, -1, 1, 0, 3},
      {Global::kSend1, L"Send 1", Properties::kReal, 0, 1, gain, 2},
      {Global::kSend2, L"Send 2", Properties::kReal, 0, 1, gain, 2},
      {Global::kEngineX, L"{X}", Properties::kReal, 0, 1, 0.5f, 0},
      {Global::kEngineY, L"{Y}", Properties::kReal, 0, 1, 0.5f, 0},
      {Global::kX, L"X", Properties::kReal, 0, 1, 0.5f, 3},
      {Global::kY, L"Y", Properties::kReal, 0, 1, 0.5f, 3},
      {Global::kZ, L"Z", Properties::kReal, 0, 1, 0.125f, 3},
      {Global::kAmpAttack, L"Attack", Properties::kReal, 0, 1, 0, 3},
      {Global::kModAttack, L"Attack", Properties::kReal, 0, 1, 0.25f, 3},
      {Global::kHoldWithRelease, L"Hold", Properties::kReal, 0, 1, 0, 3},
      {Global::kHoldWithoutRelease, L"Hold", Properties::kReal, 0, 1, 0.25f, 3},
      {Global::kDecay, L"Decay", Properties::kReal, 0, 1, 0.33f, 3},
      {Global::kAmpSustain, L"Sustain", Properties::kReal, 0, 1, 1.0f, 3},
      {Global::kRelease, L"Release", Properties::kReal, 0, 1, 0.33f, 3},
      {Global::kVelocity, L"Velocity", Properties::kReal, 0, 1, 0.5f, 3},
      {Global::kModSustain, L"Sustain", Properties::kReal, 0, 1, 0, 3},
      {Global::kShape, L"Shape", Properties::kReal, 0, 1, 0.5f, 3},
      {Global::kPhase, L"Phase", Properties::kReal, 0, 1, 0, 3},
      {Global::kFreeSpeed, L"Speed", Properties::kReal, 0, 1, 0.5f, 3},
      {Global::kSyncedSpeed, L"Speed", Properties::kReal, 0, 1, 0.5f, 3},
  };
  // The index is printed with each failure because the names don't identify a row: Attack, Hold,
  // Sustain and Speed each occur twice, with different defaults or formatters.
  for (const Case& test : cases) {
    const Properties& description = tables.GetDescription(test.index);
    EXPECT_EQ(Text(description.GetName().GetView()), test.name) << test.index;
    EXPECT_EQ(description.GetType(), test.type) << test.index;
    EXPECT_EQ(description.GetMin().GetFloat(), test.min) << test.index;
    EXPECT_EQ(description.GetMax().GetFloat(), test.max) << test.index;
    EXPECT_EQ(description.GetDefault().GetFloat(), test.defaultValue) << test.index;
    EXPECT_EQ(description.GetFlags(), test.flags) << test.index;
  }
  // These are the bits of 0.33f, so a default that was computed and landed one unit away would
  // fail here.
  EXPECT_EQ(Bits(tables.GetDescription(Global::kDecay).GetDefault().GetFloat()), 0x3EA8F5C3u);
  EXPECT_EQ(tables.GetDescription(Global::kPitch).GetStep().GetFloat(), 1.0f);
  EXPECT_EQ(tables.GetDescription(Global::kPan).GetStep().GetFloat(), Properties::kMinimumStep);

  const Properties& reverse = tables.GetDescription(Global::kReverse);
  EXPECT_EQ(reverse.GetType(), Properties::kBool);
  EXPECT_EQ(reverse.GetDefault().GetInt(), 0);
  const Properties& mult = tables.GetDescription(Global::kMult);
  EXPECT_EQ(mult.GetType(), Properties::kEnumeration);
  // The maximum is the last valid index and not the number of labels: values 0 to 4 give five
  // labels, and the default 2 shows as One.
  EXPECT_EQ(mult.GetMax().GetInt(), 4);
  EXPECT_EQ(mult.GetDefault().GetInt(), 2);
  std::vector<std::wstring> labels;
  for (int i = 0; i < 5; ++i) labels.push_back(Text(mult.GetValueLabel(Integral32(i)).GetView()));
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"Half", L"Dot", L"One", L"Tripl", L"Dbl"}));

  // The sends are the gain with other flags; the percentages share the
  // network's formatter, the times one of the tables'.
  EXPECT_EQ(&tables.GetDescription(Global::kSend1).GetFormatter(), &tables.GetDescription(Global::kGain).GetFormatter());
  // Formatters are compared by address, so this asks for the very same object and not for one that
  // formats alike.
  EXPECT_EQ(&tables.GetDescription(Global::kPan).GetFormatter(), Nodal::kAsPercent);
  EXPECT_EQ(&tables.GetDescription(Global::kRelease).GetFormatter(),
            &tables.GetDescription(Global::kAmpAttack).GetFormatter());
  // The value rises with the fourth power up to 10 seconds: 0.5 to the fourth is 0.0625, and
  // 0.0625 of 10000 ms is 625 ms.
  EXPECT_EQ(Text(tables.GetDescription(Global::kRelease).GetValueLabel(Integral32(0.5f)).GetView()), L"625.0 ms");
  EXPECT_EQ(Text(tables.GetDescription(Global::kFreeSpeed).GetValueLabel(Integral32(1.0f)).GetView()), L"16.00 hz");
  EXPECT_EQ(Text(tables.GetDescription(Global::kSyncedSpeed).GetValueLabel(Integral32(1.0f)).GetView()), L"1/32");
}

TEST_F(SamplerTest, KeysAreTheKeysOfTheirNamesWhereTheyAreNamedSo) {
  // Pairs in a vector, not a map, because names repeat: Pitch and Pan each stand for a parameter
  // and a modulation destination, and both keys must equal the hash of the one name.
  std::vector<std::pair<std::string, Vantor::Key32>> named = {
      {"Pitch", kMainParamIDs[0]}, {"Reverse", kMainParamIDs[1]}, {"Gain", kMainParamIDs[2]},
      {"Pan", kMainParamIDs[3]},   {"CC1", kSrcCC1},              {"Velocity", kSrcVelocity},
      {"Start", kDstStart},        {"Loop", kDstLoop},            {"Pitch", kDstPitch},
      {"Amp", kDstAmp},            {"Pan", kDstPan},              {"AEnvHold", kAmpEnvParamIDs[1]}};
  const char* axes[] = {"X", "Y", "Z"};
  for (unsigned int i = 0; i < 3; ++i) named.emplace_back(axes[i], kXyParamIDs[i]);
  const char* fx[] = {"FX1-A", "FX1-B", "FX2-A", "FX2-B", "FX3-A", "FX3-B", "FX4-A", "FX4-B"};
  for (unsigned int i = 0; i < 8; ++i) named.emplace_back(fx[i], kDstFX[i]);
  const char* envelope[] = {"Atk", "Hld", "Dcy", "Sus", "Rel", "Vel"};
  const char* lfo[] = {"Shp", "Phs", "Spd", "Mult"};
  // The key arrays are flat, six entries for each envelope and four for each LFO. With n = 1 and i
  // = 2 the names are MEnv2Dcy at index 8 and Lfo2Spd at index 6.
  for (unsigned int n = 0; n < 3; ++n) {
    for (unsigned int i = 0; i < 6; ++i)
      named.emplace_back("MEnv" + std::to_string(n + 1) + envelope[i], kModEnvParamIDs[6 * n + i]);
    for (unsigned int i = 0; i < 4; ++i)
      named.emplace_back("Lfo" + std::to_string(n + 1) + lfo[i], kLfoParamIDs[4 * n + i]);
    // An envelope's attack and decay destinations reuse the keys of the parameters they modulate,
    // entries 0 and 2 of its six.
    EXPECT_EQ(kDstModEnvAtk[n], kModEnvParamIDs[6 * n]);
    EXPECT_EQ(kDstModEnvDcy[n], kModEnvParamIDs[6 * n + 2]);
  }
  // Keys stored states were saved with, not the keys of the labels they carry.
  const std::vector<std::pair<std::string, Vantor::Key32>> unnamed = {{"Send 1", kMainParamIDs[4]},
                                                                       {"Send 2", kMainParamIDs[5]},
                                                                       {"{X}", kMainParamIDs[6]},
                                                                       {"{Y}", kMainParamIDs[7]},
                                                                       {"Hold", kAmpEnvParamIDs[1]}};
  // One run of the script hashes all the names. Each is put in single quotes, since the shell
  // would split Send 1 at its space and could interpret braces. The test data path is joined as a
  // literal, so the macro has to expand to a string literal.
  std::string command = std::string(kPython) + " " KERF_SAMPLER_TEST_DATA "/key_hash.py";
  for (const auto& list : {named, unnamed})
    for (const auto& entry : list) command += " '" + entry.first + "'";
  int status = 0;
  // A failed run has to stop the test here: without output the reads below would leave hex empty,
  // and std::stoul throws on that.
  std::istringstream keys(Run(command, &status));
  ASSERT_EQ(status, 0) << "key_hash.py runs";
  // Results carry no names and are matched by position alone, so this loop and the next must read
  // in the order the arguments were appended: the named list, then the unnamed one.
  for (const auto& [name, key] : named) {
    std::string hex;
    keys >> hex;
    EXPECT_EQ(std::stoul(hex, nullptr, 16), key.GetValue()) << name;
  }
  // Continues in the same stream where the named results ended. A match here would mean that a key
  // was changed to the hash of its label, and states saved under the old key would no longer find
  // their parameter.
  for (const auto& [name, key] : unnamed) {
    std::string hex;
    keys >> hex;
    EXPECT_NE(std::stoul(hex, nullptr, 16), key.GetValue()) << name;
  }
  // Literals pin keys that the name comparison can't, such as the sends and the LFO and table
  // sources. The LFO amount is written as a base plus two steps: 0x87045415 + 0x118C2 =
  // 0x87056CD7.
  const std::pair<Vantor::Key32, std::uint32_t> constants[] = {
      {kMainParamIDs[4], 0x7C82B584u}, {kMainParamIDs[5], 0x7C82B585u},    {kMainParamIDs[6], 0x7CA1DD1Du},
      {kMainParamIDs[7], 0x7CA1DD3Eu}, {kAmpEnvParamIDs[1], 0x40F4D996u}, {kDstLfoAmp[2], 0x87045415u + 2 * 0x8C61u},
      {kSrcModEnv[2], 0x7C84C901u},    {kSrcLfo[1], 0x7C87F078u},          {kSrcTable[2], 0xD2E33840u},
      {kSrcXYZ[2], 0xDDE01945u},       {kSrcPB, 0x005974D7u},              {kSrcAT, 0x9CD4D173u}};
  for (const auto& [key, value] : constants) EXPECT_EQ(key.GetValue(), value);
}

TEST_F(SamplerTest, TheLegacyNamesOfTheFirstModulationEnvelopeMapToItsKeys) {
  const Global::LegacyIds& names = Component().GetTables().GetLegacyParameterNames();
  // Legacy names are looked up as up to eight characters packed into a 64-bit integer, the first
  // character in the lowest byte: 0x4D at the end of the literal is the M.
  const Vantor::Key32* hold = names.SearchValue(std::uint64_t{0x646C6F48766E454Du}, nullptr);
  ASSERT_NE(hold, nullptr) << "MEnvHold";
  EXPECT_EQ(*hold, Vantor::Key32("MEnv1Hld"));
  // Must start at zero: the name has seven characters, so the eighth byte isn't written by the
  // copy but still belongs to the lookup key. The copy gives the literal's byte order on a
  // little-endian machine.
  std::uint64_t attack = 0;
  std::memcpy(&attack, "MEnvAtk", 7);
  EXPECT_EQ(*names.SearchValue(attack, nullptr), kModEnvParamIDs[0]);
}

TEST_F(SamplerTest, TheGroupsEffectSlotsOfferTheFourteenEngineEffects) {
  const Nodal::VoiceFX::Map& map = Component().GetTables().GetVoiceFXMap();
  ASSERT_EQ(map.GetNumType(), 14u);
  // Looked up by key and not by index, so the check holds wherever the effect is registered.
  const Vantor::WStringView name = map.GetTypeByID(Vantor::Key32(0x8FB3E6D7u)).name;
  EXPECT_EQ(std::wstring(name.GetData(), name.GetSize()), L"Stereo Width");
  for (unsigned int index = 0; index < map.GetNumType(); ++index)
    EXPECT_NE(map.GetType(index).construct, nullptr) << index;
}

TEST_F(SamplerTest, SourcesAndDestinationsAreNamedByHowManyTheClassHas) {
  // With one envelope, LFO or table the source name is bare; with more, each gets a number from 1.
  // Both classes are static so that they outlive the references to their tables.
  static Class one(51, L"One", Vantor::Key32("One"), 1, L"one", &ConfigureCounts<1, 1>);
  static Class many(52, L"Many", Vantor::Key32("Many"), 1, L"man", &ConfigureCounts<2, 3>);
  const Vantor::Reference<Global> single = Global::Aquire(one);
  EXPECT_EQ(SourceNames(single->GetMatrixMap()),
            (std::vector<std::wstring>{L"PitchBend", L"CC1", L"AfterTouch", L"Velocity", L"Random 1", L"Random 2",
                                       L"Mod Env", L"LFO", L"Table"}));
  EXPECT_EQ(DestNames(single->GetMatrixMap()),
            (std::vector<std::wstring>{L"Start", L"Loop", L"Pitch", L"Amp", L"Pan", L"FX1-A", L"FX1-B", L"FX2-A",
                                       L"FX2-B", L"FX3-A", L"FX3-B", L"FX4-A", L"FX4-B", L"Amp Atk", L"Amp Dcy",
                                       L"Mod1 Atk", L"Mod1 Dcy", L"LFO Amp"}));
  const Vantor::Reference<Global> several = Global::Aquire(many);
  const std::vector<std::wstring> sources = SourceNames(several->GetMatrixMap());
  // Skips the six sources from PitchBend to Random 2, which come first in the list above too. One
  // table keeps its bare name beside three numbered LFOs.
  EXPECT_EQ(std::vector<std::wstring>(sources.begin() + 6, sources.end()),
            (std::vector<std::wstring>{L"Mod Env 1", L"Mod Env 2", L"LFO 1", L"LFO 2", L"LFO 3", L"Table"}));
  const std::vector<std::wstring> dests = DestNames(several->GetMatrixMap());
  // Skips fifteen destinations: five basic ones, eight effect inputs, and the amplitude envelope's
  // attack and decay. Envelope destinations are numbered even when there is one envelope, while
  // LFO Amp gets a number only when there are several.
  EXPECT_EQ(std::vector<std::wstring>(dests.begin() + 15, dests.end()),
            (std::vector<std::wstring>{L"Mod1 Atk", L"Mod1 Dcy", L"Mod2 Atk", L"Mod2 Dcy", L"LFO1 Amp", L"LFO2 Amp",
                                       L"LFO3 Amp"}));
}

TEST_F(SamplerTest, EverySourceAndDestinationHasItsOwnVectorOfTheVoiceBlock) {
  const Vantor::Reference<Global> tables = Global::Aquire(FullClass());
  const Nodal::Matrix::Map& map = tables->GetMatrixMap();
  // Only a class with the full set of sources fills the block, so the counts must add up to the
  // number of slots exactly.
  ASSERT_EQ(map.GetNumSource() + map.GetNumDest(), unsigned{VoiceBlockState::kModulationSlots});
  // The set drops duplicates and sorts, so its size shows whether two entries share a vector, and
  // its ends are the lowest and highest offset. The size is asserted before either end is read.
  std::set<std::uint32_t> offsets;
  for (unsigned int i = 0; i < map.GetNumSource(); ++i) offsets.insert(map.GetSource(i).offset);
  for (unsigned int i = 0; i < map.GetNumDest(); ++i) offsets.insert(map.GetDest(i).offset);
  ASSERT_EQ(offsets.size(), 44u) << "no two share a vector";
  // Offsets into the block's matrix memory, its render state.
  const VoiceBlockState state{};
  const auto* base = reinterpret_cast<const unsigned char*>(&state);
  EXPECT_EQ(*offsets.begin(), static_cast<std::uint32_t>(reinterpret_cast<const unsigned char*>(state.modulation) - base));
  // The last vector starts 43 * 16 = 688 bytes after the first. Together with 44 different
  // offsets, each a multiple of 16, that span leaves no room for a gap.
  EXPECT_EQ(*offsets.rbegin() - *offsets.begin(), 43u * 16u) << "consecutive";
  for (std::uint32_t offset : offsets) EXPECT_EQ(offset % 16, 0u);
  // Memory order differs from registration order: the loop and amplitude
  // vectors follow the envelope destinations.
  EXPECT_EQ(map.GetDestByID(kDstLoop).offset, VoiceBlockImpl::OffsetOf(VoiceBlockState::kModLoop));
  // Pitch is registered after Loop but sits directly after the start vector in memory, so a
  // registration index can't be used as a slot number.
  EXPECT_EQ(map.GetDestByID(kDstPitch).offset, VoiceBlockImpl::OffsetOf(VoiceBlockState::kModStart + 1));
  EXPECT_EQ(map.GetSourceByID(kSrcTable[2]).offset, VoiceBlockImpl::OffsetOf(VoiceBlockState::kModStart - 1));
  EXPECT_EQ(map.GetDestByID(kDstLfoAmp[2]).offset, VoiceBlockImpl::OffsetOf(43));
  EXPECT_TRUE(map.GetSourceByID(kSrcPB).bipolar);
  EXPECT_FALSE(map.GetSourceByID(kSrcVelocity).varying);
  EXPECT_TRUE(map.GetDestByID(kDstAmp).scaling);
  // Modulation reaches as far as the pitch parameter itself, whose range is -36 to 36.
  EXPECT_EQ(map.GetDestByID(kDstPitch).range, 36.0f);
  EXPECT_FALSE(map.GetDestByID(kDstStart).varying);
  EXPECT_EQ(Text(map.GetSourceByID(kSrcXYZ[2]).name.GetView()), L"Z") << "named after the XY descriptions";
}

/// An attached engine of the full class.
class Initialisers : public SamplerTest {
 protected:
  // The member full is already bound when this body runs, because default member initialisers come
  // before it, although it is declared further down.
  Initialisers() { full.Attach(network->GetRoot().GetAccess(full.Edit())); }

  // Inside the fixture and its tests this name hides the free function Bits. The defaulted
  // comparison covers all six fields.
  struct Bits {
    std::uint8_t render, trigger, release, envelopes, lfos, tables;
    bool operator==(const Bits&) const = default;
  };

  Bits After(const std::vector<Nodal::Matrix::Connection>& connections) {
    GroupImpl& group = GroupImpl::Of(*full.GetComponent().GetGroups().begin());
    // The same group serves all cases, so without clearing, the connections of earlier cases would
    // add their bits to later ones.
    group.GetMatrix().Clear();
    for (const Nodal::Matrix::Connection& connection : connections) group.GetMatrix().AddConnection(connection);
    group.Refresh();
    // Initialises Bits by position, so the order of these calls has to follow the order of its
    // fields.
    return {group.GetMatrixFlags(), group.GetTriggerMatrixFlags(), group.GetMatrixReleaseBits(),
            group.GetModEnvCount(),    group.GetLfoCount(),         group.GetTableCount()};
  }

  TestEngine& full = MakeEngine(FullClass());
};

// The amount is fixed at 0.5 because the tests look at which bits and counts a connection sets,
// not at how strongly it modulates.
Nodal::Matrix::Connection Route(Vantor::Key32 source, Vantor::Key32 destination, bool enabled = true) {
  return {enabled, source, destination, 0.5f};
}

TEST_F(Initialisers, ConnectionsSetTheGroupsMatrixBitsAndUseCounts) {
  struct Case {
    std::vector<Nodal::Matrix::Connection> connections;
    Bits expected;
    const char* what;
  };
  // Render bits use the layout that GroupRenderReference tests: LFO 3 to pitch sets 1 << 6 for the
  // LFO stage and 1 << 0 for the pitch stage. A count is the highest index in use plus one, since
  // stages run from the first entry on, so LFO 3 alone gives 3. The envelopes are routed in both
  // orders because a count taken from the last connection would give 1 for the first of them.
  const Case cases[] = {
      {{Route(kSrcRandom2, kDstAmp)}, {1 << 2, 1 << 2, 0, 0, 0, 0}, "random to amplitude"},
      {{Route(kSrcLfo[2], kDstPitch)}, {1 << 6 | 1 << 0, 1 << 4, 0, 0, 3, 0}, "LFO 3 to pitch"},
      {{Route(kSrcModEnv[1], kDstStart), Route(kSrcModEnv[0], kDstStart)},
       {1 << 5, 1 << 3 | 1 << 5, 1 << 2, 2, 0, 0},
       "envelopes 2 then 1"},
      {{Route(kSrcModEnv[0], kDstStart), Route(kSrcModEnv[1], kDstStart)},
       {1 << 5, 1 << 3 | 1 << 5, 1 << 2, 2, 0, 0},
       "envelopes 1 then 2"},
      {{Route(kSrcVelocity, kDstLfoAmp[0])}, {0, 0, 0, 0, 0, 0}, "velocity to an LFO amount"},
      {{Route(kSrcLfo[2], kDstPitch, false)}, {0, 0, 0, 0, 0, 0}, "a disabled connection"},
      {{Route(kSrcLfo[2], Vantor::kZeroKey)}, {0, 0, 0, 0, 0, 0}, "no destination"},
      {{Route(kSrcTable[1], kDstFX[5])}, {1 << 7 | 1 << 1, 1 << 2, 0, 0, 0, 2}, "table 2 to an effect"},
      {{Route(kSrcPB, kDstLoop)}, {1 << 4 | 1 << 3, 1 << 5, 0, 0, 0, 0}, "pitch bend to the loop"},
      {{Route(kSrcCC1, kDstAmpEnvAtk)}, {1 << 4, 1 << 6, 0, 0, 0, 0}, "CC1 to the amplitude attack"},
      {{Route(kSrcXYZ[0], kDstModEnvDcy[1])}, {1 << 4, 1 << 7, 0, 0, 0, 0}, "X to an envelope decay"},
      {{Route(kSrcPoly2, kDstPan)}, {1 << 2, 0, 0, 0, 0, 0}, "unison to pan"},
  };
  for (const Case& test : cases) EXPECT_TRUE(After(test.connections) == test.expected) << test.what;
  // Sets bits and a count of 3 first, so that anything a refresh failed to reset would still be
  // there in the empty case.
  After({Route(kSrcLfo[2], kDstPitch)});
  EXPECT_TRUE(After({}) == (Bits{0, 0, 0, 0, 0, 0})) << "every refresh starts from nothing";
}

TEST(GlobalText, EnvelopeTimesShowAsMillisecondsOrSecondsAndParseBackClamped) {
  struct Case {
    float value;
    const wchar_t* text;
  };
  // The last two values lie either side of one second: 0.5623 gives 999.7 ms, while 0.5624 gives
  // about 1000.4 ms and switches to seconds with two decimals.
  const Case shown[] = {{0.0f, L"0.0 ms"}, {0.5f, L"625.0 ms"}, {1.0f, L"10.00 sec"}, {0.5623f, L"999.7 ms"},
                        {0.5624f, L"1.00 sec"}};
  for (const Case& test : shown) EXPECT_EQ(Shown(&Global::EnvelopeTimeToString, test.value), test.text) << test.value;
  // A number without a unit is read as milliseconds, so 20000 means 20 seconds and is limited to
  // the same value as 10 sec.
  EXPECT_EQ(Parsed(&Global::StringToEnvelopeTime, L"20000"), Parsed(&Global::StringToEnvelopeTime, L"10 sec"))
      << "10 s at most";
  EXPECT_NEAR(Parsed(&Global::StringToEnvelopeTime, L"10 sec"), 1.0f, 1e-5f);
  EXPECT_NEAR(Parsed(&Global::StringToEnvelopeTime, L"625.0 ms"), 0.5f, 1e-4f);
  // Units are matched without regard to case. One second is a tenth of the range, and the fourth
  // root of 0.1 is 0.5623.
  EXPECT_NEAR(Parsed(&Global::StringToEnvelopeTime, L"1 SEC"), 0.56234133f, 1e-4f);
  // Zero, a negative time and text without a number all end at the bottom of the range, so a parse
  // has no separate failure result.
  for (const wchar_t* nothing : {L"0", L"-5 ms", L"", L"soon"})
    EXPECT_EQ(Parsed(&Global::StringToEnvelopeTime, nothing), 0.0f) << std::wstring(nothing);
}

TEST(GlobalText, LfoSpeedsShowInHertzOrAsTempoFractions) {
  EXPECT_EQ(Shown(&Global::DisplayLfoSpeed<false>, 1.0f), L"16.00 hz");
  // The range spans seven octaves from 0.125 to 16 hz, so 0.5 lies 3.5 octaves up: 0.125 * 2^3.5
  // is about 1.41.
  EXPECT_EQ(Shown(&Global::DisplayLfoSpeed<false>, 0.5f), L"1.41 hz");
  EXPECT_EQ(Shown(&Global::DisplayLfoSpeed<true>, 0.0f), L"4/1");
  EXPECT_EQ(Shown(&Global::DisplayLfoSpeed<true>, 0.5f), L"1/2");
  EXPECT_EQ(Shown(&Global::DisplayLfoSpeed<true>, 0.99f), L"1/16") << "1/32 only at the top";
  EXPECT_EQ(Shown(&Global::DisplayLfoSpeed<true>, 1.0f), L"1/32");
  // A stored value outside the range would have indexed past the labels.
  EXPECT_EQ(Shown(&Global::DisplayLfoSpeed<true>, 2.0f), L"1/32");
  EXPECT_EQ(Shown(&Global::DisplayLfoSpeed<true>, -1.0f), L"4/1");
}

TEST(GlobalText, TypedLfoSpeedsParseToTheValueTheyShow) {
  // Both parsers used to return 0 whatever was typed, so typing a speed reset it.
  for (const wchar_t* label : Global::kSyncedSpeeds) {
    const float value = Parsed(&Global::SetLfoSpeed<true>, label);
    EXPECT_EQ(Shown(&Global::DisplayLfoSpeed<true>, value), label);
  }
  EXPECT_EQ(Parsed(&Global::SetLfoSpeed<true>, L"1/32"), 1.0f);
  // Surrounding spaces are accepted. 1/3 is 1/12 away from 1/4 but 1/6 away from 1/2.
  EXPECT_EQ(Shown(&Global::DisplayLfoSpeed<true>, Parsed(&Global::SetLfoSpeed<true>, L" 1/3 ")), L"1/4") << "nearest";
  EXPECT_EQ(Shown(&Global::DisplayLfoSpeed<true>, Parsed(&Global::SetLfoSpeed<true>, L"64/1")), L"4/1");
  EXPECT_EQ(Parsed(&Global::SetLfoSpeed<true>, L"fast"), 0.0f);
  // A zero denominator counts as unreadable text and gives 0, not an infinite speed limited to the
  // top.
  EXPECT_EQ(Parsed(&Global::SetLfoSpeed<true>, L"1/0"), 0.0f);

  // Texts are compared and not values, since two decimals lose precision: the parsed value may
  // differ slightly from the one shown but must show the same again.
  for (float value : {0.0f, 0.1f, 0.25f, 0.5f, 0.5714286f, 0.77f, 0.93f, 1.0f}) {
    const std::wstring text = Shown(&Global::DisplayLfoSpeed<false>, value);
    EXPECT_EQ(Shown(&Global::DisplayLfoSpeed<false>, Parsed(&Global::SetLfoSpeed<false>, text.c_str())), text);
  }
  EXPECT_EQ(Parsed(&Global::SetLfoSpeed<false>, L"16 hz"), 1.0f);
  // Counted from 0.125 hz: 2 / 0.125 = 16 = 2^4, four of the seven octaves.
  EXPECT_FLOAT_EQ(Parsed(&Global::SetLfoSpeed<false>, L"2"), 4.0f / 7.0f) << "2 hz is four octaves up";
  EXPECT_NEAR(Parsed(&Global::SetLfoSpeed<false>, L"1.414 hz"), 0.5f, 1e-5f) << "the display inverted, between two octaves";
  EXPECT_EQ(Parsed(&Global::SetLfoSpeed<false>, L"100"), 1.0f) << "clamped";
  EXPECT_EQ(Parsed(&Global::SetLfoSpeed<false>, L"1000000000000000000000000000000000000000000"), 1.0f)
      << "a number past the float range";
  EXPECT_EQ(Parsed(&Global::SetLfoSpeed<false>, L"0.01"), 0.0f);
  // A negative speed has no logarithm, so it has to end at the bottom of the range and not as a
  // NaN.
  EXPECT_EQ(Parsed(&Global::SetLfoSpeed<false>, L"-3"), 0.0f);
}

TEST(GlobalConstants, TheStartUpConstantsHaveTheirValues) {
  // Compared by bits, so even a change in the last place of the constant is noticed.
  EXPECT_EQ(Bits(GroupImpl::kDefaultReleaseTime), 0x3E4985ABu);
  EXPECT_EQ(kGroupLabel.GetValue(), 0x0D952585u);
  // Copied into strings so that the comparison is by text; a vector of the raw pointers would
  // compare addresses.
  std::vector<std::wstring> labels;
  for (const wchar_t* label : Detail::kOutputLabels) labels.push_back(label);
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"1+2", L"3+4", L"5+6", L"7+8", L"9+10", L"11+12", L"13+14", L"15+16"}));
}

}  // namespace
}  // namespace Sampler::Testing
