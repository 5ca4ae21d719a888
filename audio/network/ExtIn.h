#pragma once

#include "audio/network/DocumentModule.h"
#include "audio/network/EventStream.h"
#include "audio/network/MovingAverage.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/system/AudioPlugin.h"

#include <atomic>
#include <cstdint>

namespace Nodal {

/// Where one host block enters the network. Each block it turns the host's
/// MIDI into note, controller and program events on its event pins, runs the
/// transport clock into Clock events, and copies the host's input channels
/// into the stereo streams of its audio pins. On the main thread it hands
/// the raw MIDI words to MIDI listeners (MIDI learn) and transport changes to
/// transport listeners.
///
/// The owner (plug-in instance, offline renderer) builds it on its network
/// through the engine's wrapper type, calls SetIO with the host's input
/// channel count, connects the pins, and before every block writes the host
/// input on the audio thread:
///
///   in.GetHostEvents() = hostEvents;                  // the header, by value
///   for (unsigned int c = 0; c < in.GetNumInputChannel(); ++c) in.GetInputChannels()[c] = inputs[c];
///
/// Channel 2i feeds the left and 2i + 1 the right side of audio pin i. The
/// module's pins read: event pins in order, then audio pins. Structural
/// calls and the transport calls are main-thread only; a change that picks
/// another block routine takes effect after the next network update.
///
/// Events produced (layouts in Event.h), value floats single precision:
///
/// | MIDI in (status nibble)      | Event                                               |
/// |------------------------------|-----------------------------------------------------|
/// | 9 note on, velocity v > 0    | Trigger {new id, note, v × (1/127)}; none while held |
/// | 8 note off, 9 with v = 0     | Release {the trigger's id, note, 0} while held        |
/// | A polyphonic pressure p      | AfterTouch {id, note, p × (1/127)} while held         |
/// | B control change c, value v  | Controller {0, c, v × (1/127)}; c = 0 dropped; c = 123 releases the port's and channel's held notes instead |
/// | C program change p           | ProgramChange {0, p, 0}                              |
/// | D channel pressure p         | Controller {0, 128, p × (1/127)}                     |
/// | E pitch bend (d1, d2)        | Controller {0, 0, (d1 | d2 << 7 − 8192) ÷ 8192}      |
/// | 0-7, F                       | nothing (F8-FC drive the MIDI-clock sync)            |
///
/// A held note's key is port << 16 | channel << 8 | note (port: bits 16-31
/// of the host event); ids come from Detail::NewPacketId.
class ExtIn : public Module {
  VANTOR_OBJECT_CLASS(ExtIn, Module, "Nodal::ExtIn")
 public:

  struct Private;

  using HostEvents = Vantor::System::AudioPlugin::EventBuffer;
  using EventPin = PinOf<EventStream>;
  using AudioPin = PinOf<StereoStream>;
  using MidiListener = Vantor::SignalListener<unsigned int>;
  using TransportListener = Vantor::SignalListener<bool, float>;

  /// What transport listeners hear: the playing flag and the tempo in beats per second. Aligned as one
  /// word, so its atomic copies are single instructions under every compiler, never a library call.
  struct alignas(8) TransportState {
    bool playing = false;
    float tempo = 2.0f;
  };

  static constexpr Vantor::Key32 kClassKey{"ExtIn"};
  /// MIDI words kept for the main thread between two timer ticks.
  static constexpr unsigned int kMidiRingSize = 32;
  /// Transport states kept for the main thread; only the newest is reported.
  static constexpr unsigned int kTransportRingSize = 4;
  /// MIDI-clock intervals the tempo estimate averages.
  static constexpr unsigned int kAverageLength = 64;
  /// Held notes the note table holds before a block has to grow it: every
  /// note of 16 channels.
  static constexpr unsigned int kReservedNotes = 16 * 128;

  /// One unfiltered event pin, no audio pins, the transport stopped at 2
  /// beats per second; marked for reconnection.
  explicit ExtIn(Network& network);
  ~ExtIn() override;

  /// A new event output pin, unfiltered; event pins stay ahead of audio pins.
  EventPin& AddEventPin();
  /// Removes the last event pin (nothing without one).
  void RemoveEventPin();
  /// Event pin index takes only MIDI of port (mod 32) when filterPort is set,
  /// of channel (mod 32) when filterChannel is set. Masks are 16 bits wide:
  /// a port of 16-31 gets the mask 0, which only portless events (ports 16-31)
  /// pass. Clock events reach every pin.
  void SetEventPinFilter(unsigned int index, bool filterPort, std::uint8_t port, bool filterChannel,
                         std::uint8_t channel);
  unsigned int GetNumEventPin() const noexcept { return mEventPins.GetSize(); }
  EventPin& GetEventPin(unsigned int index) const noexcept { return *mEventPins[index].pin; }

  /// channels ÷ 2 stereo output pins (appended or removed at the end) and
  /// channels rounded down to even input pointers, each at the silence
  /// buffer. The module's own access makes the edit.
  void SetIO(Core::Access& access, unsigned int channels);
  unsigned int GetNumAudioPin() const noexcept { return mAudioPins.GetSize(); }
  AudioPin& GetAudioPin(unsigned int index) const noexcept { return *mAudioPins[index]; }

  /// Starts or stops the internal clock. Ignored under external sync.
  void Play(bool playing);
  /// The tempo of the internal clock. Ignored under external sync and when
  /// it equals the current tempo as a float.
  void SetBPS(double beatsPerSecond);
  /// Tick counter and clock phase to 0. Ignored under external sync.
  void Restart();
  /// The number the next Clock event carries. Ignored under external sync.
  void SetSongPosition(unsigned int ticks);
  /// Follow the host: its transport in a plug-in, MIDI clock in the
  /// standalone application. Listeners hear the transport again.
  void EnableExternalSync(bool on);
  bool ExternalSyncEnabled() const noexcept { return mExternalSync; }
  /// The listener leaves the signal it is on and is called with (playing,
  /// tempo) on the timer tick after a change, with the newest state only.
  void AttachTransportListener(TransportListener& listener);
  /// The listener leaves the signal it is on and hears, on later timer
  /// ticks, every MIDI word of the host input (status in the low byte), in
  /// order; words written before the first block after the next network
  /// update are not reported.
  void AttachMidiListener(MidiListener& listener);

  TransportState GetTransport() const noexcept { return mTransport.load(std::memory_order_relaxed); }
  /// The number the next Clock event carries.
  std::uint32_t GetTickCounter() const noexcept { return mTickCounter.load(std::memory_order_relaxed); }
  /// Frames from the start of the next block to the next tick.
  double GetClockPhase() const noexcept { return mClockPhase.load(std::memory_order_relaxed); }
  double GetSamplesPerTick() const noexcept { return mSamplesPerTick.load(std::memory_order_relaxed); }

  /// The owner's copy of the host's event-buffer header (audio thread, before each block).
  HostEvents& GetHostEvents() noexcept { return mHostEvents; }
  /// The input channel pointers (audio thread, before each block); each
  /// points at BufferSize floats of silence until the owner writes it.
  const float** GetInputChannels() noexcept { return mInputChannels.GetData(); }
  unsigned int GetNumInputChannel() const noexcept { return mInputChannels.GetSize(); }

  /// SampleRate and PPQ retime the clock; BufferSize resizes the silence
  /// buffer and points every input channel at it.
  void OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) override;
  /// Picks the block routine for the pins' filters, the transport and the
  /// listeners, and makes the main-thread listener when one is needed.
  void OnConnect(ConnectFlags flags, TProcessInfo<true>& info) override;

 private:
  struct EventPinEntry {
    EventPin* pin;
    std::uint16_t portMask;
    std::uint16_t channelMask;
  };

  // Tempo.
  double mSampleRate = 1.0;
  std::uint32_t mPPQ = 384;
  double mPPQd = 384.0;
  double mOneOverPPQ = 1.0 / 384.0;
  // Sync.
  bool mExternalSync = false;
  /// Samples between MIDI clocks; kept across switching sync on and off.
  DSP::MovingAverage<double> mClockAverage{kAverageLength};
  // Clock: shared by the transport calls and the block routines without a lock.
  std::atomic<double> mSamplesPerTick{1.0 / 384.0 / 2.0};
  std::atomic<double> mClockPhase{0.0};
  std::atomic<std::uint32_t> mTickCounter{0};
  // Sync, audio thread only.
  double mPredictedPosition = 0.0;
  std::uint32_t mTicksPerMidiClock = 0;
  std::uint32_t mPendingTicks = 0;
  std::uint32_t mSamplesSinceMidiClock = 0;
  // Transport.
  Vantor::Signal<bool, float> mTransportSignal;
  std::atomic<TransportState> mTransport{TransportState{}};
  std::atomic<TransportState> mTransportRing[kTransportRingSize] = {};
  std::atomic<std::uint32_t> mTransportWrites{0};
  std::uint32_t mTransportReads = 0;
  // Monitor.
  Vantor::Signal<unsigned int> mMidiSignal;
  std::atomic<std::uint32_t> mMidiRing[kMidiRingSize] = {};
  /// Words whose slot the writer has begun to fill, and words written.
  std::atomic<std::uint32_t> mMidiClaims{0};
  std::atomic<std::uint32_t> mMidiWrites{0};
  std::atomic<std::uint32_t> mMidiReads{0};
  Vantor::Reference<Vantor::Object> mMainThreadListener;
  // Notes held, by key; inline pairs, so a reserved table never allocates.
  Vantor::Sequence<std::uint32_t, std::uint16_t, Vantor::StandardCompare, true> mNotes;
  // Host input.
  HostEvents mHostEvents;
  /// What every unconnected event input of the network reads; it hears the clock too.
  Vantor::Reference<EventStream> mDefaultEvents;
  Vantor::Array<EventPinEntry> mEventPins;
  Vantor::Array<float> mSilence;
  Vantor::Array<const float*> mInputChannels;
  Vantor::Array<AudioPin*> mAudioPins;
};

static_assert(std::atomic<ExtIn::TransportState>::is_always_lock_free && std::atomic<double>::is_always_lock_free,
              "the clock state crosses threads without a lock");

}  // namespace Nodal
