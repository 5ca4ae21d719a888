/*
 * Packs one error into bytes and reads it back, both sides taking the line before the message.
 */
#include "framework/core/file/PropertySheetErrorRecord.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"

namespace Vantor::File::PropertySheet {

Array<unsigned char> ErrorRecord::Encode(unsigned int line, CStringView message) {
  Array<unsigned char> record;
  Data::Encoder encoder(record);
  Data::Encode(encoder, line);
  Data::Encode(encoder, message);
  return record;
}

bool ErrorRecord::Decode(ArrayViewOfType<const unsigned char> bytes, ErrorRecord& record) {
  Data::Decoder decoder(bytes);
  ErrorRecord read;
  Data::Decode(decoder, read.line);
  Data::Decode(decoder, read.message);
  // A record followed by extra bytes is refused too, and reading into a local first keeps the
  // caller's record intact on failure.
  if (decoder.IsFailed() || !decoder.AtEnd()) return false;
  record = std::move(read);
  return true;
}

}  // namespace Vantor::File::PropertySheet
