#pragma once

#include "audio/network/Component.h"
#include "audio/network/EventStream.h"
#include "audio/network/ExtIn.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "instrument/engine/iComponent.h"

#include <atomic>
#include <cstdint>

namespace Plexa::Engine {

/// A dynamic component that gives its module's event input clock ticks at
/// the transport's tempo while the transport is stopped, so that
/// tempo-driven components see a running clock without a playing
/// transport. It replaces the module's first event input by a stream of
/// its own holding the input's events and the ticks; a block whose input
/// already carries a clock (the host's) passes unchanged and leaves the
/// phase where it was. While the transport plays it does not run at all.
/// Not persistent; made by Detail::CreateEmulatedClock.
///
/// The transport reaches it through the host input's transport signal on
/// the main thread; each change of the play state re-connects its module.
class EmulatedClock final : public DynamicComponentOf<Nodal::Component> {
  VANTOR_OBJECT_CLASS(EmulatedClock, Nodal::Component, "EmulatedClock")
 public:
  class Connection;

  /// The source key of its ticks.
  static constexpr Vantor::Key32 kEmulatedClockSourceKey{0x08C29DCEu};
  /// Read as a signed word, -1: it runs before every other component of its
  /// module, so they all see its ticks on the event input.
  static constexpr std::uint32_t kPriority = 0xFFFFFFFFu;
  /// The closest tick spacing, in frames: no tempo floods a block.
  static constexpr double kMinSamplesPerTick = 1.0;

  /// For the module of access, at the network's host input's tempo; the
  /// phase and the tick counter start at 0.
  explicit EmulatedClock(Nodal::Core::Access& access);
  ~EmulatedClock() override;

  Vantor::WString GetClassName() const override { return L"Emulated Clock"; }
  std::uint32_t GetPriority() const override { return kPriority; }
  /// While stopped, the process function over the module's first event
  /// input (exactly a Nodal::EventStream); else, or without one, none.
  void OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) override;

  void OnReset() override {}
  void OnDecode(std::uint16_t, Vantor::Data::Decoder&, bool) override {}
  std::uint16_t OnEncode(Vantor::Data::Encoder&) const override { return 0; }

  /// The stream that stands for the event input: the last block's events and ticks.
  const Nodal::EventStream& GetStream() const noexcept { return *mStream; }
  /// Frames from the start of the next block to the next tick.
  double GetPhase() const noexcept { return mPhase; }
  double GetSamplesPerTick() const noexcept { return mSamplesPerTick.load(std::memory_order_relaxed); }
  std::uint32_t GetTickCounter() const noexcept { return mTickCounter; }
  bool IsPlaying() const noexcept { return mPlaying; }

 private:
  /// The transport listener (main thread).
  void OnTransport(bool playing, float tempo);
  /// The spacing for tempo at the network's rate and PPQ, at least
  /// kMinSamplesPerTick; one that gives no spacing (a tempo of 0, below 0
  /// or not a number) keeps the current one, which is never below the least.
  double SpacingFor(float tempo) const;

  /// One block (audio thread: no lock, no allocation once the stream has
  /// its room); the first block's variant makes the other the next.
  template <bool kFirst>
  static void Process(ProcessInfo& info) noexcept;

  /// Where the listener waits while the network has no host input.
  Vantor::Signal<bool, float> mUnattached;
  Nodal::ExtIn::TransportListener mListener;
  Vantor::Reference<Nodal::EventStream, false> mStream;
  // Written on the main thread, read by the block.
  std::atomic<double> mSamplesPerTick;
  std::atomic<float> mTempo;
  // The block's own.
  double mPhase = 0.0;
  std::uint32_t mTickCounter = 0;
  // Main thread.
  bool mPlaying = false;
};

/// The emulated clock's class record: its key is the key of "EmulatedClock".
inline constexpr const Vantor::ObjectClass& kEmulatedClockType = EmulatedClock::kObjectType;

namespace Detail {

/// A new emulated clock for the module of access (which holds it).
Nodal::Component& CreateEmulatedClock(Nodal::Core::Access& access);

}  // namespace Detail

}  // namespace Plexa::Engine
