/*
 * Builds the tables that the engines of one sampler class share and hands them out by counted
 * reference. Aquire returns the class's cached tables or constructs new ones; the constructor
 * caches itself, then fills descriptions, legacy maps, voice effects, modulation sources and
 * destinations, and edit handlers in that order. The descriptions must come before the sources,
 * which take their X, Y and Z names from them. The destructor clears the cache.
 */
#include "audio/sampler/Global.h"
#include "audio/sampler/TransactionHandlers.h"

#include "audio/network/Library.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/ParamIDs.h"
#include "instrument/engine/ParamFactories.h"
#include "instrument/engine/voicefx/RegisterVoiceFX.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Sampler {

namespace {

using Nodal::Param::Properties;

constexpr unsigned int kLegacyGroups = 256;
// Below 2^32, so adding it to k << 32 leaves k intact in the upper half.
constexpr std::uint64_t kLegacyGroupComponent = 0xEF9708AFu;

/// The legacy id of a name of up to eight characters.
std::uint64_t LegacyId(const char* name) noexcept {
  // Starting from zero pads shorter names: "AEnvHld" leaves one byte 0, while "MEnvHold" fills all
  // eight. Characters past the eighth are dropped.
  std::uint64_t id = 0;
  std::memcpy(&id, name, std::min<std::size_t>(std::strlen(name), sizeof id));
  return id;
}

Nodal::Param::Formatter& MakeFormatter(void (*display)(DSP::Integral32, Vantor::WString&),
                                       DSP::Integral32 (*parse)(Vantor::WStringView)) {
  return *new (Vantor::Heap{}) Nodal::Param::Formatter(Nodal::Param::FromValue(display), Nodal::Param::ToValue(parse));
}

Properties& Percent(const wchar_t* name, float min, float defaultValue, std::uint8_t flags) {
  return *new (Vantor::Heap{}) Properties(Vantor::WString(name), min, 1.0f, 0.0f, defaultValue, *Nodal::kAsPercent,
                                          flags);
}

// The formatter is shared, not made here, so the constructor's initialiser list must have created
// it before MakeDescriptions runs.
Properties& Real(const wchar_t* name, float defaultValue, Nodal::Param::Formatter& formatter) {
  return *new (Vantor::Heap{}) Properties(Vantor::WString(name), 0.0f, 1.0f, 0.0f, defaultValue, formatter, Global::kShown);
}

Properties& Multiplier() {
  Vantor::Array<Vantor::WString> labels;
  for (const wchar_t* label : {L"Half", L"Dot", L"One", L"Tripl", L"Dbl"}) labels.Append(Vantor::WString(label));
  return *new (Vantor::Heap{}) Properties(Vantor::WString(L"Mult"), std::move(labels), 2, Global::kShown);
}

}  // namespace

Vantor::Reference<Global> Global::Aquire(Class& engineClass) {
  // The cached pointer does not keep the tables alive; the references handed out do.
  if (engineClass.mTables) return Vantor::Reference<Global>(engineClass.mTables);
  return Vantor::Reference<Global>(new (Vantor::Heap{}) Global(engineClass));
}

Global::Global(Class& engineClass)
    : mEnvelopeTime(MakeFormatter(&EnvelopeTimeToString, &StringToEnvelopeTime)),
      mFreeSpeed(MakeFormatter(&DisplayLfoSpeed<false>, &SetLfoSpeed<false>)),
      mSyncedSpeed(MakeFormatter(&DisplayLfoSpeed<true>, &SetLfoSpeed<true>)),
      mClass(engineClass),
      mVoiceFXMap(new (Vantor::Heap{}) Nodal::VoiceFX::Map(kFxParamsPerSlot, kFxSlots)),
      mMatrixMap(new (Vantor::Heap{}) Nodal::Matrix::Map()) {
  mClass.mTables = this;
  MakeDescriptions();
  MakeLegacyMaps();
  Plexa::Engine::RegisterVoiceFX(*mVoiceFXMap);
  RegisterSources(mClass.GetConfig());
  RegisterDestinations(mClass.GetConfig());
  RegisterTransactionHandlers(mHandlers);
}

// Without this the next Aquire would take a reference to destroyed tables. It writes through
// mClass, so the class must outlive its tables.
Global::~Global() { mClass.mTables = nullptr; }

unsigned int Global::ModEnvCount(const Config& config) noexcept { return std::min(config.modEnvCount, std::uint8_t{3}); }

unsigned int Global::LfoCount(const Config& config) noexcept { return std::min(config.lfoCount, std::uint8_t{3}); }

unsigned int Global::TableCount(const Config& config) noexcept {
  return std::min(config.tableSourceCount, std::uint8_t{3});
}

// RegisterSources indexes two-entry arrays of keys and names with this count, so a higher cap
// needs longer arrays there.
unsigned int Global::NoteSourceCount(const Config& config) noexcept {
  return std::min(config.noteSourceCount, std::uint8_t{2});
}

unsigned int Global::RandomSourceCount(const Config& config) noexcept {
  return std::min(config.randomSourceCount, std::uint8_t{2});
}

void Global::AddDescription(Description index, Properties& description) { mDescriptions[index] = &description; }

// Fills every Description index, because GetDescription dereferences its entry unchecked; a new
// enumerator needs a line here.
void Global::MakeDescriptions() {
  AddDescription(kPitch, Plexa::Engine::CreatePitchParam(kPitchRange));
  AddDescription(kReverse, *new (Vantor::Heap{}) Properties(Vantor::WString(L"Reverse"), false, kShown));
  Properties& gain = Plexa::Engine::CreateGainParam2(L"Gain", Plexa::Engine::AmplitudeToNormal(1.0f));
  AddDescription(kGain, gain);
  AddDescription(kPan, Percent(L"Pan", -1.0f, 0.0f, kShown));
  AddDescription(kSend1, *new (Vantor::Heap{}) Properties(gain, Vantor::WString(L"Send 1"), kHidden));
  AddDescription(kSend2, *new (Vantor::Heap{}) Properties(gain, Vantor::WString(L"Send 2"), kHidden));
  AddDescription(kEngineX, Percent(L"{X}", 0.0f, 0.5f, 0));
  AddDescription(kEngineY, Percent(L"{Y}", 0.0f, 0.5f, 0));
  AddDescription(kX, Percent(L"X", 0.0f, 0.5f, kShown));
  AddDescription(kY, Percent(L"Y", 0.0f, 0.5f, kShown));
  AddDescription(kZ, Percent(L"Z", 0.0f, 0.125f, kShown));
  AddDescription(kAmpAttack, Real(L"Attack", 0.0f, *mEnvelopeTime));
  // By the v^4 x 10 s rule 0.25 is about 39 ms, and the 0.33 of decay and release about 119 ms.
  AddDescription(kModAttack, Real(L"Attack", 0.25f, *mEnvelopeTime));
  AddDescription(kHoldWithRelease, Real(L"Hold", 0.0f, *mEnvelopeTime));
  AddDescription(kHoldWithoutRelease, Real(L"Hold", 0.25f, *mEnvelopeTime));
  AddDescription(kDecay, Real(L"Decay", 0.33f, *mEnvelopeTime));
  AddDescription(kAmpSustain, Percent(L"Sustain", 0.0f, 1.0f, kShown));
  AddDescription(kRelease, Real(L"Release", 0.33f, *mEnvelopeTime));
  AddDescription(kVelocity, Percent(L"Velocity", 0.0f, 0.5f, kShown));
  AddDescription(kModSustain, Percent(L"Sustain", 0.0f, 0.0f, kShown));
  AddDescription(kShape, Percent(L"Shape", 0.0f, 0.5f, kShown));
  AddDescription(kPhase, Percent(L"Phase", 0.0f, 0.0f, kShown));
  // The middle value shows as 1.41 hz when free; synced, 7 x 0.5 = 3.5 is cut to 3, the label
  // "1/2".
  AddDescription(kFreeSpeed, Real(L"Speed", 0.5f, *mFreeSpeed));
  AddDescription(kSyncedSpeed, Real(L"Speed", 0.5f, *mSyncedSpeed));
  AddDescription(kMult, Multiplier());
}

void Global::MakeLegacyMaps() {
  // Group 2, for example, maps 0x2EF9708AF to key 131073. k is 64 bits wide so that the shift by
  // 32 is defined.
  for (std::uint64_t k = 0; k < kLegacyGroups; ++k)
    mLegacyGroupComponents.Push((k << 32) + kLegacyGroupComponent, Vantor::Key32(static_cast<std::uint32_t>(k * 65536 + 1)));
  mLegacyParameterNames.Insert(LegacyId("AEnvHld"), kAmpEnvParamIDs[1]);
  const char* modEnvNames[] = {"MEnvAtk", "MEnvHold", "MEnvDcy", "MEnvSus", "MEnvRel", "MEnvVel"};
  // Names and keys pair by index, so modEnvNames must keep the order of kModEnvParamIDs.
  for (unsigned int i = 0; i < 6; ++i) mLegacyParameterNames.Insert(LegacyId(modEnvNames[i]), kModEnvParamIDs[i]);
}

}  // namespace Sampler
