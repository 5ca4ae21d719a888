/*
 * Edits, stores and converts a pattern's tick-sorted events. AddEvent searches the span that
 * GetEventsAtPosition finds for a note to replace. Encode and Decode share one field list, which
 * keeps the two sides of the format in step. FromMidiSequence pairs note-ons with note-offs and
 * files each finished note through AddEvent; ToMidiSequence splits events back into such pairs.
 */
#include "instrument/engine/EventPlayerPattern.h"

#include <algorithm>

namespace Plexa::Engine {

namespace {

constexpr float kRcp127 = 0.007874016f;
constexpr unsigned int kMessageBytes = 3u << 24;

struct StoredEvent {
  std::uint32_t key = 0;
  EventPlayerEvent event;
};

struct OpenNote {
  std::uint32_t start;
  float velocity;
};

/// The event's fields in their stored order (the layout table).
template <class E, class F>
void ForEachField(E& event, F&& visit) {
  // Encode writes and Decode reads through this list, so reordering it changes the stored format
  // on both sides. Decode's size check also counts on these fields adding up to sizeof(Event), 16
  // bytes.
  visit(event.kind);
  visit(event.note);
  visit(event.zero);
  visit(event.position);
  visit(event.length);
  visit(event.velocity);
}

}  // namespace

void EventPlayerPattern::AddEvent(const Event& event) {
  const Range range = GetEventsAtPosition(event.position);
  for (unsigned int i = range.first; i < range.end; ++i) {
    const Event& other = mEvents[i].value;
    if (other.kind != event.kind || other.note != event.note) continue;
    // Removing an entry leaves range and other stale, so the loop must stop here.
    mEvents.Remove(i);
    break;
  }
  mEvents.Insert(event.position, event);
}

EventPlayerPattern::Range EventPlayerPattern::GetEventsAtPosition(std::uint32_t tick) const noexcept {
  // With keys 0, 96, 96, 192, tick 96 gives {1, 3} and tick 100 the empty range {3, 3}.
  const unsigned int first = mEvents.InsertionPoint(tick);
  unsigned int end = first;
  while (end < mEvents.GetSize() && mEvents[end].key == tick) ++end;
  return {first, end};
}

void EventPlayerPattern::Encode(Vantor::Data::Encoder& encoder) const {
  Vantor::Data::Encode(encoder, Vantor::Data::Legacy<Vantor::WString>(mName));
  Vantor::Data::Encode(encoder, mLength);
  Vantor::Data::Encode(encoder, static_cast<std::uint32_t>(mEvents.GetSize()));
  for (const auto& entry : mEvents) {
    Vantor::Data::Encode(encoder, entry.key);
    ForEachField(entry.value, [&encoder](const auto& field) { Vantor::Data::Encode(encoder, field); });
  }
}

void EventPlayerPattern::Decode(Vantor::Data::Decoder& decoder) {
  Vantor::Data::Legacy<Vantor::WString> name;
  Vantor::Data::Decode(decoder, name);
  std::uint32_t length = 0, count = 0;
  Vantor::Data::Decode(decoder, length);
  Vantor::Data::Decode(decoder, count);
  // Cleared ahead of the check, so a refused count leaves the pattern without events but with its
  // old name and length.
  mEvents.Clear();
  // A count the remaining bytes cannot hold is damage, not a reason to reserve.
  if (decoder.IsFailed() || count > decoder.GetRemaining() / (4 + sizeof(Event))) {
    decoder.Fail();
    return;
  }
  mName = std::move(name);
  SetLength(length);
  // Insert puts a note first among its tick's, which would reverse the
  // stored order of one tick's notes at each reading: sort stably, then push.
  Vantor::Array<StoredEvent> stored;
  stored.Reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    StoredEvent entry;
    Vantor::Data::Decode(decoder, entry.key);
    ForEachField(entry.event, [&decoder](auto& field) { Vantor::Data::Decode(decoder, field); });
    stored.Append(entry);
  }
  std::stable_sort(stored.begin(), stored.end(),
                   [](const StoredEvent& a, const StoredEvent& b) { return a.key < b.key; });
  mEvents.Reserve(count);
  for (const StoredEvent& entry : stored) mEvents.Push(entry.key, entry.event);
}

EventPlayerPattern EventPlayerPattern::FromMidiSequence(const TimedMessages& sequence, std::uint32_t ticksPerQuarter) {
  EventPlayerPattern pattern;
  OpenNote open[128];
  bool isOpen[128] = {};
  std::uint32_t last = 0;
  for (const auto& entry : sequence) {
    last = std::max(last, entry.key);
    for (const unsigned int message : entry.value) {
      const unsigned int kind = (message >> 4) & 0xF;
      const unsigned int note = (message >> 8) & 0x7F;
      const unsigned int velocity = (message >> 16) & 0xFF;
      if (kind == 9 && velocity != 0) {
        // A second note-on before the off overwrites the earlier start, which then gives no event.
        open[note] = {entry.key, static_cast<float>(velocity) * kRcp127};
        isOpen[note] = true;
        continue;
      }
      // A note-on with velocity 0 also gets past this line and closes the note like a note-off.
      if (kind != 8 && kind != 9) continue;
      if (isOpen[note] && open[note].start != entry.key) {
        Event event;
        event.note = static_cast<std::uint8_t>(note);
        event.position = open[note].start;
        event.length = entry.key - open[note].start;
        event.velocity = open[note].velocity;
        pattern.AddEvent(event);
      }
      isOpen[note] = false;
    }
  }
  const std::uint64_t bar = std::uint64_t{4} * ticksPerQuarter;
  // At 384 ticks per quarter a bar is 1536: a last tick of 1536 gives one bar, 1537 gives 3072.
  // The sum is 64-bit, so it cannot wrap before the clamp below; a resolution of 0 gives length 1
  // instead of a division by zero.
  const std::uint64_t length = bar ? std::max<std::uint64_t>((last + bar - 1) / bar, 1) * bar : 1;
  pattern.SetLength(static_cast<std::uint32_t>(std::min<std::uint64_t>(length, 0xFFFFFFFFu)));
  return pattern;
}

TimedMessages EventPlayerPattern::ToMidiSequence() const {
  TimedMessages sequence;
  for (const auto& entry : mEvents) {
    const Event& event = entry.value;
    const unsigned int velocity = static_cast<unsigned int>(static_cast<int>(event.velocity * 127.0f)) & 0xFF;
    const unsigned int note = event.note;
    // Note 60 at velocity 1.0 becomes 0x037F3C90.
    sequence.Retrieve(event.position).Append(0x90u | note << 8 | velocity << 16 | kMessageBytes);
    // Events run in tick order, so where a note ends as the same note starts again, its off is
    // appended before the new on and FromMidiSequence keeps both.
    sequence.Retrieve(event.position + event.length).Append(0x80u | note << 8 | kMessageBytes);
  }
  return sequence;
}

}  // namespace Plexa::Engine
