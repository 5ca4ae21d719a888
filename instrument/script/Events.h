#pragma once

#include "audio/network/EventStream.h"
#include "audio/network/KeyboardState.h"
#include "framework/core/Object.h"

#include <cstdint>

// The script side of the network's event streams: one event as a script
// object, reading a stream by iteration and writing it through the block's
// access token. Everything here but the reservation runs on the audio thread
// and allocates nothing.

namespace NodalVM {

/// One event as scripts see it. A new event is all zero (type Null).
class Event : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Event, Vantor::Object, "Event")

  std::uint8_t portidx = 0;
  std::uint8_t type = 0;
  std::int32_t position = 0;
  std::int32_t packetid = 0;
  std::int32_t ivalue = 0;
  float fvalue = 0.0f;

  /// The events iteration hands out in turn, static so they are never freed.
  static constexpr unsigned int kRingSize = 128;
  static Event g_events[kRingSize];
  /// Counts the ring slots taken; the next slot is g_eventidx AND 127.
  static std::uint32_t g_eventidx;
};

/// What the block's access token carries: the keyboard state of the
/// component whose outputs are written, the block's frame count, and a count
/// of events dropped because a stream's reserved room was full.
struct AccessData {
  Nodal::KeyboardState* keyboard = nullptr;
  std::int32_t frames = 0;
  std::uint32_t dropped = 0;
};

/// The room a processor's output stream is given before the audio thread
/// writes it: writes never grow it.
inline constexpr unsigned int kReservedOutputEvents = 256;
inline constexpr unsigned int kReservedOutputBytes = 4096;

/// The next note id of a script writer: (counter + 1) AND 0x7FFF, stored
/// back into the shared counter.
std::uint16_t NewNoteId() noexcept;

class EventStreamWrapper {
 public:
  /// A cursor over one stream's events in time order. It holds the stream
  /// and reads it by index, so a stream cleared or released meanwhile stays
  /// safe: iteration ends at the stream's current count.
  class Iterator : public Vantor::Object {
    VANTOR_OBJECT_CLASS(Iterator, Vantor::Object, "Iterator")

    /// An empty iterator.
    Iterator() noexcept = default;
    explicit Iterator(const Nodal::EventStream& stream) noexcept;
    ~Iterator() override;
    Iterator(const Iterator&) = delete;
    Iterator& operator=(const Iterator&) = delete;

    /// The iterators scripts' loops take, static so the audio thread never
    /// allocates one: a slot is free while nobody holds it.
    static constexpr unsigned int kPoolSize = 64;
    /// A counted-from-0 iterator over stream: a free pool slot, or one made
    /// on the heap when every slot is held (loops nested kPoolSize deep).
    static Iterator& Take(const Nodal::EventStream& stream);
    /// How many pool slots are held now.
    static unsigned int CountTaken() noexcept;

    /// A pool slot's last release gives its stream back and frees the slot.
    void OnDelete() const override;

    /// Copies the next event into a ring slot and stores it in *out (its
    /// former event released, the slot retained); false at the end, *out
    /// unchanged.
    bool Next(Event*& out) noexcept;

   private:
    const Nodal::EventStream* mStream = nullptr;
    unsigned int mPosition = 0;
    unsigned int mEnd = 0;
  };

  /// Gives a processor's output stream its fixed room (main thread).
  static void ReserveOutput(Nodal::EventStream& stream);

  /// Writes event into stream as a network record, updating the keyboard
  /// state of access. Events outside the block or of an unknown type write
  /// nothing; a record the stream has no room for is dropped and counted.
  static void Insert(Nodal::EventStream& stream, AccessData* access, const Event& event) noexcept;
  /// A choke at offset 0 for every held note, ascending; clears the held mask.
  static void AllNotesOff(Nodal::EventStream& stream, AccessData* access) noexcept;
};

}  // namespace NodalVM
