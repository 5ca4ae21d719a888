/*
 * Turns the uid list into bytes and back, with both methods handling the fields in the same order,
 * so a change to one needs the same change in the other.
 */
#include "services/quarry/UidsFile.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"

namespace Quarry::Local {

Vantor::Array<unsigned char> UidsFile::Encode() const {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Vantor::Data::Encode(encoder, kVersion);
  Vantor::Data::Encode(encoder, highest);
  for (const UidEntry& entry : entries) {
    Vantor::Data::Encode(encoder, Vantor::WStringView(entry.path));
    Vantor::Data::Encode(encoder, entry.uid);
    Vantor::Data::Encode(encoder, entry.identity);
  }
  return bytes;
}

UidsFile UidsFile::Decode(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  UidsFile file;
  Vantor::Data::Decoder decoder(bytes);
  std::uint32_t version = 0;
  std::uint32_t highest = 0;
  Vantor::Data::Decode(decoder, version);
  Vantor::Data::Decode(decoder, highest);
  if (decoder.IsFailed() || version != kVersion) return file;
  // Set only after the version test, so a refused file gives 0 and no entries.
  file.highest = highest;
  // No entry count is stored: the end of the bytes ends the list. Each pass takes bytes or fails,
  // so the loop ends.
  while (!decoder.AtEnd()) {
    UidEntry entry;
    Vantor::Data::Decode(decoder, entry.path);
    Vantor::Data::Decode(decoder, entry.uid);
    Vantor::Data::Decode(decoder, entry.identity);
    if (decoder.IsFailed()) break;
    file.entries.Append(std::move(entry));
  }
  return file;
}

}  // namespace Quarry::Local
