/*
 * Turns a folder list into bytes and back; Encode and Decode must handle the fields in the same
 * order.
 */
#include "services/quarry/PathsFile.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"

namespace Quarry::Local {

Vantor::Array<unsigned char> PathsFile::Encode() const {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Vantor::Data::Encode(encoder, kVersion);
  Vantor::Data::Encode(encoder, revision);
  for (const PathEntry& entry : entries) {
    Vantor::Data::Encode(encoder, Vantor::WStringView(entry.folder));
    Vantor::Data::Encode(encoder, entry.checksum);
  }
  return bytes;
}

PathsFile PathsFile::Decode(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  PathsFile file;
  Vantor::Data::Decoder decoder(bytes);
  std::uint32_t version = 0;
  std::uint32_t revision = 0;
  Vantor::Data::Decode(decoder, version);
  Vantor::Data::Decode(decoder, revision);
  if (decoder.IsFailed()) return file;
  // Set before the version test, so a file of an unknown version still yields its revision.
  file.revision = revision;
  if (version != 1 && version != kVersion) return file;
  while (!decoder.AtEnd()) {
    PathEntry entry;
    Vantor::Data::Decode(decoder, entry.folder);
    if (version == kVersion) {
      Vantor::Data::Decode(decoder, entry.checksum);
    } else {
      // Keeps the decoder aligned with the next entry; the checksum stays at its default.
      decoder.Skip(4);
    }
    // Tested before the append, so a partly read entry never joins the list.
    if (decoder.IsFailed()) break;
    file.entries.Append(std::move(entry));
  }
  return file;
}

}  // namespace Quarry::Local
