#include "audio/network/ExtInPrivate.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The transport of the host input and its clock. The clock runs at PPQ
// ticks per quarter note; the block routine's flags pick its mode:
//
// | sync | host sync | playing | mode                                             |
// |------|-----------|---------|--------------------------------------------------|
// | off  | any       | off     | stopped: no ticks, phase and counter kept         |
// | off  | any       | on      | internal: a tick every samples per tick           |
// | on   | on        | any     | host transport (plug-ins): resync outside ±1 tick |
// | on   | off       | any     | MIDI clock (standalone): PPQ ÷ 24 ticks per F8    |
//
// Tempo is in beats per second. The fields crossing threads are relaxed
// atomics: the transport calls write them on the main thread while a block
// routine reads them, without a lock, as plain fields would be.

namespace Nodal {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr double kOneOverSixty = 0.016666666666666666;
constexpr double kMinBpm = 40.0;
constexpr double kMaxBpm = 360.0;
/// Quarter-note positions past this are no position at all; the tick
/// counter would not hold them.
constexpr double kMaxTicks = 4294967296.0;

/// A tick spacing the clock can step by: positive and finite. A tempo of 0
/// (infinite spacing) stops the clock without losing its phase, and a
/// negative or undefined tempo never runs the tick loop forever.
bool Steps(double samplesPerTick) noexcept {
  return samplesPerTick > 0.0 && samplesPerTick < std::numeric_limits<double>::infinity();
}

/// The counter value of a tick position; positions before 0 (a host's
/// pre-roll) wrap like the counter does.
std::uint32_t TickNumber(double ticks) noexcept {
  if (!(ticks > -kMaxTicks && ticks < kMaxTicks)) return 0;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(ticks));
}

}  // namespace

void ExtIn::Play(bool playing) {
  if (mExternalSync) return;
  TransportState state = GetTransport();
  if (state.playing != playing) {
    state.playing = playing;
    mTransport.store(state, kRelaxed);
    mSamplesPerTick.store(Private::SamplesPerTick(*this, state.tempo), kRelaxed);
    Private::PushTransport(*this, state);
  }
  // Playing is a flag of the block routine.
  MarkRecompile();
}

void ExtIn::SetBPS(double beatsPerSecond) {
  if (mExternalSync) return;
  TransportState state = GetTransport();
  if (static_cast<float>(beatsPerSecond) == state.tempo) return;
  state.tempo = static_cast<float>(beatsPerSecond);
  mTransport.store(state, kRelaxed);
  mSamplesPerTick.store(Private::SamplesPerTick(*this, beatsPerSecond), kRelaxed);
  Private::PushTransport(*this, state);
}

void ExtIn::Restart() {
  if (mExternalSync) return;
  mTickCounter.store(0, kRelaxed);
  mClockPhase.store(0.0, kRelaxed);
}

void ExtIn::SetSongPosition(unsigned int ticks) {
  if (mExternalSync) return;
  mTickCounter.store(ticks, kRelaxed);
}

void ExtIn::EnableExternalSync(bool on) {
  mExternalSync = on;
  Private::PushTransport(*this, GetTransport());
  MarkRecompile();
}

double ExtIn::Private::SamplesPerTick(const ExtIn& module, double tempo) noexcept {
  return module.mOneOverPPQ * module.mSampleRate / tempo;
}

void ExtIn::Private::PushTransport(ExtIn& module, TransportState state) noexcept {
  const std::uint32_t at = module.mTransportWrites.load(kRelaxed);
  module.mTransportRing[at % kTransportRingSize].store(state, kRelaxed);
  module.mTransportWrites.fetch_add(1, std::memory_order_release);
}

void ExtIn::Private::RecalculateTempo(ExtIn& module) noexcept {
  const TransportState state = module.GetTransport();
  if (state.tempo == 0.0f) return;
  module.mSamplesPerTick.store(SamplesPerTick(module, state.tempo), kRelaxed);
  PushTransport(module, state);
}

void ExtIn::Private::ReportTransport(ExtIn& module) {
  const std::uint32_t written = module.mTransportWrites.load(std::memory_order_acquire);
  if (written == module.mTransportReads) return;
  const TransportState state = module.mTransportRing[(written - 1) % kTransportRingSize].load(kRelaxed);
  module.mTransportReads = written;
  module.mTransportSignal.Notify(state.playing, state.tempo);
}

void ExtIn::Private::EmitClock(ExtIn& module, const Targets& targets, unsigned int offset, float tempo) noexcept {
  const std::uint32_t tick = module.mTickCounter.load(kRelaxed);
  module.mTickCounter.store(tick + 1, kRelaxed);
  const ClockEvent event = ClockEvent::Make(static_cast<std::uint16_t>(offset), Vantor::Key32(), tempo, tick);
  targets.Insert(event);
  module.mDefaultEvents->Insert(event);
}

void ExtIn::Private::EmitTicks(ExtIn& module, unsigned int frames, const Targets& targets, float tempo) noexcept {
  const double step = module.GetSamplesPerTick();
  if (!Steps(step)) return;
  double t = module.GetClockPhase();
  for (; t < frames; t += step) EmitClock(module, targets, static_cast<unsigned int>(t), tempo);
  module.mClockPhase.store(t - frames, kRelaxed);
}

void ExtIn::Private::RunInternalClock(ExtIn& module, unsigned int frames, const Targets& targets) noexcept {
  EmitTicks(module, frames, targets, module.GetTransport().tempo);
}

void ExtIn::Private::SyncToHost(ExtIn& module, unsigned int frames, const Targets& targets) noexcept {
  const HostEvents& host = module.mHostEvents;
  TransportState state = module.GetTransport();
  const float tempo = state.tempo;
  if (static_cast<float>(host.beatsPerSecond) != state.tempo || host.playing != state.playing) {
    state = {host.playing, static_cast<float>(host.beatsPerSecond)};
    module.mTransport.store(state, kRelaxed);
    module.mSamplesPerTick.store(SamplesPerTick(module, host.beatsPerSecond), kRelaxed);
    PushTransport(module, state);
  }
  if (!host.playing) return;

  const double step = module.GetSamplesPerTick();
  const double drift = module.mPredictedPosition - host.position;
  if (drift < -module.mOneOverPPQ || drift >= module.mOneOverPPQ) {
    // Resync: the next tick is the one at the first grid point at or after
    // the host's position, and it carries that grid point's number.
    const double ticks = module.mPPQd * host.position;
    const double next = std::ceil(ticks);
    module.mTickCounter.store(TickNumber(next), kRelaxed);
    module.mPredictedPosition = host.position;
    module.mClockPhase.store((next - ticks) * step, kRelaxed);
  }
  EmitTicks(module, frames, targets, tempo);
  module.mPredictedPosition += module.mOneOverPPQ * frames / step;
}

void ExtIn::Private::SyncToMidiClock(ExtIn& module, unsigned int frames, const Targets& targets) noexcept {
  const HostEvents& host = module.mHostEvents;
  const float tempo = module.GetTransport().tempo;
  unsigned int clocks = 0;
  for (unsigned int i = 0; i < host.count; ++i) {
    const std::uint64_t event = host.events[i];
    if (HostEvents::IsParameter(event)) continue;
    switch (HostEvents::GetMidiBytes(event) & 0xFFu) {
      case 0xF8:  // timing clock
        module.mPendingTicks += module.mTicksPerMidiClock;
        ++clocks;
        break;
      case 0xFA:  // start
        module.mTickCounter.store(0, kRelaxed);
        [[fallthrough]];
      case 0xFB:  // continue
        module.mClockPhase.store(0.0, kRelaxed);
        module.mTicksPerMidiClock = module.mPPQ / 24;
        module.mPendingTicks = 0;
        module.mSamplesSinceMidiClock = 0;
        SetPlaying(module, true);
        break;
      case 0xFC:  // stop: later clocks earn no ticks
        module.mTicksPerMidiClock = 0;
        SetPlaying(module, false);
        break;
      default:
        break;
    }
  }
  if (clocks > 0) EstimateTempo(module, frames, clocks);
  module.mSamplesSinceMidiClock += frames;
  ProcessClock(module, frames, targets, tempo);
}

void ExtIn::Private::SetPlaying(ExtIn& module, bool playing) noexcept {
  TransportState state = module.GetTransport();
  if (state.playing == playing) return;
  state.playing = playing;
  module.mTransport.store(state, kRelaxed);
  module.mSamplesPerTick.store(SamplesPerTick(module, state.tempo), kRelaxed);
  PushTransport(module, state);
}

void ExtIn::Private::EstimateTempo(ExtIn& module, unsigned int frames, unsigned int clocks) noexcept {
  // The block's clocks are taken as evenly spread over it.
  DSP::MovingAverage<double>& average = module.mClockAverage;
  average.Push(module.mSamplesSinceMidiClock);
  for (unsigned int i = 1; i < clocks; ++i) average.Push(frames / clocks);
  module.mSamplesSinceMidiClock = 0;
  // 24 clocks per quarter note: bpm = 60 × rate ÷ (24 × interval), to the
  // nearest whole bpm, ties to even. An empty window gives no interval: the
  // fastest tempo.
  const double estimate = std::nearbyint(2.5 * module.mSampleRate / average.GetAverage());
  const double bpm = estimate >= kMinBpm ? std::min(estimate, kMaxBpm) : kMinBpm;
  TransportState state = module.GetTransport();
  const auto tempo = static_cast<float>(bpm * kOneOverSixty);
  if (tempo == state.tempo) return;
  state.tempo = tempo;
  module.mTransport.store(state, kRelaxed);
  module.mSamplesPerTick.store(module.mSampleRate * module.mOneOverPPQ / (bpm * kOneOverSixty), kRelaxed);
  PushTransport(module, state);
}

void ExtIn::Private::ProcessClock(ExtIn& module, unsigned int frames, const Targets& targets, float tempo) noexcept {
  const double step = module.GetSamplesPerTick();
  double t = module.GetClockPhase();
  unsigned int lastOffset = 0;
  for (; Steps(step) && t < frames; t += step) {
    if (module.mPendingTicks == 0) {
      module.mClockPhase.store(0.0, kRelaxed);
      return;
    }
    lastOffset = static_cast<unsigned int>(t);
    EmitClock(module, targets, lastOffset, tempo);
    --module.mPendingTicks;
  }
  // Ticks the clocks earned beyond the block all come now, so the clock never lags the MIDI clock.
  for (; module.mPendingTicks > 0; --module.mPendingTicks) EmitClock(module, targets, lastOffset, tempo);
  module.mClockPhase.store(std::max(0.0, t - frames), kRelaxed);
}

}  // namespace Nodal
