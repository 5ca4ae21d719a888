/*
 * Turns the stored settings of the groups into one map of slices sorted by start, and gives the
 * slices their keys. GetSlices compares the state's change count with the one noted at the last
 * build and rebuilds only when they differ. A build reads each group, gathers the flags of all
 * slices, and from these chooses between keys counted up from the root key and runs that start at
 * the user's keys. A reference from GetSlices sees its contents replaced by the next build.
 */
#include "product/engine/EngineImpl.h"
#include "product/engine/SliceLoop.h"

#include "framework/core/Sequence.h"

#include <algorithm>
#include <cstring>

namespace Kerf {

namespace {

using Slice = Engine::Slice;

/// Pitch classes 1, 3, 6, 8 and 10.
constexpr std::uint32_t kBlackKeys = 0x54A;

// Hands out rising keys. The first is returned as given, even a black one; whiteOnly affects just
// the keys after it.
struct KeyCounter {
  std::uint16_t next;
  bool whiteOnly;

  std::uint16_t Step() noexcept {
    const std::uint16_t key = next++;
    // Black keys are never neighbours, so one extra step is enough. From 36, next becomes 37,
    // whose pitch class 1 is black, and moves on to 38.
    if (whiteOnly && (kBlackKeys >> (next % 12) & 1)) ++next;
    return key;
  }
};

void ReadSlice(const EngineImpl& engine, Sampler::Group& group, Slice& slice) {
  Vantor::File::PropertySet& settings = group.GetSettings().GetProperties();
  const auto bounds = CalculateBounds(group);
  const std::int32_t start = bounds.Get<0>(), available = bounds.Get<1>(), length = bounds.Get<2>();
  slice.start = start;
  slice.available = available;
  slice.length = length;
  if (length != available) slice.flags |= Slice::kOwnLength;
  if (ReadValue<std::uint32_t>(settings, kProperties, kSlicePropertiesDefault) & 1) slice.flags |= Slice::kEnabled;
  // Checked apart from ReadValue, whose fallback of 0 could not be told from a stored key 0.
  if (const Bytes* note = FindBytes(settings, kNote); note && note->GetValue().GetSize() >= 4) {
    slice.key = static_cast<std::uint16_t>(ReadValue<std::uint32_t>(settings, kNote, 0));
    slice.flags |= Slice::kUserKey;
  }
  slice.shift = ReadValue<std::int32_t>(settings, kShift, 0);
  if (slice.shift != 0) slice.flags |= Slice::kShifted;
  if (ReadValue<std::int32_t>(settings, kTail, engine.GetTailDefault()) != 0) {
    slice.flags |= Slice::kTail;
    slice.tailTime = ReadValue<float>(settings, kTailLength, kDefaultTailLength);
    // A stored FadeOut is not read while the tail is on.
    slice.fadeOut = kDefaultFadeOut;
  } else {
    slice.fadeOut = ReadValue<float>(settings, kFadeOut, kDefaultFadeOut);
  }
  const LoopValue loop = ReadValue<LoopValue>(settings, kLoop, DefaultLoop(start, length));
  // For a slice at 1000 with length 400, a stored loop at 900 with length 600 becomes 1000 and
  // 400.
  const ClampedLoop clamped = ClampLoop(start, length, loop.start, loop.length);
  slice.loopFlags = loop.flags;
  slice.loopStart = clamped.start;
  slice.loopLength = clamped.length;
  slice.crossFade = loop.crossFade;
  if (loop.flags & 1) slice.flags |= Slice::kLoop;
  slice.chokeGroup = ReadValue<std::uint8_t>(settings, kChokeGroup, 0);
  if (slice.chokeGroup != 0) slice.flags |= Slice::kChokeGroup;
}

void AssignAutomaticKeys(Engine::SliceMap& map, KeyCounter counter) {
  // A disabled slice uses up no key: with root key 36, enabled, disabled, enabled gives 36, none,
  // 37.
  for (auto& entry : map.slices) entry.value.key = entry.value.flags & Slice::kEnabled ? counter.Step() : Slice::kNoKey;
}

/// From each user key upward over the slices after its own, up to the next
/// user-keyed slice or the next user key.
void AssignKeyRuns(Engine::SliceMap& map, bool whiteOnly) {
  Vantor::Sequence<std::uint16_t, unsigned int> userKeys;
  for (unsigned int i = 0; i < map.slices.GetSize(); ++i) {
    Slice& slice = map.slices[i].value;
    if (slice.flags & Slice::kUserKey) userKeys.Insert(slice.key, i);
    else slice.key = Slice::kNoKey;
  }
  for (const auto& user : userKeys) {
    KeyCounter counter{user.key, whiteOnly};
    map.slices[user.value].value.key = counter.Step();
    for (unsigned int i = user.value + 1; i < map.slices.GetSize(); ++i) {
      Slice& slice = map.slices[i].value;
      if (slice.flags & Slice::kUserKey) break;
      // With user keys 36 on slice 0 and 38 on slice 3, slice 1 gets 37 and slice 2 stays without
      // a key, since 38 is taken.
      if (userKeys.SearchValue(counter.next, nullptr)) break;
      if (!(slice.flags & Slice::kEnabled)) continue;
      slice.key = counter.Step();
    }
  }
}

}  // namespace

void EngineImpl::BuildSliceMap() const {
  SliceMap map;
  const Sampler::Zone& zone = GetSampleRef();
  map.frames = zone.GetSample().GetFrames();
  map.trimStart = zone.GetTrim().Get<0>();
  map.trimLength = zone.GetTrim().Get<1>();
  map.slices.Reserve(GetComponent().GetGroups().GetCount());
  std::uint16_t order = 0;
  for (Sampler::Group& group : GetComponent().GetGroups()) {
    Slice slice;
    slice.group = &group;
    slice.order = order++;
    ReadSlice(*this, group, slice);
    map.flags |= slice.flags;
    // The groups mostly come in position order, as a re-slice leaves them:
    // those go on the end without a search.
    const unsigned int count = map.slices.GetSize();
    // The test is strict, so a start equal to the last one goes through Insert.
    if (count == 0 || map.slices[count - 1].key < slice.start) {
      const std::int32_t start = slice.start;
      map.slices.Push(start, std::move(slice));
    } else {
      map.slices.Insert(slice.start, std::move(slice));
    }
  }
  const bool whiteOnly = WhiteKeysOnly();
  // One user key on any slice, enabled or not, switches the whole map to runs, and the root key
  // then plays no part.
  if (map.flags & Slice::kUserKey) {
    AssignKeyRuns(map, whiteOnly);
  } else {
    AssignAutomaticKeys(map, KeyCounter{GetRootKey(), whiteOnly});
    if (whiteOnly) map.flags |= 1;
  }
  mSlices = std::move(map);
  mSlicesState = GetState().GetChangeCount();
}

Engine::SliceMap EngineImpl::TakeSlices() {
  GetSlices();
  // Any count other than the current one marks the cache as stale, so the next GetSlices rebuilds
  // instead of returning the moved-from map.
  mSlicesState = GetState().GetChangeCount() - 1;
  return std::move(mSlices);
}

const Engine::SliceMap& EngineImpl::GetSlices() const {
  if (GetState().GetChangeCount() != mSlicesState) BuildSliceMap();
  return mSlices;
}

}  // namespace Kerf
