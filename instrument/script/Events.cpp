#include "instrument/script/Events.h"

#include "audio/network/PacketId.h"

#include <bit>
#include <cstring>

namespace NodalVM {

Event Event::g_events[Event::kRingSize];
std::uint32_t Event::g_eventidx = 0;

std::uint16_t NewNoteId() noexcept {
  auto& counter = Nodal::Detail::g_packetid;
  const auto id = static_cast<std::uint16_t>((counter.load(std::memory_order_relaxed) + 1) & 0x7FFFu);
  counter.store(id, std::memory_order_relaxed);
  return id;
}

EventStreamWrapper::Iterator::Iterator(const Nodal::EventStream& stream) noexcept
    : mStream(&stream), mEnd(stream.GetCount()) {
  stream.Retain();
}

EventStreamWrapper::Iterator::~Iterator() {
  if (mStream) mStream->Release();
}

bool EventStreamWrapper::Iterator::Next(Event*& out) noexcept {
  if (!mStream || mPosition >= mEnd || mPosition >= mStream->GetCount()) return false;
  Event& slot = Event::g_events[Event::g_eventidx & (Event::kRingSize - 1)];
  ++Event::g_eventidx;
  const Nodal::Event& record = mStream->GetEvent(mPosition);
  slot.type = record.type;
  slot.position = record.offset;
  slot.portidx = 0;
  if (record.type >= Nodal::kEventTypeControlTrigger && record.type <= Nodal::kEventTypeControlProgramChange &&
      record.length >= sizeof(Nodal::ControlEvent)) {
    Nodal::ControlEvent control;
    std::memcpy(&control, &record, sizeof control);
    slot.packetid = control.id;
    slot.ivalue = control.number;
    slot.fvalue = control.value;
  } else if (record.type == Nodal::kEventTypeClock && record.length >= sizeof(Nodal::ClockEvent)) {
    Nodal::ClockEvent clock;
    std::memcpy(&clock, &record, sizeof clock);
    slot.ivalue = static_cast<std::int32_t>(clock.tick);
    slot.fvalue = clock.tempo;
  } else {
    slot.type = Nodal::kEventTypeNull;
  }
  slot.Retain();
  if (out) out->Release();
  out = &slot;
  ++mPosition;
  return true;
}

void EventStreamWrapper::ReserveOutput(Nodal::EventStream& stream) {
  stream.Reserve(kReservedOutputEvents, kReservedOutputBytes);
}

namespace {

void Put(Nodal::EventStream& stream, AccessData& access, const Nodal::Event& record) noexcept {
  if (!stream.InsertWithinRoom(record)) ++access.dropped;
}

void PutControl(Nodal::EventStream& stream, AccessData& access, std::uint8_t type, std::uint16_t offset,
                std::uint16_t id, std::uint16_t number, float value) noexcept {
  const auto record = Nodal::ControlEvent::Make(static_cast<Nodal::EventType>(type), offset, id, number, value);
  Put(stream, access, record);
}

}  // namespace

void EventStreamWrapper::Insert(Nodal::EventStream& stream, AccessData* access, const Event& event) noexcept {
  if (!access || !access->keyboard) return;
  if (static_cast<std::uint32_t>(event.position) >= static_cast<std::uint32_t>(access->frames)) return;
  if (event.type == Nodal::kEventTypeNull || event.type > Nodal::kEventTypeControlProgramChange) return;
  // Offsets are 16-bit in the record.
  if (event.position > 0xFFFF) return;
  const auto offset = static_cast<std::uint16_t>(event.position);
  const auto note = static_cast<std::uint16_t>(event.ivalue & 127);
  Nodal::KeyboardState& keys = *access->keyboard;
  switch (event.type) {
    case Nodal::kEventTypeClock: {
      Nodal::ClockEvent clock{{sizeof(Nodal::ClockEvent), Nodal::kEventTypeClock, offset},
                              Vantor::Key32().GetValue(), event.fvalue, static_cast<std::uint32_t>(event.ivalue)};
      Put(stream, *access, clock);
      break;
    }
    case Nodal::kEventTypeControlTrigger: {
      if (keys.IsHeld(note))
        PutControl(stream, *access, Nodal::kEventTypeControlChoke, offset, keys.ids[note], note, 0.0f);
      const std::uint16_t id = NewNoteId();
      PutControl(stream, *access, Nodal::kEventTypeControlTrigger, offset, id, note, event.fvalue);
      keys.Hold(note, id);
      ++keys.changes;
      break;
    }
    case Nodal::kEventTypeControlRelease:
    case Nodal::kEventTypeControlChoke:
      if (!keys.IsHeld(note)) break;
      PutControl(stream, *access, event.type, offset, keys.ids[note], note, 0.0f);
      keys.Free(note);
      ++keys.changes;
      break;
    default:  // after-touch, controller, program change
      PutControl(stream, *access, event.type, offset, NewNoteId(), note, event.fvalue);
      break;
  }
}

void EventStreamWrapper::AllNotesOff(Nodal::EventStream& stream, AccessData* access) noexcept {
  if (!access || !access->keyboard) return;
  Nodal::KeyboardState& keys = *access->keyboard;
  for (unsigned int word = 0; word < 2; ++word) {
    for (std::uint64_t bits = keys.held[word]; bits; bits &= bits - 1) {
      const auto note = static_cast<std::uint16_t>(word * 64 + std::countr_zero(bits));
      PutControl(stream, *access, Nodal::kEventTypeControlChoke, 0, keys.ids[note], note, 0.0f);
    }
  }
  keys.ClearHeld();
  ++keys.changes;
}

}  // namespace NodalVM
