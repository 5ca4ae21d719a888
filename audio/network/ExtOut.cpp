/*
 * Copies the incoming stereo streams to the host's channel pointers and turns the event stream
 * into MIDI words kept in the module. SetIO fits the audio pins and pointers to the channel count,
 * OnConnect picks the block function, and that function then handles each block, audio before
 * events. The owner shares the pointers and the event buffer with it; SetIO and a new buffer size
 * both point the channels back at silence, so the owner has to write them again before the next
 * block.
 */
#include "audio/network/ExtOut.h"

#include "audio/network/DocumentNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace Nodal {

namespace {

using HostEvents = ExtOut::HostEvents;

constexpr std::uint32_t kNoteTopByte = 3u << 24;
constexpr std::uint16_t kPitchBend = 0;
constexpr std::uint16_t kChannelPressure = 128;

/// A 0-1 value as a 7-bit data byte, rounded to the nearest and clamped.
std::uint32_t DataByte(float value, long lowest) noexcept { return static_cast<std::uint32_t>(std::clamp(std::lrintf(value * 127.0f), lowest, 127L)); }

std::uint64_t MidiEvent(const Event& event, std::uint32_t bytes) noexcept {
  return HostEvents::MakeMidiEvent(event.offset & 0x3FFFu, 0, bytes);
}

// Valid only for control events: kEventToMidi sends the null and clock types to ProcessNull, which
// does not cast.
const ControlEvent& Control(const Event& event) noexcept { return static_cast<const ControlEvent&>(event); }

}  // namespace

/// The handlers of kEventToMidi: each writes the host event for one network
/// event and says whether there is one (audio thread).
struct ExtOut::Private {
  using Handler = bool (*)(const Event& event, std::uint64_t& word) noexcept;
  using Info = Core::Module::TProcessInfo<false>;

  static bool ProcessNull(const Event&, std::uint64_t&) noexcept { return false; }

  static bool ProcessTrigger(const Event& event, std::uint64_t& word) noexcept {
    // A note on of velocity 0 would be a note off: the quietest note is 1.
    const std::uint32_t velocity = DataByte(Control(event).value, 1);
    // The status sits in the lowest byte: note 60 at value 0.5 gives 63.5, rounded to the even 64,
    // and the word 0x03403C90.
    word = MidiEvent(event, 0x90u | (Control(event).number & 0xFFu) << 8 | velocity << 16 | kNoteTopByte);
    return true;
  }

  static bool ProcessRelease(const Event& event, std::uint64_t& word) noexcept {
    word = MidiEvent(event, 0x80u | (Control(event).number & 0xFFu) << 8 | kNoteTopByte);
    return true;
  }

  static bool ProcessController(const Event& event, std::uint64_t& word) noexcept {
    const ControlEvent& control = Control(event);
    if (control.number == kPitchBend) {
      // The 14-bit bend is centred on 8192: value 0 sends the bytes 0 and 64, while value 1
      // reaches 16384, which the clamp brings back to 16383 so the high part still fits 7 bits.
      const long bend = std::clamp(std::lrintf(control.value * 8192.0f + 8192.0f), 0L, 16383L);
      word = MidiEvent(event, 0xE0u | static_cast<std::uint32_t>(bend & 0x7F) << 8 |
                                  static_cast<std::uint32_t>(bend >> 7) << 16);
    } else if (control.number == kChannelPressure) {
      // Channel pressure has a single data byte, so the value goes where the other messages carry
      // a number.
      word = MidiEvent(event, 0xD0u | DataByte(control.value, 0) << 8);
    } else {
      word = MidiEvent(event, 0xB0u | (control.number & 0x7Fu) << 8 | DataByte(control.value, 0) << 16);
    }
    return true;
  }

  /// Indexed by the event type.
  static constexpr Handler kEventToMidi[8] = {
      &ProcessNull,        // kEventTypeNull
      &ProcessNull,        // kEventTypeClock
      &ProcessTrigger,     // kEventTypeControlTrigger
      &ProcessNull,        // kEventTypeControlAfterTouch
      &ProcessRelease,     // kEventTypeControlRelease
      &ProcessRelease,     // kEventTypeControlChoke
      &ProcessController,  // kEventTypeControlController
      &ProcessNull,        // kEventTypeControlProgramChange
  };

  /// One block (audio thread: no lock, no allocation).
  template <bool kEvents>
  static void OnProcess(unsigned int frames, const Info& info) noexcept {
    ExtOut& module = static_cast<ExtOut&>(*info.module);
    CopyAudio(module, frames, info);
    HostEvents& host = *module.mHostEvents;
    host.events = module.mEvents;
    // Reset even when no event source is connected, or the previous block's count would still
    // stand.
    host.count = 0;
    if constexpr (kEvents) WriteEvents(module, info.GetInput<EventStream>(0), host);
  }

  static void CopyAudio(ExtOut& module, unsigned int frames, const Info& info) noexcept {
    // Input 0 is the event pin, so the audio pins are one fewer than the inputs; taking the
    // smaller count keeps both sides in range.
    const unsigned int pins = std::min(static_cast<unsigned int>(info.inputCount) - 1,
                                       module.mOutputChannels.GetSize() / 2);
    float* const* outputs = module.mOutputChannels.GetData();
    for (unsigned int pin = 0; pin < pins; ++pin) {
      const StereoStream& stream = info.GetInput<StereoStream>(pin + 1);
      // A host block longer than the streams is the owner's to split: only the streams' frames are copied.
      const std::size_t bytes = std::min(frames, stream.GetFrames()) * sizeof(float);
      if (bytes == 0) continue;
      std::memcpy(outputs[2 * pin], stream.GetChannel(0), bytes);
      std::memcpy(outputs[2 * pin + 1], stream.GetChannel(1), bytes);
    }
  }

  static void WriteEvents(ExtOut& module, const EventStream& events, HostEvents& host) noexcept {
    unsigned int dropped = 0;
    for (unsigned int i = 0; i < events.GetCount(); ++i) {
      const Event& event = events.GetEvent(i);
      std::uint64_t word = 0;
      // The type is checked before it indexes the table. Events without a MIDI form leave here, so
      // they neither use room nor count as dropped.
      if (event.type >= std::size(kEventToMidi) || !kEventToMidi[event.type](event, word)) continue;
      // The storage is full: the block keeps its first events rather than start over.
      if (host.count == kMaxEvents) {
        ++dropped;
        continue;
      }
      module.mEvents[host.count++] = word;
    }
    // Added at most once per block; relaxed order is enough because the counter guards no other
    // data.
    if (dropped != 0) module.mDropped.fetch_add(dropped, std::memory_order_relaxed);
  }
};

ExtOut::ExtOut(Network& network) : Module(network, kClassKey), mEventPin(GetAccess(), true) { ForceActive(true); }

ExtOut::~ExtOut() = default;

void ExtOut::SetIO(Core::Access&, unsigned int channels) {
  const unsigned int pins = channels / 2;
  while (mAudioPins.GetSize() < pins) mAudioPins.Append(new (Vantor::Heap{}) AudioPin(GetAccess(), true));
  for (; mAudioPins.GetSize() > pins; mAudioPins.Pop()) RemovePin(*mAudioPins.GetLast());
  mOutputChannels.SetSize(pins * 2);
  for (float*& channel : mOutputChannels) channel = mSilence.GetData();
}

void ExtOut::OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) {
  if (key != Core::kBufferSize) return;
  mSilence.SetSize(static_cast<unsigned int>(value.GetInt()));
  mSilence.Wipe();
  // Resizing may move the silence samples, so the pointers are renewed; the count is already even,
  // which leaves the pins as they are.
  SetIO(GetAccess(), mOutputChannels.GetSize());
}

void ExtOut::OnConnect(ConnectFlags, TProcessInfo<true>& info) {
  info.SetBlockFunction(mEventPin.GetSource() ? &Private::OnProcess<true> : &Private::OnProcess<false>);
}

}  // namespace Nodal
