#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"

#include <cstdint>

// A Standard MIDI File the standalone host plays through its virtual MIDI
// source, so that a machine without MIDI hardware can play the instrument:
// the host plays the file named by the environment variable KERF_MIDI_FILE
// from the first processed block on, each message at its own frame. The
// file format belongs to a unit above the host, which registers its reader
// at start-up; until then no file is read.

namespace Vantor::System {

/// One message of the file: when it sounds, in seconds from the start, and
/// its bytes as the MIDI event word holds them (status in bits 0-7).
struct MidiFileMessage {
  double seconds = 0;
  std::uint32_t bytes = 0;
};

/// Reads the file at a UTF-8 path: its messages in time order; empty when
/// the file cannot be used.
using MidiFileReader = Array<MidiFileMessage> (*)(CStringView path);

/// Makes reader the one the host reads KERF_MIDI_FILE with. Main thread,
/// before ApplicationMain.
void RegisterMidiFileReader(MidiFileReader reader) noexcept;
/// The registered reader; one that reads nothing until then.
MidiFileReader GetMidiFileReader() noexcept;

}  // namespace Vantor::System
