#pragma once

#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/InStream.h"
#include "framework/core/file/OutStream.h"

// Text lines. Lines are written with a lone LF and read ending at LF, CR LF
// or a lone CR; the terminator is consumed and never part of the line. At
// the end of the input a read gives an empty line: tell it from a real empty
// line by what remains (the stream's remaining count, the decoder's AtEnd).

namespace Vantor::File {

/// The next line of the stream, read byte by byte. A CR that is not followed
/// by LF gives the byte after it back to the stream, where it starts the next line.
CString ReadLine(InStream& stream);

/// The next line in the decoder's bytes, in place; the cursor moves past its terminator.
CStringView ReadLine(Data::Decoder& decoder);

/// Appends text and one LF.
void WriteLine(Data::Encoder& encoder, CStringView text);
/// Writes text and one LF; both count as written.
void WriteLine(OutStream& stream, CStringView text);

}  // namespace Vantor::File
