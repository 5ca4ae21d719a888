#pragma once

#include "framework/core/Array.h"

// The undo record of one text edit: the text with its caret and selection
// before the edit, then after it, LZO-compressed (a frame of
// Data::Compress). Uncompressed, every value is 32-bit little-endian: the
// record never leaves the process, so characters above U+FFFF and
// positions past 65535 keep their whole width.
//
//   field                 size
//   --------------------  -----------------------------------
//   text before           count n, then the n characters
//   caret before          4
//   selection before      start 4, then length 4
//   text after            count m, then the m characters
//   caret after           4
//   selection after       start 4, then length 4

namespace Vantor::Data {
class Decoder;
}

namespace Vantor::GLX::Detail {

/// One side of an edit record as the record is made: views of the text.
struct TextEditSide {
  WStringView text;
  unsigned int caret = 0;
  unsigned int selectionStart = 0;
  unsigned int selectionLength = 0;
};

/// One side of an edit record as it is read back.
struct TextEditSnapshot {
  WString text;
  unsigned int caret = 0;
  unsigned int selectionStart = 0;
  unsigned int selectionLength = 0;
};

/// The compressed record of the change from before to after.
Array<unsigned char> MakeTextEditRecord(const TextEditSide& before, const TextEditSide& after);

/// Reads the before side of a record (the after side too with redo) into
/// snapshot, the later side read last; false, leaving snapshot as it was,
/// when the record is damaged.
bool ReadTextEditRecord(Data::Decoder& record, bool redo, TextEditSnapshot& snapshot);

}  // namespace Vantor::GLX::Detail
