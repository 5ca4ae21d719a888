/*
 * Carries events between network streams and scripts. Reading goes through Iterator, which takes a
 * slot from a static pool and copies each record into the next slot of a static ring; writing goes
 * through Insert, which turns a script event into a record and updates the keyboard state. The
 * pool, the ring and their counters are plain globals without locks, so the calls that use them
 * must not run concurrently.
 */
#include "instrument/script/Events.h"

#include "audio/network/PacketId.h"
#include "framework/core/Allocator.h"

#include <bit>
#include <cstring>

namespace NodalVM {

Event Event::g_events[Event::kRingSize];
std::uint32_t Event::g_eventidx = 0;

std::uint16_t NewNoteId() noexcept {
  auto& counter = Nodal::Detail::g_packetid;
  // Ids stay within 15 bits: after 0x7FFF comes 0.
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

namespace {

using Iterator = EventStreamWrapper::Iterator;

Iterator g_iterators[Iterator::kPoolSize];
// Whether the pool's slots count to 0 yet; the next search starts at g_nextIterator.
bool g_poolCounted = false;
unsigned int g_nextIterator = 0;

bool InPool(const Iterator* iterator) noexcept {
  return iterator >= g_iterators && iterator < g_iterators + Iterator::kPoolSize;
}

}  // namespace

Iterator& Iterator::Take(const Nodal::EventStream& stream) {
  if (!g_poolCounted) {
    for (Iterator& slot : g_iterators) slot.SetOnHeap(Vantor::Detail::GetGlobalAllocator());
    g_poolCounted = true;
  }
  for (unsigned int tried = 0; tried < kPoolSize; ++tried) {
    Iterator& slot = g_iterators[(g_nextIterator + tried) % kPoolSize];
    // Take returns a slot whose count is still 0, so the stream pointer is what marks it as taken
    // until the caller retains it.
    if (slot.GetRetainCount() != 0 || slot.mStream) continue;
    g_nextIterator = (g_nextIterator + tried + 1) % kPoolSize;
    stream.Retain();
    slot.mStream = &stream;
    slot.mPosition = 0;
    slot.mEnd = stream.GetCount();
    return slot;
  }
  return *new (Vantor::Heap{}) Iterator(stream);
}

unsigned int Iterator::CountTaken() noexcept {
  unsigned int taken = 0;
  for (const Iterator& slot : g_iterators)
    if (slot.mStream) ++taken;
  return taken;
}

void Iterator::OnDelete() const {
  // Pool slots are static memory and must not reach the base class's handling; they are emptied
  // for reuse instead.
  if (!InPool(this)) {
    Object::OnDelete();
    return;
  }
  auto* self = const_cast<Iterator*>(this);
  const Nodal::EventStream* stream = self->mStream;
  self->mStream = nullptr;
  self->mPosition = self->mEnd = 0;
  // Released last, when the slot no longer refers to the stream, as this may be the stream's final
  // count.
  if (stream) stream->Release();
}

bool EventStreamWrapper::Iterator::Next(Event*& out) noexcept {
  // mEnd is the count at the start, so events a loop adds to its own stream do not prolong it; the
  // current count ends it early when the stream was cleared.
  if (!mStream || mPosition >= mEnd || mPosition >= mStream->GetCount()) return false;
  // The mask needs kRingSize to be a power of two. Slots are reused whether or not they are still
  // held, so an event a script keeps is overwritten by the 128th one handed out after it, counted
  // over all iterators.
  Event& slot = Event::g_events[Event::g_eventidx & (Event::kRingSize - 1)];
  ++Event::g_eventidx;
  const Nodal::Event& record = mStream->GetEvent(mPosition);
  slot.type = record.type;
  slot.position = record.offset;
  slot.portidx = 0;
  // The length test comes before the copy, which reads the full size of the larger struct.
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
    // An unknown or too short record is still handed out, as type Null, so the loop goes on to the
    // records behind it.
    slot.type = Nodal::kEventTypeNull;
  }
  // Retained before the release: out may already hold this very slot, whose count could otherwise
  // fall to 0 in between.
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
  // The unsigned comparison rejects negative positions as well: -1 becomes 4294967295.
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
                              Vantor::Key32().GetValue(),
                              event.fvalue,
                              static_cast<std::uint32_t>(event.ivalue)};
      Put(stream, *access, clock);
      break;
    }
    case Nodal::kEventTypeControlTrigger: {
      // A note struck again is choked under its old id first, because Hold below replaces that id.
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
      // Only a held note has an id to end, so a second release of the same note writes nothing.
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
    // bits is a copy that loses its lowest set bit each round; bit 3 of word 1 is note 67.
    for (std::uint64_t bits = keys.held[word]; bits; bits &= bits - 1) {
      const auto note = static_cast<std::uint16_t>(word * 64 + std::countr_zero(bits));
      PutControl(stream, *access, Nodal::kEventTypeControlChoke, 0, keys.ids[note], note, 0.0f);
    }
  }
  keys.ClearHeld();
  ++keys.changes;
}

}  // namespace NodalVM
