/*
 * Builds the maps that turn notes into voices of slices. The constructors do the heavy work: the
 * base picks the sample to play, a REX file's rendering where it decoded, and each enabled slice
 * then gets a zone on that sample or on a cached rendering with a tail. Note handlers afterwards
 * only look up an entry, choke, and start or release voices. Slice positions stay in frames of the
 * original sample until Zone multiplies them by the resolution.
 */
#include "product/engine/SliceMaps.h"

#include "framework/core/file/InStream.h"
#include "framework/system/File.h"
#include "framework/core/file/Path.h"
#include "instrument/engine/SampleLoaders.h"
#include "product/engine/EngineImpl.h"
#include "product/engine/RenderCache.h"

#include <algorithm>

namespace Kerf {

namespace {

/// Choke groups above the editor's 8 (a preset byte) choke nothing.
constexpr std::uint16_t kLastChokeGroup = 8;

/// The REX file of sample decoded at resolution 2 into rendering; false when it did not decode.
bool DecodeREX(const DSP::Sample& sample, DSP::Sample& rendering) {
  Vantor::File::InStream stream(Vantor::System::File::CreateRead(sample.GetName().GetView(), true));
  return Plexa::Engine::Detail::LoadREX(stream, rendering, EngineImpl::kREXResolution);
}

}  // namespace

AbstractMap::AbstractMap(EngineImpl& engine, std::uint8_t flags)
    : Sampler::Map(engine.GetComponent(), flags), mEngine(engine), mAccess(engine.GetComponent().GetAccess()) {
  DSP::Sample& sample = engine.GetSample();
  mPlayed = &sample;
  if (!EngineImpl::IsREX(sample)) return;
  RenderCache& renderings = engine.GetPlayback().renderings;
  const RenderCache::Key key = RenderCache::REXKey(sample);
  // The cast holds because both places here that store a rendering, this one and CreateZone
  // through RenderTail, put in a TemporarySample.
  auto* rendering = static_cast<TemporarySample*>(renderings.Find(key));
  if (!rendering) {
    Vantor::Reference<TemporarySample> made(new (Vantor::Heap{}) TemporarySample(
        Vantor::WString(Vantor::File::SplitFilename(sample.GetName().GetView()).Get<1>()), 1.0f, 0, 0));
    renderings.Store(key, *made);
    // The result is kept with the cached entry, so while that entry lasts, later maps find a
    // failed decode without trying the file again.
    made->rendered = DecodeREX(sample, *made);
    rendering = made.Get();
  }
  // A file that did not decode leaves a one-frame rendering: slices at
  // twice their positions would all play that frame, so the sample plays.
  if (!rendering->rendered) return;
  mPlayed = rendering;
  mResolution = EngineImpl::kREXResolution;
}

bool AbstractMap::CheckOwnership(const DSP::Sample* sample) const {
  return mEngine.GetPlayback().renderings.IsHeldElsewhere(sample);
}

void AbstractMap::SetLastPlayed(Sampler::Group* group) noexcept {
  // Relaxed order hands over the pointer value alone; it makes no other writes visible to a
  // reader.
  mEngine.GetPlayback().lastPlayed.store(group, std::memory_order_relaxed);
}

Vantor::Reference<AbstractMap::Zone> AbstractMap::CreateZone(const Engine::Slice& slice) {
  Loop loop{slice.loopFlags, slice.loopStart, slice.loopLength, slice.crossFade};
  // Without the unlinked flag the loop follows the whole slice, and the stored region is ignored.
  if ((slice.loopFlags & (1u << Engine::kLoopUnlinked)) == 0) {
    loop.start = slice.start;
    loop.length = slice.length;
  }
  const std::uint32_t r = mResolution;
  Sampler::Group& group = *slice.group;
  const bool reverse = group.GetMainPage()[1].GetBits() != 0;
  // With reverse set, a slice plays straight from mPlayed even if its tail is on; its fade is then
  // the default that ReadSlice filled in.
  if ((slice.flags & Engine::Slice::kTail) == 0 || reverse) {
    // The fade is already in frames of the played sample, so Zone does not scale it: 15 ms at a
    // rate of 44100 is 661.5 frames.
    const float fade = slice.fadeOut * 0.001f * mPlayed->GetRate();
    return new (Vantor::Heap{}) Zone(group, *mPlayed, r, slice.start, slice.length, fade, loop);
  }
  RenderCache& renderings = mEngine.GetPlayback().renderings;
  // The key is in frames of mPlayed: at resolution 2, start 1000 and length 400 become 2000 and
  // 800. Any change of start, length or tail time therefore leads to a new rendering.
  const RenderCache::Key key(Vantor::Key32(mPlayed->GetName().GetView()), r * static_cast<std::uint32_t>(slice.start),
                             r * static_cast<std::uint32_t>(slice.length), slice.tailTime);
  DSP::Sample* rendering = renderings.Find(key);
  if (!rendering) {
    Vantor::Reference<DSP::Sample> made = RenderTail(*mPlayed, static_cast<std::int32_t>(r) * slice.start,
                                                     static_cast<std::int32_t>(r) * slice.length, slice.tailTime);
    renderings.Store(key, *made);
    rendering = made.Get();
  }
  // The rendering begins with the slice's first frame, so the loop start becomes relative to the
  // slice.
  loop.start -= slice.start;
  // The zone takes in the tail as well. At resolution 2, a slice of 400 renders 800 frames plus a
  // tail of at most 600, and 1400 / 2 gives 700. The fade is 0 because the tail already fades out.
  const auto length = static_cast<std::int32_t>(rendering->GetFrames() / r);
  return new (Vantor::Heap{}) Zone(group, *rendering, r, 0, length, 0.0f, loop);
}

AbstractMap::Zone::Zone(Sampler::Group& group, DSP::Sample& sample, std::uint32_t resolution, std::int32_t start,
                        std::int32_t length, float fade, const Loop& loop)
    : mSampleRef(sample), mGroup(group) {
  // Start, length and both loop values arrive in original frames and are scaled together, which
  // keeps the loop in place within the trim.
  const auto r = static_cast<std::int32_t>(resolution);
  mSampleRef.SetTrim(r * start, r * length);
  mSampleRef.SetFadeOut(fade);
  mSampleRef.EnableLoop((loop.flags & (1u << Engine::kLoopEnabled)) != 0);
  mSampleRef.SetLoop(r * loop.start, r * loop.length);
  mSampleRef.SetLoopMode((loop.flags & (1u << Engine::kLoopPingPong)) != 0,
                         (loop.flags & (1u << Engine::kLoopRelease)) != 0);
}

Sampler::Trigger MakeTrigger(float velocity) noexcept {
  Sampler::Trigger trigger;
  trigger.gain = 1.0f;
  trigger.velocity = velocity;
  return trigger;
}

template <bool kChoke>
Map<kChoke>::Map(EngineImpl& engine, const Engine::SliceMap& slices) : AbstractMap(engine, 0) {
  for (const auto& item : slices.slices) {
    const Engine::Slice& slice = item.value;
    // A disabled slice gets no entry, so neither a note nor OnTriggerGroup can start it.
    if ((slice.flags & Engine::Slice::kEnabled) == 0) continue;
    Entry& entry = *mKeys.Insert(slice.key);
    // Nothing is appended to list 0 here, so slices without a usable choke group share an empty
    // list and Start needs no test for null.
    entry.list = &mChokeLists[0];
    if constexpr (kChoke) {
      if (slice.chokeGroup != 0 && slice.chokeGroup <= kLastChokeGroup) {
        mChokeLists[slice.chokeGroup].Append(slice.group.Get());
        entry.list = &mChokeLists[slice.chokeGroup];
      }
    }
    entry.zone = CreateZone(slice);
  }
}

template <bool kChoke>
void Map<kChoke>::Start(const Entry& entry, const Nodal::ControlEvent& event) noexcept {
  Sampler::Group& group = entry.zone->GetGroup();
  // Choking must come before CreateVoice: a group in a choke group is also on its own list, and
  // choking later would hit the new voice.
  group.ChokeVoices(Edit());
  if constexpr (kChoke)
    for (Sampler::Group* choked : *entry.list) choked->ChokeVoices(Edit());
  group.CreateVoice(Edit(), event.id, entry.zone->GetSampleRef(), MakeTrigger(event.value));
  SetLastPlayed(&group);
}

template <bool kChoke>
void Map<kChoke>::OnTriggerGroup(Sampler::Group& group, const Nodal::ControlEvent& event) noexcept {
  // The entries are ordered by key, not by group, so this is a linear search that ends at the
  // first match.
  for (const auto& item : mKeys)
    if (&item.value.zone->GetGroup() == &group) return Start(item.value, event);
}

template <bool kChoke>
void Map<kChoke>::OnReleaseGroup(Sampler::Group& group, const Nodal::ControlEvent&) noexcept {
  group.ReleaseVoices(Edit());
}

template <bool kSearch, bool kChoke>
auto TriggerMap<kSearch, kChoke>::Find(std::uint16_t key) const noexcept -> const Entry* {
  const auto& keys = this->GetKeys();
  if (keys.Empty()) return nullptr;
  if constexpr (kSearch) {
    const unsigned int position = keys.InsertionPoint(key);
    return position < keys.GetSize() && keys[position].key == key ? &keys[position].value : nullptr;
  } else {
    // Valid only for keys without gaps. With keys 36 to 39, key 38 gives index 2, and key 35 wraps
    // to 65535 and fails the size test. With 36, 38 and 40, key 37 would wrongly reach the entry
    // of 38, which is what the search branch avoids.
    const auto index = static_cast<std::uint16_t>(key - keys[0].key);
    return index < keys.GetSize() ? &keys[index].value : nullptr;
  }
}

template <bool kSearch, bool kChoke>
void TriggerMap<kSearch, kChoke>::OnNoteOn(Groups, const Nodal::ControlEvent& event) noexcept {
  if (const Entry* entry = Find(event.number)) this->Start(*entry, event);
}

template <bool kSearch, bool kChoke>
void TriggerMap<kSearch, kChoke>::OnNoteOff(Groups, const Nodal::ControlEvent& event) noexcept {
  // The release goes to the group found under the key now; the event's id is not passed on.
  if (const Entry* entry = Find(event.number)) entry->zone->GetGroup().ReleaseVoices(this->Edit());
}

// The member templates are defined in this source file, so other sources can link only against the
// combinations instantiated here.
template class Map<false>;
template class Map<true>;
template class TriggerMap<false, false>;
template class TriggerMap<false, true>;
template class TriggerMap<true, false>;
template class TriggerMap<true, true>;

}  // namespace Kerf
