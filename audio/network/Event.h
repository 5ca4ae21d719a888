#pragma once

#include "framework/core/Key.h"

#include <cstdint>

// Time-stamped records of one block. Every record starts with the same
// header; its length byte says how many bytes a stream copies.
//
// | Offset | Size | Field   | Meaning                                    |
// |--------|------|---------|--------------------------------------------|
// | 0      | 1    | length  | size of the record, header included        |
// | 1      | 1    | type    | EventType                                  |
// | 2      | 2    | offset  | sample offset from the start of the block  |
// | 4      | ...  | payload | by type                                    |
//
// | Type | Name                          | Length | Payload                                   |
// |------|-------------------------------|--------|-------------------------------------------|
// | 0    | kEventTypeNull                | any    | none; readers ignore it                   |
// | 1    | kEventTypeClock               | 16     | ClockEvent: source key, tempo, tick        |
// | 2    | kEventTypeControlTrigger      | 12     | ControlEvent: note id, note, velocity 0-1  |
// | 3    | kEventTypeControlAfterTouch   | 12     | ControlEvent: note id, note, pressure 0-1  |
// | 4    | kEventTypeControlRelease      | 12     | ControlEvent: the trigger's note id, note, 0 |
// | 5    | kEventTypeControlChoke        | 12     | ControlEvent: id, index (the sampler's), 0 |
// | 6    | kEventTypeControlController   | 12     | ControlEvent: 0, controller (0 pitch bend -1..1, 1-127 MIDI 0..1, 128 channel pressure 0..1), value |
// | 7    | kEventTypeControlProgramChange| 12     | ControlEvent: 0, program 0-127, 0          |
//
// All fields are little-endian and packed.

namespace Nodal {

enum EventType : std::uint8_t {
  kEventTypeNull = 0,
  kEventTypeClock = 1,
  kEventTypeControlTrigger = 2,
  kEventTypeControlAfterTouch = 3,
  kEventTypeControlRelease = 4,
  kEventTypeControlChoke = 5,
  kEventTypeControlController = 6,
  kEventTypeControlProgramChange = 7,
};

/// The header every event record starts with.
struct Event {
  std::uint8_t length;
  std::uint8_t type;
  std::uint16_t offset;
};

/// Notes, controllers, program changes and chokes.
struct ControlEvent : Event {
  /// Offset 4: the note id (a trigger's id is repeated by its release), or 0.
  std::uint16_t id;
  /// Offset 6: note, controller or program number.
  std::uint16_t number;
  /// Offset 8: velocity, pressure or controller value.
  float value;

  static constexpr ControlEvent Make(EventType type, std::uint16_t offset, std::uint16_t id, std::uint16_t number,
                                     float value) noexcept {
    return {{sizeof(ControlEvent), type, offset}, id, number, value};
  }
};

/// A clock tick.
struct ClockEvent : Event {
  /// Offset 4: key of the clock source; the empty key for the host transport.
  std::uint32_t source;
  /// Offset 8: beats per second.
  float tempo;
  /// Offset 12: running tick number.
  std::uint32_t tick;

  static constexpr ClockEvent Make(std::uint16_t offset, Vantor::Key32 source, float tempo,
                                   std::uint32_t tick) noexcept {
    return {{sizeof(ClockEvent), kEventTypeClock, offset}, source.GetValue(), tempo, tick};
  }
};

static_assert(sizeof(Event) == 4 && sizeof(ControlEvent) == 12 && sizeof(ClockEvent) == 16);

}  // namespace Nodal
