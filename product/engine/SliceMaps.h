#pragma once

#include "audio/sampler/Group.h"
#include "audio/sampler/Map.h"
#include "audio/sampler/SampleRef.h"
#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "product/engine/Engine.h"
#include "product/engine/SliceLoop.h"

#include <cstdint>

namespace Kerf {

class EngineImpl;

/// The base of the engine's key maps: turns a slice into a playable zone on
/// the engine's sample (or on its rendering with the slice's generated
/// tail), REX samples decoded at double resolution. Built on the main
/// thread; its event operations run on the audio thread and touch only voices.
class AbstractMap : public Sampler::Map {
  VANTOR_OBJECT_CLASS(AbstractMap, Sampler::Map, "Kerf::EngineImpl::AbstractMap")
 public:
  class Zone;
  /// A slice's loop value: flags (Engine::LoopFlags bits), start, length, cross-fade ms.
  using Loop = LoopValue;

  /// Chooses the played sample: the engine's, or for a REX file its
  /// rendering at resolution 2 (decoded once per file, kept by the engine).
  AbstractMap(EngineImpl& engine, std::uint8_t flags);

  /// Whether sample is one of the engine's renderings that something besides the engine holds.
  bool CheckOwnership(const DSP::Sample* sample) const override;
  /// The zone that plays slice.
  Vantor::Reference<Zone> CreateZone(const Engine::Slice& slice);

  std::uint32_t GetResolution() const noexcept { return mResolution; }
  DSP::Sample& GetPlayedSample() const noexcept { return *mPlayed; }

 protected:
  /// Audio thread: the group the editor shows as played last.
  void SetLastPlayed(Sampler::Group* group) noexcept;
  Nodal::Core::Access& Edit() const noexcept { return mAccess; }
  EngineImpl& GetEngine() const noexcept { return mEngine; }

 private:
  EngineImpl& mEngine;
  Nodal::Core::Access& mAccess;
  Vantor::Reference<DSP::Sample> mPlayed;
  std::uint32_t mResolution = 1;
};

/// A slice made playable: its sample reference and its group (retained).
class AbstractMap::Zone final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Zone, Vantor::Object, "Kerf::EngineImpl::AbstractMap::Zone")
 public:
  /// Trim and loop at resolution x the slice's frames; fade in frames of sample.
  Zone(Sampler::Group& group, DSP::Sample& sample, std::uint32_t resolution, std::int32_t start,
       std::int32_t length, float fade, const Loop& loop);

  const Sampler::SampleRef& GetSampleRef() const noexcept { return mSampleRef; }
  Sampler::Group& GetGroup() const noexcept { return *mGroup; }

 private:
  Sampler::SampleRef mSampleRef;
  Vantor::Reference<Sampler::Group> mGroup;
};

/// The start values every slice voice gets: gain 1, the velocity.
Sampler::Trigger MakeTrigger(float velocity) noexcept;

/// The enabled slices by key, each with its zone and, with kChoke, the list
/// of its choke group (1 to 8) whose every slice a trigger cuts. Keys do
/// nothing here: the editor's auditions (group triggers) play.
template <bool kChoke>
class Map : public AbstractMap {
  VANTOR_OBJECT_CLASS(Map, AbstractMap, "Kerf::EngineImpl::Map")
 public:
  static constexpr unsigned int kChokeGroups = 9;
  using ChokeList = Vantor::Array<Sampler::Group*>;
  struct Entry {
    Vantor::Reference<Zone> zone;
    const ChokeList* list = nullptr;
  };

  Map(EngineImpl& engine, const Engine::SliceMap& slices);

  /// Audio thread: the first entry of group starts with event.
  void OnTriggerGroup(Sampler::Group& group, const Nodal::ControlEvent& event) noexcept override;
  /// Audio thread: every voice of group starts its release.
  void OnReleaseGroup(Sampler::Group& group, const Nodal::ControlEvent& event) noexcept override;

  const Vantor::Sequence<std::uint16_t, Entry>& GetKeys() const noexcept { return mKeys; }

 protected:
  /// Audio thread: cuts the slice's voices (and its choke group's), starts a voice.
  void Start(const Entry& entry, const Nodal::ControlEvent& event) noexcept;

 private:
  ChokeList mChokeLists[kChoke ? kChokeGroups : 1];
  Vantor::Sequence<std::uint16_t, Entry> mKeys;
};

/// Map with MIDI keys: a key plays the slice it is assigned; kSearch finds
/// it by binary search (user keys or white keys only), else by its offset
/// from the first key (the keys are consecutive).
template <bool kSearch, bool kChoke>
class TriggerMap final : public Map<kChoke> {
  VANTOR_OBJECT_CLASS(TriggerMap, Map<kChoke>, "Kerf::EngineImpl::TriggerMap")
 public:
  using Entry = typename Map<kChoke>::Entry;
  using Groups = Sampler::Map::Groups;

  TriggerMap(EngineImpl& engine, const Engine::SliceMap& slices) : Map<kChoke>(engine, slices) {}

  /// Audio thread.
  void OnNoteOn(Groups groups, const Nodal::ControlEvent& event) noexcept override;
  void OnNoteOff(Groups groups, const Nodal::ControlEvent& event) noexcept override;

 private:
  const Entry* Find(std::uint16_t key) const noexcept;
};

extern template class Map<false>;
extern template class Map<true>;
extern template class TriggerMap<false, false>;
extern template class TriggerMap<false, true>;
extern template class TriggerMap<true, false>;
extern template class TriggerMap<true, true>;

}  // namespace Kerf
