#pragma once

#include "audio/network/DocumentModule.h"
#include "audio/network/EventStream.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "framework/core/Array.h"
#include "framework/system/AudioPlugin.h"

#include <atomic>
#include <cstdint>

namespace Nodal {

/// Where one block leaves the network: each block it copies its stereo
/// inputs into the host's output channels and turns the notes and
/// controllers of its event input into host MIDI events. It is force
/// active, so the network always runs it and everything upstream of it.
///
/// The owner builds it on its network through the engine's wrapper type,
/// calls SetIO with the host's output channel count, connects its pins, and
/// before every block hands it the host output on the audio thread:
///
///   out.SetHostEvents(outgoing);
///   for (unsigned int c = 0; c < out.GetNumOutputChannel(); ++c) out.GetOutputChannels()[c] = outputs[c];
///
/// Audio pin i feeds channel 2i from its left and 2i + 1 from its right
/// side. After the block the outgoing buffer points at the module's own
/// events of that block.
///
/// Host MIDI written (low word: kind 0, offset & 0x3FFF, bit 15 clear, port
/// 0; all on channel 1; v the event's value):
///
/// | Event                      | Status | First byte        | Second byte          | Top byte |
/// |----------------------------|--------|-------------------|----------------------|----------|
/// | Trigger                    | 0x90   | note (low byte)   | lrint(v × 127), 1-127 | 3        |
/// | Release, Choke             | 0x80   | note (low byte)   | 0                    | 3        |
/// | Controller 1-127 (and 129+)| 0xB0   | controller & 0x7F | lrint(v × 127), 0-127 | 0        |
/// | Controller 128             | 0xD0   | lrint(v × 127), 0-127 | 0                 | 0        |
/// | Controller 0 (pitch bend)  | 0xE0   | b & 0x7F          | b >> 7               | 0        |
///
/// with b = lrint(v × 8192 + 8192) clamped to 0-16383, the inverse of ExtIn's
/// bend. Other events are dropped. A block carries at most kMaxEvents; the
/// first of them go out and the rest are counted as dropped.
class ExtOut : public Module {
  VANTOR_OBJECT_CLASS(ExtOut, Module, "Nodal::ExtOut")
 public:

  struct Private;

  using HostEvents = Vantor::System::AudioPlugin::EventBuffer;
  using EventPin = PinOf<EventStream>;
  using AudioPin = PinOf<StereoStream>;

  static constexpr Vantor::Key32 kClassKey{"ExtOut"};
  /// Host events one block can carry.
  static constexpr unsigned int kMaxEvents = 64;

  /// The event input pin, no audio pins; force active.
  explicit ExtOut(Network& network);
  ~ExtOut() override;

  /// channels ÷ 2 stereo input pins (appended or removed at the end) and
  /// channels rounded down to even output pointers, each at the silence
  /// buffer. The module's own access makes the edit.
  void SetIO(Core::Access& access, unsigned int channels);
  EventPin& GetEventPin() noexcept { return mEventPin; }
  unsigned int GetNumAudioPin() const noexcept { return mAudioPins.GetSize(); }
  AudioPin& GetAudioPin(unsigned int index) const noexcept { return *mAudioPins[index]; }

  /// Where the block's events go (audio thread, before each block); the
  /// buffer must outlive the block.
  void SetHostEvents(HostEvents& events) noexcept { mHostEvents = &events; }
  /// The output channel pointers (audio thread, before each block); until
  /// the owner writes one it points at a buffer nobody reads.
  float** GetOutputChannels() noexcept { return mOutputChannels.GetData(); }
  unsigned int GetNumOutputChannel() const noexcept { return mOutputChannels.GetSize(); }
  /// Events that found no room in their block's kMaxEvents, since construction.
  unsigned int GetDroppedEvents() const noexcept { return mDropped.load(std::memory_order_relaxed); }

  /// BufferSize resizes the silence buffer and points every output channel at it.
  void OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) override;
  /// The block routine with events when the event pin has a source.
  void OnConnect(ConnectFlags flags, TProcessInfo<true>& info) override;

 private:
  EventPin mEventPin;
  Vantor::Array<float> mSilence;
  Vantor::Array<AudioPin*> mAudioPins;
  std::uint64_t mEvents[kMaxEvents] = {};
  /// The events' destination until the owner names one.
  HostEvents mUnread;
  HostEvents* mHostEvents = &mUnread;
  Vantor::Array<float*> mOutputChannels;
  std::atomic<unsigned int> mDropped{0};
};

}  // namespace Nodal
