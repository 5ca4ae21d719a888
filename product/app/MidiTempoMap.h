#pragma once

#include "framework/core/Array.h"
#include "instrument/engine/MidiFile.h"

namespace Kerf {

/// Turns the ticks of a Standard MIDI File into seconds from its start.
///
/// The header's division (offset 12, 16 bits) says what a tick is:
///
///   bit 15  bits 8-15                           bits 0-7
///   ------  ----------------------------------  ---------------
///   0       ticks per quarter note (bits 0-14)
///   1       frames per second, negated: -24,    ticks per frame
///           -25, -29 (29.97) or -30
///
/// Quarter-note ticks follow the file's tempo map: 500000 microseconds a
/// quarter (120 beats per minute) until the first Set Tempo event, each one
/// from its tick on. Time-code ticks are a fixed part of a second and take no
/// tempo. A time-code division with no frames or no ticks per frame counts
/// ticks per quarter note, as the file reader does.
class MidiTempoMap {
 public:
  /// tempos in tick order, at the file's own ticks (Plexa::kFileTicks).
  MidiTempoMap(unsigned int division, Vantor::ArrayViewOfType<const Plexa::MidiFileReport::Tempo> tempos);

  /// Seconds from the start of the file to tick.
  double GetSeconds(unsigned int tick) const noexcept;

 private:
  /// From tick on, each tick lasts secondsPerTick; seconds is the time at tick.
  struct Segment {
    unsigned int tick = 0;
    double seconds = 0;
    double secondsPerTick = 0;
  };

  Vantor::Array<Segment> mSegments;
};

}  // namespace Kerf
