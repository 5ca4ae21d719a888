#pragma once

#include "framework/core/Array.h"

// The error record a property-sheet read hands to ErrorHandler::OnError, one
// per error. Little-endian:
//
//   offset  size  field
//   0       4     line of the error, counted from 0
//   4       2     length n of the message
//   6       n     the message, without terminator
//
// The record is exactly 6 + n bytes.

namespace Vantor::File::PropertySheet {

struct ErrorRecord {
  unsigned int line = 0;
  CString message;

  /// The record of message at line.
  static Array<unsigned char> Encode(unsigned int line, CStringView message);
  /// Reads one whole record into record; false, leaving it as it was, when
  /// bytes are not exactly one record.
  static bool Decode(ArrayViewOfType<const unsigned char> bytes, ErrorRecord& record);
};

}  // namespace Vantor::File::PropertySheet
