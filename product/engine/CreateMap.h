#pragma once

#include "audio/sampler/Map.h"
#include "framework/core/TBinder.h"
#include "product/engine/Engine.h"
#include "product/engine/Player.h"
#include "product/engine/SliceMaps.h"

#include <cstdint>

// Which key map the engine plays, by a 7-bit index:
//
//   bit  from                         meaning
//   ---  ---------------------------  ---------------------------------------------
//   0-3  mode flags (session flags)   1 loop play, 2 loop stopped, 4 phrase,
//                                     8 non-cutting phrase
//   4    slice-map flag 0             keys not consecutive: search them
//   5    slice-map flag 1             some slice has a choke group
//   6    slice-map flag 6             some slice loops
//
//   condition (in this order)  map
//   -------------------------  -------------------------------------------
//   b0 and b1                  Map<b5>: auditions only (loop play stopped)
//   b0                         Player<false, false, b6>: loop player
//   b3                         Player<true, true, b6>: non-cutting phrase
//   b2                         Player<true, false, b6>: phrase
//   otherwise                  TriggerMap<b4, b5>: one key per slice

namespace Kerf {

class EngineImpl;

/// The creation index of mode flags and slice-map flags.
constexpr unsigned int GetCreateIndex(std::uint32_t modeFlags, std::uint32_t mapFlags) noexcept {
  return (modeFlags & 0x0Fu) | ((mapFlags & 0x03u) << 4) | (mapFlags & 0x40u);
}

/// A new map of the kind the flags select (table above), held by the
/// engine's sampler component.
template <bool b0, bool b1, bool b2, bool b3, bool b4, bool b5, bool b6>
Sampler::Map& CreateMap(EngineImpl& engine, const Engine::SliceMap& slices) {
  if constexpr (b0 && b1)
    return *new (Vantor::Heap{}) Map<b5>(engine, slices);
  else if constexpr (b0)
    return *new (Vantor::Heap{}) Player<false, false, b6>(engine, slices);
  else if constexpr (b3)
    return *new (Vantor::Heap{}) Player<true, true, b6>(engine, slices);
  else if constexpr (b2)
    return *new (Vantor::Heap{}) Player<true, false, b6>(engine, slices);
  else
    return *new (Vantor::Heap{}) TriggerMap<b4, b5>(engine, slices);
}

struct CreateMapBinder {
  using Function = Sampler::Map& (*)(EngineImpl& engine, const Engine::SliceMap& slices);
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &CreateMap<kFlags...>;
  }
};

/// The 128 creation functions, entry i built with flag j = bit j of i.
using CreateMapTable = Vantor::Detail::TBinder<CreateMapBinder, 7>;

/// The map while a key is being learned: no slice sounds, no clock ticks;
/// it owns the null sample only.
class NullMap final : public Sampler::Map {
  VANTOR_OBJECT_CLASS(NullMap, Sampler::Map, "Kerf::EngineImpl::OnCreateMap()::NullMap")
 public:
  explicit NullMap(Sampler::Component& component) : Sampler::Map(component, 0) {}
  bool CheckOwnership(const DSP::Sample* sample) const override;
};

}  // namespace Kerf
