#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/file/PropertySheetFormat.h"

// The untyped format's text as a sheet's author reads and saves it.
//
// The untyped reader keeps every plain value as a String, but other readers
// of the same text tell values apart by their spelling (a style sheet takes
// 0.5 as a number and "0.5" as a text). So each value read remembers how it
// was spelled: bare, 'single-' or "double-quoted", and whether it was a list
// joined into one text. The writer spells it that way again while its text
// still reads back as itself in that spelling, and falls back to
// StringFormat::ToQuotedString otherwise, as it does for values made
// without a spelling.

namespace Vantor::File::PropertySheet {

/// Writes root as kStringFormat's OnPack does, but without the key map
/// block: the names come back from the entries when the text is read. What
/// an undo keeps is packed with the block, which restores the key map as it
/// was.
void PackContent(Data::Dynamic& root, Array<unsigned char>& bytes);

/// A String holding text that the untyped writer writes bare when it reads
/// back as itself, a number say, and quoted otherwise: a value typed in by
/// hand, as the sheet's author would have written it.
Reference<String> MakeBareValue(CStringView text);

}  // namespace Vantor::File::PropertySheet
