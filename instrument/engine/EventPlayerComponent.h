#pragma once

#include "framework/core/TBinder.h"
#include "instrument/engine/EventPlayer.h"
#include "shell/Clock.h"

#include <cstdint>

// The sequencer's state, inside module documents and undo records
// (little-endian):
//
//   size  field
//   ----  ------------------------------------------------------------
//   1     marker, 1 (0: the older layout, a 4-byte header, nothing else)
//   1     selected pattern
//   2     grid, ticks
//   2     signature, the two bytes in the order SetSignature takes them
//   1     mode: bit 0 events thru, bit 1 song mode
//   4     pattern count (the low 16 bits count)
//   ...   the patterns, in the pattern encoding (EventPlayerPattern.h)

namespace Plexa::Engine {

/// The event player's sequencer component ("Standard", persistent): picks
/// one of sixteen block functions by its flags, turns recorded notes into
/// pattern events on a main-thread clock, and holds the player's state.
class EventPlayer::Component final : public DynamicComponentOf<Nodal::Component> {
  VANTOR_OBJECT_CLASS(Component, Nodal::Component, "Plexa::Engine::EventPlayer::Component")
 public:
  /// The notes the player started, at most kMaxSounding at once.
  struct Sounding {
    std::uint16_t id;
    std::uint16_t note;
    std::uint32_t samplesLeft;
  };
  static constexpr unsigned int kMaxSounding = 32;
  static constexpr std::uint8_t kTriggerType[2] = {0, Nodal::kEventTypeControlTrigger};

  explicit Component(EventPlayer& player);
  ~Component() override;

  std::uint8_t GetFlags() const noexcept { return mFlags; }
  /// Sets or clears bits; a change makes the module re-connect.
  void SetFlags(std::uint8_t bits, bool on);

  Vantor::WString GetClassName() const override { return L"EventPlayer"; }
  void OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) override;
  void OnReset() override;
  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool undo) override;
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override;

  /// Main thread: files the recorded notes into the selected pattern.
  void OnClock();

  // What the audio thread leaves for others to read.
  std::int32_t GetSamplesPerTick() const noexcept { return mSamplesPerTick; }
  std::uint32_t GetPosition() const noexcept { return mPosition; }
  unsigned int GetSoundingCount() const noexcept { return mSoundingCount; }
  unsigned int GetPlayingPattern() const noexcept { return mPlaying; }
  /// Events the recording ring refused since recording started.
  unsigned int GetDroppedRecords() const noexcept;

  /// The block function for the flags; entry i has Q = bit 0, R = bit 1, T = bit 2, S = bit 3.
  template <bool Q, bool R, bool T, bool S>
  static void OnProcess(ProcessInfo& info) noexcept;
  struct Binder {
    using Function = ProcessFn;
    template <bool Q, bool R, bool T, bool S>
    static constexpr Function Bind() noexcept {
      return &OnProcess<Q, R, T, S>;
    }
  };
  using Functions = Vantor::Detail::TBinder<Binder, 4>;

  class RecordingData;

 private:
  void Start(std::uint16_t note, std::uint16_t id, std::uint32_t length) noexcept;
  void Age(Nodal::EventStream& out, std::uint32_t prev, std::uint32_t gap) noexcept;
  void TakeTempo(float tempo) noexcept;

  EventPlayer& mPlayer;
  std::uint8_t mFlags = 0;
  std::uint8_t mSeenFlags = 0xFF;
  Vantor::Reference<Vantor::Object> mData;
  ORV::Clock mClock;
  // The audio thread's.
  float mTempo = 0.0f;
  std::int32_t mSamplesPerTick = 0;
  std::uint32_t mPosition = 0;
  std::uint32_t mPatternPosition[2] = {0, 0};
  unsigned int mPlaying = 0;
  Sounding mSounding[kMaxSounding];
  unsigned int mSoundingCount = 0;
};

}  // namespace Plexa::Engine
