#pragma once

#include "framework/core/Array.h"
#include "framework/system/standalone/MidiFile.h"

namespace Kerf {

/// The messages of the Standard MIDI File at path (UTF-8), all tracks and
/// channels merged in time order, timed at 120 beats per minute (the file
/// format's default; tempo events are not read). Empty, with a logged
/// failure, when the file does not open or is no MIDI file. Main thread.
Vantor::Array<Vantor::System::MidiFileMessage> ReadMidiFile(Vantor::CStringView path);

}  // namespace Kerf
