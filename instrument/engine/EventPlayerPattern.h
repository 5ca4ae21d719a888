#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Object.h"
#include "framework/core/Sequence.h"
#include "framework/core/Array.h"
#include "instrument/engine/MidiFile.h"

#include <cstdint>

// One note of a pattern, stored raw (16 bytes, little-endian):
//
//   offset  size  field
//   ------  ----  ---------------------------------------------
//   0       1     kind, always 0 (a note)
//   1       1     note number
//   2       2     zero
//   4       4     position: tick within the pattern (the sequence key)
//   8       4     length in ticks
//   12      4     velocity, float 0 to 1
//
// A pattern's encoding, inside the player's state:
//
//   size      field
//   --------  ---------------------------------------------------------
//   4         name length n, in UTF-16 units
//   2n        the name
//   2         0
//   4         loop length in ticks
//   4         event count m
//   20 m      per event: 32-bit key (tick), then the event as above

namespace Plexa::Engine {

struct EventPlayerEvent {
  std::uint8_t kind = 0;
  std::uint8_t note = 0;
  std::uint16_t zero = 0;
  std::uint32_t position = 0;
  std::uint32_t length = 1;
  float velocity = 0.0f;

  bool operator<(const EventPlayerEvent& other) const noexcept { return position < other.position; }
};
static_assert(sizeof(EventPlayerEvent) == 16);

/// A loop of notes measured in clock ticks, sorted by tick; among the notes
/// of one tick the one added last comes first. Once published to a player
/// a pattern is never changed: an edit publishes a new one.
class EventPlayerPattern final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(EventPlayerPattern, Vantor::Object, "Plexa::Engine::EventPlayer::Pattern")
 public:
  using Event = EventPlayerEvent;
  using Events = Vantor::Sequence<std::uint32_t, Event>;

  /// One 4/4 bar at 384 ticks per quarter note.
  static constexpr std::uint32_t kDefaultLength = 1536;

  EventPlayerPattern() = default;
  EventPlayerPattern(const EventPlayerPattern& other) 
      : Vantor::Object(), mName(other.mName), mLength(other.mLength), mEvents(other.mEvents) {}
  EventPlayerPattern(EventPlayerPattern&& other) noexcept = default;
  EventPlayerPattern& operator=(EventPlayerPattern&& other) noexcept = default;

  const Vantor::WString& GetName() const noexcept { return mName; }
  void SetName(Vantor::WStringView name) { mName = name; }
  std::uint32_t GetLength() const noexcept { return mLength; }
  /// At least 1, so players can take positions modulo the length.
  void SetLength(std::uint32_t length) noexcept { mLength = length ? length : 1; }
  const Events& GetEvents() const noexcept { return mEvents; }

  /// Inserts event at its position, first among that tick's, replacing an
  /// event of the same kind and note there.
  void AddEvent(const Event& event);
  /// Removes the event at index in the sorted sequence.
  void RemoveEvent(unsigned int index) noexcept { mEvents.Remove(index); }
  void Clear() noexcept { mEvents.Clear(); }

  /// The positions [first, end) of the events at tick (audio thread: a binary search).
  struct Range {
    unsigned int first;
    unsigned int end;
  };
  Range GetEventsAtPosition(std::uint32_t tick) const noexcept;

  void Encode(Vantor::Data::Encoder& encoder) const;
  /// Reads an encoding; a damaged one fails the decoder. The events come
  /// back sorted whatever their stored order; a length of 0 becomes 1.
  void Decode(Vantor::Data::Decoder& decoder);

  /// The notes of a timed-message sequence at ticksPerQuarter: each note-on
  /// with its next note-off on the same note (of any channel) becomes an
  /// event, velocity / 127; notes of no length, unmatched note-offs and
  /// notes left open are dropped. The length is the last tick rounded up to
  /// whole 4/4 bars, at least one bar.
  static EventPlayerPattern FromMidiSequence(const TimedMessages& sequence, std::uint32_t ticksPerQuarter);
  /// The pattern as a timed-message sequence: a note-on at each event's
  /// position and a note-off at its end, velocity × 127 truncated.
  TimedMessages ToMidiSequence() const;

 private:
  Vantor::WString mName;
  std::uint32_t mLength = kDefaultLength;
  Events mEvents;
};

}  // namespace Plexa::Engine
