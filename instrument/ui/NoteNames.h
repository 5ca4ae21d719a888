#pragma once

#include "framework/core/Array.h"

// MIDI note numbers as the user reads and types them: the name of the
// pitch class and the octave, middle C (60) being "C3".

namespace Plexa {

/// The highest MIDI note.
inline constexpr unsigned int kHighestNote = 127;

/// "C-2" for 0 up to "G8" for 127; "N/A" above 127.
Vantor::WString NoteNumberToText(unsigned int note);
/// The nearest note's name; "N/A" for a value that rounds below 0 or above
/// 127, or is no number.
Vantor::WString NoteNumberToText(float note);

/// The note a text names, 0 to 127: a pitch class ("C", "c#", "Db"; a "b"
/// right after a natural lowers it) followed by an octave, or else a plain
/// note number.
unsigned int TextToNoteNumber(Vantor::WStringView text);
float TextToNoteNumberAsFloat(Vantor::WStringView text);

}  // namespace Plexa
