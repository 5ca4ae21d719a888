/*
 * Keeps the list of effect types and resolves a slot's type key to one of them. Registration
 * appends entries through AddType and fills in the returned reference; later lookups only read.
 * The null type and each new entry start with a callable construct and destruct, so code that
 * instantiates a looked-up type needs no test for null.
 */
#include "audio/network/VoiceFXMap.h"

#include "audio/network/Library.h"
#include "framework/core/Assert.h"

namespace Nodal::VoiceFX {

namespace {

void InitVoiceNothing(void*, std::uint32_t) noexcept {}
void UpdateNothing(void*, const V4&, const float*, const V4*) noexcept {}
void ProcessMonoNothing(void*, V4*, unsigned int) noexcept {}
void ProcessStereoNothing(void*, DSP::Stereo<V4>*, unsigned int) noexcept {}

// Indexed by parameter number; the assert in the constructor keeps that number inside these four
// entries.
constexpr const wchar_t* kGenericNames[Map::kMaxParamsPerSlot] = {L"X", L"Y", L"Z", L""};

}  // namespace

const Callbacks Callbacks::kDefault{&InitVoiceNothing, &UpdateNothing, &ProcessMonoNothing, &ProcessStereoNothing};

void Map::Null::Construct(void*, float, unsigned int, Callbacks&) {}

void Map::Null::Destruct(void*) {}

Map::Map(unsigned int paramsPerSlot, unsigned int maxSlots) : mParamsPerSlot(paramsPerSlot), mMaxSlots(maxSlots) {
  VANTOR_ASSERT(paramsPerSlot <= kMaxParamsPerSlot);
  mNull.name = L"None";
  mNull.shortName = L"None";
  mNull.construct = &Null::Construct;
  mNull.destruct = &Null::Destruct;
  for (unsigned int j = 0; j < paramsPerSlot; ++j)
    mNull.parameters.Append(new (Vantor::Heap{}) Param::Properties(Vantor::WString(kGenericNames[j]), 0.0f, 1.0f,
                                                                     Param::Properties::kMinimumStep, 0.5f,
                                                                     *kAsPercent, 0));
}

Type& Map::AddType() {
  Type& type = *mTypes.Append(Type{});
  type.construct = &Null::Construct;
  type.destruct = &Null::Destruct;
  // The list is filled up front to the map's parameters per slot, so a type that sets only its
  // first one or two still has an entry for each.
  for (unsigned int j = 0; j < mParamsPerSlot; ++j)
    type.parameters.Append(Vantor::Reference<Param::Properties>(*Vantor::Detail::NullInstance<Param::Properties>::instance));
  return type;
}

const Type& Map::GetTypeByID(Vantor::Key32 key) const noexcept {
  // A linear scan in registration order, so of two types with the same key the earlier one wins.
  for (const Type& type : mTypes)
    if (type.key == key) return type;
  return mNull;
}

}  // namespace Nodal::VoiceFX
