#include "audio/network/ExtInPrivate.h"
#include "audio/network/PacketId.h"

// The MIDI handlers of the host input (audio thread): one per status
// nibble, each turning one host MIDI event into the events of the table in
// ExtIn.h. The note table pairs each held note's key with its note id.

namespace Nodal {

namespace {

using HostEvents = ExtIn::HostEvents;
using Targets = ExtIn::Private::Targets;

/// A 7-bit value as the network carries it: times the single-precision 1/127.
constexpr float kOneOver127 = static_cast<float>(1.0 / 127.0);
constexpr unsigned int kAllNotesOff = 123;
constexpr std::uint16_t kChannelPressure = 128;
constexpr std::uint16_t kPitchBend = 0;

unsigned int First(std::uint64_t event) noexcept { return (HostEvents::GetMidiBytes(event) >> 8) & 0xFFu; }
unsigned int Second(std::uint64_t event) noexcept { return (HostEvents::GetMidiBytes(event) >> 16) & 0xFFu; }
std::uint16_t Offset(std::uint64_t event) noexcept { return static_cast<std::uint16_t>(HostEvents::GetOffset(event)); }
float Scaled(unsigned int value) noexcept { return static_cast<float>(value & 0x7Fu) * kOneOver127; }

/// port << 16 | channel << 8: the held notes of one port and channel share it.
std::uint32_t PortChannel(std::uint64_t event, unsigned int channel) noexcept {
  return HostEvents::GetIndex(event) << 16 | channel << 8;
}
std::uint32_t NoteKey(std::uint64_t event, unsigned int channel) noexcept {
  return PortChannel(event, channel) | (First(event) & 0x7Fu);
}

void Send(const Targets& targets, EventType type, std::uint64_t event, std::uint16_t id, std::uint16_t number,
          float value) noexcept {
  targets.Insert(ControlEvent::Make(type, Offset(event), id, number, value));
}

}  // namespace

struct ExtIn::Private::Midi {
  using Notes = decltype(ExtIn::mNotes);

  static void ProcessNull(ExtIn&, std::uint64_t, unsigned int, const Targets&) noexcept {}

  static void ProcessNoteOff(ExtIn& module, std::uint64_t event, unsigned int channel,
                             const Targets& targets) noexcept {
    Notes& notes = module.mNotes;
    const unsigned int position = notes.Search(NoteKey(event, channel));
    if (position == Notes::kNotFound) return;
    Send(targets, kEventTypeControlRelease, event, notes[position].value, First(event) & 0x7Fu, 0.0f);
    notes.Remove(position);
  }

  static void ProcessNoteOn(ExtIn& module, std::uint64_t event, unsigned int channel,
                            const Targets& targets) noexcept {
    if ((Second(event) & 0x7Fu) == 0) return ProcessNoteOff(module, event, channel, targets);
    Notes& notes = module.mNotes;
    const std::uint32_t key = NoteKey(event, channel);
    // A note on for a held key is dropped: its note off ends the first one.
    if (notes.Search(key) != Notes::kNotFound) return;
    const std::uint16_t id = Detail::NewPacketId();
    notes.Insert(key, id);
    Send(targets, kEventTypeControlTrigger, event, id, First(event) & 0x7Fu, Scaled(Second(event)));
  }

  static void ProcessPolyphonicAfterTouch(ExtIn& module, std::uint64_t event, unsigned int channel,
                                          const Targets& targets) noexcept {
    const std::uint16_t* id = module.mNotes.SearchValue(NoteKey(event, channel), nullptr);
    if (!id) return;
    Send(targets, kEventTypeControlAfterTouch, event, *id, First(event) & 0x7Fu, Scaled(Second(event)));
  }

  static void ProcessControlChange(ExtIn& module, std::uint64_t event, unsigned int channel,
                                   const Targets& targets) noexcept {
    const unsigned int controller = First(event) & 0x7Fu;
    // Controller 0 of the network is the pitch bend; bank select does not pass.
    if (controller == 0) return;
    if (controller == kAllNotesOff) return ReleasePortChannel(module, event, channel, targets);
    Send(targets, kEventTypeControlController, event, 0, static_cast<std::uint16_t>(controller), Scaled(Second(event)));
  }

  /// Releases the held notes of the event's port and channel, the last first.
  static void ReleasePortChannel(ExtIn& module, std::uint64_t event, unsigned int channel,
                                 const Targets& targets) noexcept {
    Notes& notes = module.mNotes;
    const std::uint32_t low = PortChannel(event, channel);
    const unsigned int begin = notes.InsertionPoint(low);
    for (unsigned int position = notes.InsertionPoint(low + 0x100u); position-- > begin;) {
      Send(targets, kEventTypeControlRelease, event, notes[position].value,
           static_cast<std::uint16_t>(notes[position].key & 0xFFu), 0.0f);
      notes.Remove(position);
    }
  }

  static void ProcessProgramChange(ExtIn&, std::uint64_t event, unsigned int, const Targets& targets) noexcept {
    Send(targets, kEventTypeControlProgramChange, event, 0, First(event) & 0x7Fu, 0.0f);
  }

  static void ProcessChannelAftertouch(ExtIn&, std::uint64_t event, unsigned int, const Targets& targets) noexcept {
    Send(targets, kEventTypeControlController, event, 0, kChannelPressure, Scaled(First(event)));
  }

  /// The 14-bit bend, first byte low, centred on 8192: -1 at 0, 0 at 8192,
  /// 8191/8192 at the top, in equal steps; every value survives ExtOut.
  static void ProcessPitchBend(ExtIn&, std::uint64_t event, unsigned int, const Targets& targets) noexcept {
    const int bend = static_cast<int>((First(event) & 0x7Fu) | (Second(event) & 0x7Fu) << 7);
    Send(targets, kEventTypeControlController, event, 0, kPitchBend, static_cast<float>(bend - 8192) / 8192.0f);
  }
};

const ExtIn::Private::MidiHandler ExtIn::Private::kMidiToEvent[16] = {
    &Midi::ProcessNull,  &Midi::ProcessNull,
    &Midi::ProcessNull,  &Midi::ProcessNull,
    &Midi::ProcessNull,  &Midi::ProcessNull,
    &Midi::ProcessNull,  &Midi::ProcessNull,
    &Midi::ProcessNoteOff,              // 8
    &Midi::ProcessNoteOn,               // 9
    &Midi::ProcessPolyphonicAfterTouch, // A
    &Midi::ProcessControlChange,        // B
    &Midi::ProcessProgramChange,        // C
    &Midi::ProcessChannelAftertouch,    // D
    &Midi::ProcessPitchBend,            // E
    &Midi::ProcessNull,                 // F: system messages; the MIDI-clock sync reads F8-FC itself
};

}  // namespace Nodal
