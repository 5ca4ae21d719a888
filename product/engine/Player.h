#pragma once

#include "framework/core/List.h"
#include "framework/core/Object.h"
#include "product/engine/SliceMaps.h"

#include <cstdint>

namespace Kerf {

/// The key map of the timed modes: every enabled slice sits on a tick of
/// the loop (384 to the beat) and starts when the clock reaches it.
///
///   kKeyDriven  false: the loop player, the position is the host's song
///               position; keys and auditions do nothing (map flags 1).
///               true: a phrase player, the position is the counter of the
///               newest held key, which starts at its slice's tick (flags 3)
///   kNoCut      a key without a slice stops the phrase and lets the
///               sounding slice ring (phrase players only)
///   kLoops      some slice loops: a start cuts every voice of the
///               component, not only the previous slice's
///
/// Built on the main thread; from then on used on the audio thread only.
template <bool kKeyDriven, bool kNoCut, bool kLoops>
class Player final : public AbstractMap {
  VANTOR_OBJECT_CLASS(Player, AbstractMap, "Kerf::EngineImpl::Player")
 public:
  static constexpr std::uint32_t kTicksPerBeat = 384;
  /// A key whose slice lies nearer than this to the position keeps the phrase where it is.
  static constexpr std::uint32_t kCatchTicks = 48;
  /// The note auditions share with key 127.
  static constexpr unsigned int kAuditionNote = 127;

  /// One MIDI key: its velocity and its own running position in ticks.
  class Note final : public Vantor::Item<Note, Vantor::ListPolicy<true, true>> {
   public:
    std::uint32_t key = 0;
    float velocity = 0.0f;
    /// Never reduced modulo the loop.
    std::uint32_t counter = 0;
  };

  Player(EngineImpl& engine, const Engine::SliceMap& slices);
  ~Player() override;

  /// Audio thread: starts the slice on the position's tick.
  void OnClock(Groups groups, const Nodal::ClockEvent& event) noexcept override;
  /// Audio thread, phrase players: the newest held key drives the phrase.
  void OnNoteOn(Groups groups, const Nodal::ControlEvent& event) noexcept override;
  void OnNoteOff(Groups groups, const Nodal::ControlEvent& event) noexcept override;
  /// Audio thread, phrase players: the audition runs the phrase from group's slice until released.
  void OnTriggerGroup(Sampler::Group& group, const Nodal::ControlEvent& event) noexcept override;
  void OnReleaseGroup(Sampler::Group& group, const Nodal::ControlEvent& event) noexcept override;

  std::uint32_t GetLoopTicks() const noexcept { return mLoopTicks; }
  const Vantor::Sequence<std::uint32_t, Vantor::Reference<Zone>>& GetTicks() const noexcept { return mTicks; }

 private:
  void Stop(bool cut) noexcept;
  /// The phrase runs from source (a held note's counter) on; group is shown as played.
  void Follow(const std::uint32_t* source, Sampler::Group& group) noexcept;
  /// The phrase follows note's slice (restart: from its tick, else from the
  /// note's own counter) unless the position is near it; a key without a
  /// slice stops the phrase.
  void FollowKey(Note& note, bool restart) noexcept;
  void ClearHeld() noexcept;

  Vantor::Sequence<std::uint32_t, Vantor::Reference<Zone>> mTicks;
  std::int32_t mKeyTable[128];
  std::uint8_t mPending = 0;
  std::uint32_t mLoopTicks = 1;
  float mVelocity = 1.0f;
  Sampler::Group* mCurrent;
  Note mNotes[128];
  Vantor::List<Note, Vantor::ListPolicy<true, true>> mHeld;
  std::uint32_t mStopMask = 0xFFFFFFFFu;
  std::uint32_t mIdle = 0xFFFFFFFFu;
  const std::uint32_t* mSource = &mIdle;
  std::uint32_t mReference[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
};

extern template class Player<false, false, false>;
extern template class Player<false, false, true>;
extern template class Player<true, false, false>;
extern template class Player<true, false, true>;
extern template class Player<true, true, false>;
extern template class Player<true, true, true>;

}  // namespace Kerf
