#include "audio/sampler/Global.h"

#include "audio/sampler/Class.h"
#include "audio/sampler/ParamIDs.h"

#include <algorithm>
#include <cstring>

namespace Sampler {

namespace {

constexpr unsigned int kLegacyGroups = 256;
constexpr std::uint64_t kLegacyGroupComponent = 0xEF9708AFu;

/// The legacy id of a name of up to eight characters.
std::uint64_t LegacyId(const char* name) noexcept {
  std::uint64_t id = 0;
  std::memcpy(&id, name, std::min<std::size_t>(std::strlen(name), sizeof id));
  return id;
}

}  // namespace

Vantor::Reference<Global> Global::Aquire(Class& engineClass) {
  if (engineClass.mTables) return Vantor::Reference<Global>(engineClass.mTables);
  return Vantor::Reference<Global>(new (Vantor::Heap{}) Global(engineClass));
}

Global::Global(Class& engineClass)
    : mClass(engineClass),
      mMatrixMap(new (Vantor::Heap{}) Nodal::Matrix::Map()),
      mVoiceFXMap(new (Vantor::Heap{}) Nodal::VoiceFX::Map(kFxParamsPerSlot, kFxSlots)) {
  mClass.mTables = this;
  for (std::uint64_t k = 0; k < kLegacyGroups; ++k)
    mLegacyGroupComponents.Push((k << 32) + kLegacyGroupComponent, Vantor::Key32(static_cast<std::uint32_t>(k * 65536 + 1)));
  mLegacyParameterNames.Insert(LegacyId("AEnvHld"), kAmpEnvParamIDs[1]);
  const char* modEnvNames[] = {"MEnvAtk", "MEnvHold", "MEnvDcy", "MEnvSus", "MEnvRel", "MEnvVel"};
  for (unsigned int i = 0; i < 6; ++i) mLegacyParameterNames.Insert(LegacyId(modEnvNames[i]), kModEnvParamIDs[i]);
}

Global::~Global() { mClass.mTables = nullptr; }

}  // namespace Sampler
