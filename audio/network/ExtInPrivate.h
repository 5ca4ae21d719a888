#pragma once

#include "audio/network/ExtIn.h"
#include "framework/core/TBinder.h"
#include "framework/system/Listener.h"

#include <cstdint>

// The host input module's block routines, clock steps, MIDI handlers and
// main-thread routines. Only the module's own sources include this.

namespace Nodal {

struct ExtIn::Private {
  class Data;
  /// The handlers of kMidiToEvent.
  struct Midi;

  using Info = Core::Module::TProcessInfo<false>;

  /// The event streams one event goes to.
  struct Targets {
    Core::Stream* const* streams;
    unsigned int count;

    /// Inserts the event into every stream (audio thread).
    void Insert(const Event& event) const noexcept {
      for (unsigned int i = 0; i < count; ++i) static_cast<EventStream*>(streams[i])->Insert(event);
    }
  };

  /// A MIDI handler of kMidiToEvent: the host event, its channel (status &
  /// 0x0F) and the streams its events go to (audio thread).
  using MidiHandler = void (*)(ExtIn& module, std::uint64_t event, unsigned int channel,
                               const Targets& targets) noexcept;

  /// The bits of the block routine's index, each one flag of OnProcess.
  static constexpr unsigned int kPlayingBit = 1;   ///< the transport plays: internal clock
  static constexpr unsigned int kSyncBit = 2;      ///< external sync: the clock follows the host
  static constexpr unsigned int kHostSyncBit = 4;  ///< a plug-in: host transport, not MIDI clock
  static constexpr unsigned int kMonitorBit = 8;   ///< MIDI words also go to the MIDI ring
  static constexpr unsigned int kFilterBit = 16;   ///< some pin filters its MIDI

  struct OnProcessBinder {
    using Function = Core::Module::BlockFunction;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &OnProcess<kFlags...>;
    }
  };
  /// The main-thread routines, index = transport listeners | MIDI listeners << 1.
  struct OnClockBinder {
    using Function = Vantor::System::Common::CallbackFunction;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &OnClock<kFlags...>;
    }
  };

  /// One block (audio thread: no lock, no allocation once the streams and
  /// the note table have their room).
  template <bool kPlaying, bool kSync, bool kHostSync, bool kMonitor, bool kFilter>
  static void OnProcess(unsigned int frames, const Info& info) noexcept;
  /// The first block after a connection: drops the MIDI words not yet read,
  /// installs the routine OnConnect chose and runs it (audio thread).
  static void OnPrepare(unsigned int frames, const Info& info) noexcept;
  /// At every timer tick while someone listens (main thread).
  template <bool kTransport, bool kMidi>
  static void OnClock(void* module);
  static Core::Module::BlockFunction SelectProcess(unsigned int index) noexcept;

  /// Indexed by the status byte's high nibble.
  static const MidiHandler kMidiToEvent[16];

  // Clock steps (audio thread). The clock events of a block go to every
  // event pin, filters not applied, and to the default event stream.
  static void RunInternalClock(ExtIn& module, unsigned int frames, const Targets& targets) noexcept;
  static void SyncToHost(ExtIn& module, unsigned int frames, const Targets& targets) noexcept;
  static void SyncToMidiClock(ExtIn& module, unsigned int frames, const Targets& targets) noexcept;

  // Transport (either thread).
  static double SamplesPerTick(const ExtIn& module, double tempo) noexcept;
  static void PushTransport(ExtIn& module, TransportState state) noexcept;
  static void RecalculateTempo(ExtIn& module) noexcept;
  /// Tells the transport listeners the newest state pushed since the last report (main thread).
  static void ReportTransport(ExtIn& module);
  /// Tells the MIDI listeners every word written since the last report, at
  /// most the newest kMidiRingSize, each once (main thread).
  static void ReportMidi(ExtIn& module);

  static void EmitClock(ExtIn& module, const Targets& targets, unsigned int offset, float tempo) noexcept;
  /// Ticks from the clock phase on, every samples per tick, up to the end of
  /// the block; the phase then counts from the next block's start.
  static void EmitTicks(ExtIn& module, unsigned int frames, const Targets& targets, float tempo) noexcept;
  /// The MIDI-clock ticks: only the ticks the clocks earned; those that do
  /// not fit the block come at its last tick's offset.
  static void ProcessClock(ExtIn& module, unsigned int frames, const Targets& targets, float tempo) noexcept;
  static void SetPlaying(ExtIn& module, bool playing) noexcept;
  static void EstimateTempo(ExtIn& module, unsigned int frames, unsigned int clocks) noexcept;

  static Targets Select(Data& data, const Targets& all, std::uint64_t event, unsigned int channel) noexcept;
  static void PushMidi(ExtIn& module, std::uint32_t word) noexcept;
  static void CopyAudio(ExtIn& module, unsigned int frames, const Info& info, unsigned int eventPins) noexcept;
};

/// The connection data object: what OnConnect found, for the routine it chose.
class ExtIn::Private::Data final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Data, Vantor::Object, "Nodal::ExtIn::Private::Data")
 public:

  explicit Data(unsigned int eventPins) : filters(eventPins), scratch(eventPins) {}

  /// Per event pin: port mask | channel mask << 16.
  Vantor::Array<std::uint32_t> filters;
  /// The targets of one filtered event, so that the block never allocates.
  Vantor::Array<Core::Stream*> scratch;
  /// What OnPrepare installs.
  Core::Module::BlockFunction selected = nullptr;
};

}  // namespace Nodal
