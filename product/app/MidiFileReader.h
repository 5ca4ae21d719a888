#pragma once

#include "framework/core/Array.h"
#include "framework/system/standalone/MidiFile.h"

namespace Kerf {

/// The messages of the Standard MIDI File at path (UTF-8), all tracks and
/// channels merged in time order, timed by the file's division and tempo map
/// (MidiTempoMap: the Set Tempo events of every track apply to all of them).
/// A damaged file plays what reads of it. When the file is missing, cannot be
/// read, is damaged or holds nothing to play, failure says so in plain words
/// with the path, and the log has the same; otherwise failure is empty. Main
/// thread.
Vantor::Array<Vantor::System::MidiFileMessage> ReadMidiFile(Vantor::CStringView path, Vantor::CString& failure);

}  // namespace Kerf
