/*
 * Plays slices in time with a clock. The constructor converts each enabled slice's frame to a tick
 * once; OnClock then looks for a slice on the current tick, chokes what sounds and starts a voice.
 * In phrase players the note and audition handlers start no sound themselves: they keep the list
 * of held notes and point mSource at the counter of the one in charge, which OnClock reads and
 * then advances. Notes are members of the map, so holding a key only links an existing object.
 */
#include "product/engine/Player.h"

#include "audio/network/PacketId.h"
#include "product/engine/EngineImpl.h"

#include <cmath>
#include <cstdlib>

namespace Kerf {

namespace {

/// |a - b| of two tick values, exactly.
std::int64_t Distance(std::uint32_t a, std::uint32_t b) noexcept {
  // Widening comes before the subtraction because unsigned values would wrap: 0 - 0xFFFFFFFF would
  // give 1. The reference position starts at 0xFFFFFFFF, so a slice on tick 0 would then count as
  // near and its key would be ignored.
  return std::llabs(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
}

}  // namespace

template <bool kKeyDriven, bool kNoCut, bool kLoops>
Player<kKeyDriven, kNoCut, kLoops>::Player(EngineImpl& engine, const Engine::SliceMap& slices)
    : AbstractMap(engine, kKeyDriven ? 3 : 1) {
  for (std::int32_t& index : mKeyTable) index = -1;
  auto& groups = engine.GetComponent().GetGroups();
  mCurrent = groups.IsEmpty() ? nullptr : &*groups.begin();
  const double beats = engine.GetNumBeats() * kTicksPerBeat;
  // At least one tick, because OnClock takes the position modulo this value.
  mLoopTicks = beats > 1.0 ? static_cast<std::uint32_t>(beats) : 1;
  const Sampler::SampleRef::Range trim = engine.GetSampleRef().GetTrim();
  // Ticks per frame, with an empty trim counted as one frame. For 4 beats (1536 ticks) over 65536
  // frames, a slice 16384 frames after the trim start lands on tick 384.
  const double perFrame = beats * (1.0 / static_cast<double>(std::max(trim.Get<1>(), 1)));
  for (const auto& item : slices.slices) {
    const Engine::Slice& slice = item.value;
    // A disabled slice gets no tick, so a key assigned to it acts like a key without a slice.
    if ((slice.flags & Engine::Slice::kEnabled) == 0) continue;
    const std::int32_t d = slice.start + slice.shift - trim.Get<0>();
    // A slice shifted before the trim start wraps far beyond the loop: no position reaches it.
    const auto tick = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::trunc(d * perFrame)));
    mTicks.Insert(tick, CreateZone(slice));
  }
  if (!slices.slices.Empty()) mCurrent = slices.slices[0].value.group.Get();
  if constexpr (kKeyDriven) {
    for (const auto& item : engine.GetSlices().slices) {
      const Engine::Slice& slice = item.value;
      if (slice.key > 127) continue;
      // When slices share a key, the last one visited decides, even if it has no tick: the entry
      // is reset before the search.
      mKeyTable[slice.key] = -1;
      for (unsigned int i = 0; i < mTicks.GetSize(); ++i)
        if (&mTicks[i].value->GetGroup() == slice.group.Get()) {
          // This is an index into mTicks, which stays valid because mTicks does not change after
          // construction.
          mKeyTable[slice.key] = static_cast<std::int32_t>(i);
          break;
        }
    }
  }
}

template <bool kKeyDriven, bool kNoCut, bool kLoops>
Player<kKeyDriven, kNoCut, kLoops>::~Player() {
  ClearHeld();
}

template <bool kKeyDriven, bool kNoCut, bool kLoops>
void Player<kKeyDriven, kNoCut, kLoops>::OnClock(Groups, const Nodal::ClockEvent& event) noexcept {
  const bool playing = !kKeyDriven || mStopMask == 0;
  const std::uint32_t position = kKeyDriven ? *mSource % mLoopTicks : event.tick % mLoopTicks;
  // When stopped, the index is set past the end, so the test below fails. That test also rejects
  // an insertion point whose slice sits on another tick.
  const unsigned int at = playing ? mTicks.InsertionPoint(position) : mTicks.GetSize();
  if (at < mTicks.GetSize() && mTicks[at].key == position) {
    const Zone& zone = *mTicks[at].value;
    if constexpr (kLoops)
      GetEngine().ChokeVoicesRT(Edit());
    else if (mCurrent)
      mCurrent->ChokeVoices(Edit());
    mCurrent = &zone.GetGroup();
    // The new group is choked too, since it may still ring from an earlier start when another
    // slice played in between.
    mCurrent->ChokeVoices(Edit());
    const std::uint16_t drawn = Nodal::Detail::NewPacketId();
    // The loop player clears the top bit of its voice ids (0x8123 becomes 0x0123); phrase players
    // use all 16 bits.
    const auto id = static_cast<std::uint16_t>(kKeyDriven ? drawn : drawn & 0x7FFFu);
    mCurrent->CreateVoice(Edit(), id, zone.GetSampleRef(), MakeTrigger(mVelocity));
  }
  // After Follow, the first clock writes to slot 1, so slot 0, which the nearness tests read,
  // keeps the position from before the change until the second clock.
  mReference[mPending] = *mSource;
  mPending = 0;
  // Counters advance after the position is used, so a note set to tick 384 starts its slice on the
  // next clock and reads 385 on the one after.
  for (Note& note : mHeld) ++note.counter;
}

template <bool kKeyDriven, bool kNoCut, bool kLoops>
void Player<kKeyDriven, kNoCut, kLoops>::Stop(bool cut) noexcept {
  mSource = &mIdle;
  mStopMask = 0xFFFFFFFFu;
  if (cut && mCurrent) mCurrent->ChokeVoices(Edit());
}

template <bool kKeyDriven, bool kNoCut, bool kLoops>
void Player<kKeyDriven, kNoCut, kLoops>::Follow(const std::uint32_t* source, Sampler::Group& group) noexcept {
  mSource = source;
  mStopMask = 0;
  mPending = 1;
  SetLastPlayed(&group);
}

template <bool kKeyDriven, bool kNoCut, bool kLoops>
void Player<kKeyDriven, kNoCut, kLoops>::FollowKey(Note& note, bool restart) noexcept {
  // Stored before the early returns, so a key that leaves the phrase running still sets the
  // velocity of the slices that follow.
  mVelocity = note.velocity;
  const std::int32_t index = mKeyTable[note.key];
  if (index < 0) {
    Stop(!kNoCut);
    return SetLastPlayed(nullptr);
  }
  const auto& entry = mTicks[static_cast<unsigned int>(index)];
  // With the reference at 400, a key for the slice on tick 384 is 16 ticks away and changes
  // nothing; at 432 the distance is 48 and the phrase moves.
  if (Distance(entry.key, mReference[0]) < kCatchTicks) return;
  if (restart) note.counter = entry.key;
  Follow(&note.counter, entry.value->GetGroup());
}

template <bool kKeyDriven, bool kNoCut, bool kLoops>
void Player<kKeyDriven, kNoCut, kLoops>::ClearHeld() noexcept {
  while (Note* note = mHeld.GetFirst()) mHeld.Remove(*note);
}

template <bool kKeyDriven, bool kNoCut, bool kLoops>
void Player<kKeyDriven, kNoCut, kLoops>::OnNoteOn(Groups, const Nodal::ControlEvent& event) noexcept {
  if constexpr (kKeyDriven) {
    const std::uint32_t key = event.number & 0x7Fu;
    Note& note = mNotes[key];
    note.key = key;
    note.velocity = event.value;
    mHeld.Add(note);
    FollowKey(note, true);
  }
}

template <bool kKeyDriven, bool kNoCut, bool kLoops>
void Player<kKeyDriven, kNoCut, kLoops>::OnNoteOff(Groups, const Nodal::ControlEvent& event) noexcept {
  if constexpr (kKeyDriven) {
    for (Note* note = mHeld.GetFirst(); note; note = note->GetNext())
      if (note->key == event.number) {
        mHeld.Remove(*note);
        break;
      }
    // The list's first note is taken as the newest, so resuming the right phrase depends on Add
    // putting notes at the front.
    Note* newest = mHeld.GetFirst();
    // Releasing the last key cuts the slice even with kNoCut, which only matters for keys without
    // a slice.
    if (!newest) return Stop(true);
    // The older phrase resumes where it would be had it never been interrupted.
    FollowKey(*newest, false);
  }
}

template <bool kKeyDriven, bool kNoCut, bool kLoops>
void Player<kKeyDriven, kNoCut, kLoops>::OnTriggerGroup(Sampler::Group& group, const Nodal::ControlEvent&) noexcept {
  if constexpr (kKeyDriven) {
    for (unsigned int i = 0; i < mTicks.GetSize(); ++i) {
      if (&mTicks[i].value->GetGroup() != &group) continue;
      if (Distance(mTicks[i].key, mReference[0]) < kCatchTicks) return;
      Note& note = mNotes[kAuditionNote];
      note.counter = mTicks[i].key;
      // Clearing comes before adding because the audition note may already be linked as key 127.
      // The audition then is the only held note, and it plays at the velocity of the last key, or
      // 1 before any key.
      ClearHeld();
      mHeld.Add(note);
      Follow(&note.counter, group);
      return;
    }
  }
}

template <bool kKeyDriven, bool kNoCut, bool kLoops>
void Player<kKeyDriven, kNoCut, kLoops>::OnReleaseGroup(Sampler::Group&, const Nodal::ControlEvent&) noexcept {
  if constexpr (kKeyDriven) {
    // Releasing an audition also drops keys pressed meanwhile, so no older phrase resumes.
    Stop(true);
    ClearHeld();
  }
}

// The member definitions are in this file, so a combination has to be listed here to link
// elsewhere. A loop player with kNoCut is absent because only FollowKey reads that flag, and loop
// players do not reach it.
template class Player<false, false, false>;
template class Player<false, false, true>;
template class Player<true, false, false>;
template class Player<true, false, true>;
template class Player<true, true, false>;
template class Player<true, true, true>;

}  // namespace Kerf
