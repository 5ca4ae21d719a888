#pragma once

#include "audio/sampler/Config.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "instrument/engine/Class.h"

#include <cstdint>

namespace Sampler {

class Global;

/// The class record of a product's kind of sampler engine: the instrument
/// framework's record with the chunk version of the sampler state, the
/// config its configuration function filled, and the parameter tables its
/// engines share while any of them lives. Declared statically by the
/// product, one per engine kind, and never destroyed while engines exist.
class Class : public Plexa::Engine::Class {
 public:
  /// The version of the sampler's state chunk.
  static constexpr std::uint32_t kChunkVersion = 0x3000000u;

  /// Calls configure once with a zeroed config and keeps what it filled.
  Class(std::uint32_t id, Vantor::WStringView name, Vantor::Key32 key, std::uint32_t version,
        Vantor::WStringView extension, ConfigFn configure, Vantor::Key32 componentKey = kStandardComponentKey);

  const Config& GetConfig() const noexcept { return mConfig; }
  /// The tables the engines of the class share, null while no engine lives.
  Global* GetTables() const noexcept { return mTables; }

 private:
  friend class Global;

  ConfigFn mConfigure;
  /// Set by the tables while they live; the class holds no reference.
  Global* mTables = nullptr;
  Config mConfig;
};

}  // namespace Sampler
