/*
 * Reads and writes a document module as a preset file or as a session block, both built around the
 * same chunk body. Saving runs StoreV2, which encodes the chunk and the properties; a file then
 * compresses that body and puts a header before it, while a session embeds it as it is. Loading
 * goes the other way: the version byte picks one of three RestoreChunk functions, which hand the
 * chunk to the format object's hooks first and read the properties after that.
 */
#include "audio/network/Document.h"

#include "audio/network/LegacyKeys.h"
#include "audio/network/LengthPrefix.h"
#include "audio/network/MonolithScope.h"
#include "framework/core/Allocator.h"
#include "framework/core/Compression.h"
#include "framework/core/Reference.h"
#include "framework/system/Platform.h"
#include "shell/LegacyMonolith.h"
#include "shell/LegacyRegistry.h"

#include <cstring>

namespace Nodal::Detail {

namespace {

using Vantor::Data::Decoder;
using Vantor::Data::Encoder;

/// The bytes of a document file header before its class field.
constexpr unsigned int kLeadSize = 8;
/// The last chunk-body version this reader knows.
constexpr unsigned int kNewestBody = 2;

/// Hands the chunk to format's own decoder or, for another class, to its
/// importer. A hook that read past its chunk fails the read too.
bool Dispatch(iFileFormat& format, Vantor::Key32 classId, std::uint32_t version, Decoder& chunk, bool session,
              Vantor::WString& error) {
  // A chunk stored under the format's own class id goes to OnDecodeChunk, one under a foreign id
  // to OnImportChunk.
  const bool restored = classId == format.OnGetClassID()
                            ? format.OnDecodeChunk(version, chunk, session, error)
                            : format.OnImportChunk(classId, version, chunk, session, error);
  return restored && !chunk.IsFailed();
}

/// The chunk of a version-1 or version-2 body: L, V, then L bytes.
bool RestoreLengthChunk(iFileFormat& format, Vantor::Key32 classId, bool session, Decoder& decoder,
                        Vantor::WString& error) {
  std::uint32_t length = 0;
  std::uint32_t version = 0;
  Vantor::Data::Decode(decoder, length);
  Vantor::Data::Decode(decoder, version);
  Decoder chunk = TakeBlock(decoder, length);
  // One test covers both a header cut short and a length past the data, before a hook sees the
  // chunk.
  if (decoder.IsFailed()) return false;
  return Dispatch(format, classId, version, chunk, session, error);
}

/// The class field and payload of a document whose lead was read: the class
/// id (legacy identifiers mapped) and the decompressed chunk body. False for
/// a document cut short or whose payload does not decompress.
bool ReadPayload(Vantor::File::InStream& stream, unsigned int version, Vantor::Key32& classId,
                 Vantor::Array<unsigned char>& body) {
  unsigned char field[12] = {};
  // Versions 0 and 1 store an 8-byte class identifier and a 4-byte length, 12 bytes in all;
  // version 2 has a 4-byte class id, which makes 8.
  const unsigned int fieldSize = version < 2 ? 12 : 8;
  if (stream.Read(field, fieldSize) != fieldSize) return false;
  Decoder decoder(field, field + fieldSize);
  if (version < 2) {
    std::uint64_t legacy = 0;
    Vantor::Data::Decode(decoder, legacy);
    classId = FromLegacyClassKey(legacy);
  } else {
    Vantor::Data::Decode(decoder, classId);
  }
  std::uint32_t length = 0;
  Vantor::Data::Decode(decoder, length);
  // Checked before the array is sized, so a false length cannot cause an allocation larger than
  // the bytes left in the stream.
  if (length > stream.remaining || length > Vantor::Detail::ArrayCore::kMaxSize) return false;
  Vantor::Array<unsigned char> payload;
  payload.SetSize(length);
  if (stream.Read(payload.GetData(), length) != length) return false;
  body = Vantor::Data::Decompress(Vantor::Data::kLZO, payload.GetView());
  return !body.Empty();
}

}  // namespace

bool OpenPreset(Vantor::File::FileSystem& fileSystem, iFileFormat& format, Vantor::WStringView fileName,
                bool& monolith, Vantor::File::PropertySet& properties, Vantor::WString& error) {
  error.Clear();
  monolith = false;
  const Vantor::File::FileSystem::Lock lock(fileSystem);
  Vantor::WString path(fileName);
  std::uint64_t time = 0;
  Vantor::Key32 locator;
  Vantor::File::InStream stream = fileSystem.Open(lock, path, time, locator);
  unsigned char lead[kLeadSize] = {};
  // A file of exactly 8 bytes is refused as well, since nothing would follow the lead. This is the
  // one place that reports kFileNotFound.
  if (stream.remaining <= kLeadSize || stream.Read(lead, kLeadSize) != kLeadSize) {
    error = kFileNotFound;
    return false;
  }
  if (std::memcmp(lead, ORV::LegacyMonolith::kHeader, kLeadSize) != 0) {
    // Not an archive: the lead is given back so that the stream overload can read it again as a
    // document header. Position and remaining must move together, or the later length check would
    // be off by 8.
    stream.file->SetPosition(stream.file->GetPosition() - kLeadSize);
    stream.remaining += kLeadSize;
    return OpenPreset(format, fileName, stream, properties, error);
  }
  const Vantor::Reference<ORV::LegacyMonolith> archive(
      new (Vantor::Heap{}) ORV::LegacyMonolith(path, false));
  // Attached before the partition is read, because restoring the chunk may look up samples by
  // path, and detached under the same lock once the read is over.
  archive->Attach(lock, true);
  Vantor::File::InStream data = archive->OpenPartition(kDataPartition);
  // Takes the result of the read, so monolith stays false when the archive's document could not be
  // restored.
  monolith = OpenPreset(format, fileName, data, properties, error);
  archive->Detach(lock);
  return monolith;
}

bool OpenPreset(iFileFormat& format, Vantor::WStringView fileName, Vantor::File::InStream& stream,
                Vantor::File::PropertySet& properties, Vantor::WString& error) {
  // Set in advance, so the plain false returns below carry this message unless a hook replaces it.
  error = kUnknownFileFormat;
  unsigned char lead[kLeadSize] = {};
  // A stream too short or without the magic goes to OnImport, which gets the file name and not the
  // partly read stream.
  if (stream.remaining <= kLeadSize || stream.Read(lead, kLeadSize) != kLeadSize ||
      std::memcmp(lead, kMagic, sizeof kMagic) != 0)
    return format.OnImport(fileName, error);
  // The low byte of the little-endian version word: 258 is 1 * 256 + 2, so byte 4 holds 2.
  const unsigned int version = lead[4];
  if (version > kNewestBody) return false;
  Vantor::Key32 classId;
  Vantor::Array<unsigned char> body;
  if (!ReadPayload(stream, version, classId, body)) return false;
  Decoder decoder(body.GetView());
  switch (version) {
    case 0:
      // Version 0 alone has a second chance: when its chunk is refused or fails, the file is
      // offered to OnImport. Versions 1 and 2 simply fail.
      if (RestoreChunkV0(format, classId, false, decoder, properties, error)) return true;
      return format.OnImport(fileName, error);
    case 1:
      return RestoreChunkV1(format, classId, false, decoder, properties, error);
    default:
      return RestoreChunkV2(format, classId, false, decoder, properties, error);
  }
}

Vantor::Array<unsigned char> EncodeDocument(const iFileFormat& format, const Vantor::File::PropertySet& properties) {
  Vantor::Array<unsigned char> document;
  const Vantor::Array<unsigned char> payload = StoreV2(format, properties);
  // An empty result tells both SavePreset overloads to write nothing, so an existing file or
  // partition is not replaced by a broken one.
  if (payload.Empty()) return document;
  Encoder encoder(document);
  encoder.Write(kMagic, sizeof kMagic);
  Vantor::Data::Encode(encoder, kDocumentVersion);
  Vantor::Data::Encode(encoder, Vantor::System::kPlatform);
  Vantor::Data::Encode(encoder, static_cast<std::uint8_t>(1));
  Vantor::Data::Encode(encoder, format.OnGetClassID());
  // Encoding the view writes its length first, which completes the 16 header bytes: 4 + 2 + 1 + 1
  // + 4 + 4.
  Vantor::Data::Encode(encoder, payload.GetView());
  return document;
}

bool SavePreset(const iFileFormat& format, const Vantor::File::PropertySet& properties,
                Vantor::File::OutStream& stream) {
  const Vantor::Array<unsigned char> document = EncodeDocument(format, properties);
  if (document.Empty()) return false;
  stream.Write(document.GetData(), document.GetSize());
  return true;
}

bool SavePreset(const iFileFormat& format, const Vantor::File::PropertySet& properties,
                ORV::LegacyMonolith& monolith) {
  const Vantor::Array<unsigned char> document = EncodeDocument(format, properties);
  if (document.Empty()) return false;
  return monolith.WritePartition(kDataPartition, document.GetView(), false);
}

void StoreV2(const iFileFormat& format, const Vantor::File::PropertySet& properties, Encoder& encoder) {
  const unsigned int start = encoder.GetTarget().GetSize();
  Vantor::Data::Encode(encoder, 0u);
  Vantor::Data::Encode(encoder, 0u);
  // Counts everything after the 8 header bytes up to the current end, so it must run before the
  // properties are appended. With start 100 and a target of 128 bytes, L is 20.
  const auto patchLength = [&] { Patch(encoder, start, encoder.GetTarget().GetSize() - start - 8); };
  std::uint32_t version = 0;
  try {
    version = format.OnEncodeChunk(encoder);
  } catch (...) {
    // The version word stays 0.
    patchLength();
    throw;
  }
  patchLength();
  Patch(encoder, start + 4, version);
  properties.Encode(encoder);
}

Vantor::Array<unsigned char> StoreV2(const iFileFormat& format, const Vantor::File::PropertySet& properties) {
  Vantor::Array<unsigned char> body;
  Encoder encoder(body);
  StoreV2(format, properties, encoder);
  // Tested before compressing: a failed encoding must not become a valid-looking frame.
  if (encoder.IsFailed()) return Vantor::Array<unsigned char>();
  return Vantor::Data::Compress(Vantor::Data::kLZO, body.GetView());
}

bool RestoreChunkV0(iFileFormat& format, Vantor::Key32 classId, bool session, Decoder& decoder,
                    Vantor::File::PropertySet& properties, Vantor::WString& error) {
  // Refused before a byte is read; from OpenPreset this leads on to OnImport.
  if (IsRefusedInVersion0(classId)) return false;
  std::uint32_t version = 0;
  std::uint16_t count = 0;
  Vantor::Data::Decode(decoder, version);
  Vantor::Data::Decode(decoder, count);
  const unsigned char* begin = decoder.GetCursor();
  // Version 0 stores no total length, so the sub-blocks are walked just to find where they end.
  // Two of 10 and 4 bytes take 12 + 10 + 12 + 4 = 38 bytes, and those 38, headers included, become
  // the chunk.
  for (unsigned int i = 0; i < count && !decoder.IsFailed(); ++i) {
    std::uint32_t length = 0;
    std::uint64_t tag = 0;
    Vantor::Data::Decode(decoder, length);
    Vantor::Data::Decode(decoder, tag);
    decoder.Skip(length);
  }
  if (decoder.IsFailed()) return false;
  Decoder chunk(begin, decoder.GetCursor());
  if (!Dispatch(format, classId, version, chunk, session, error)) return false;
  // The decoder now stands right after the last sub-block, where the property section begins.
  // Running this after Dispatch keeps properties unchanged when the hook fails.
  ORV::ImportLegacyRegistry(properties, decoder, true);
  return !decoder.IsFailed();
}

bool RestoreChunkV1(iFileFormat& format, Vantor::Key32 classId, bool session, Decoder& decoder,
                    Vantor::File::PropertySet& properties, Vantor::WString& error) {
  if (!RestoreLengthChunk(format, classId, session, decoder, error)) return false;
  ORV::ImportLegacyRegistry(properties, decoder, true);
  return !decoder.IsFailed();
}

bool RestoreChunkV2(iFileFormat& format, Vantor::Key32 classId, bool session, Decoder& decoder,
                    Vantor::File::PropertySet& properties, Vantor::WString& error) {
  if (!RestoreLengthChunk(format, classId, session, decoder, error)) return false;
  return properties.Decode(decoder);
}

void StoreSession(const iFileFormat& format, const Vantor::File::PropertySet& properties,
                  Vantor::WStringView fileName, bool monolith, std::uint32_t editCounter, Encoder& encoder) {
  Vantor::Data::Encode(encoder, kSessionVersion);
  Vantor::Data::Encode(encoder, static_cast<std::uint8_t>(0));
  Vantor::Data::Encode(encoder, Vantor::System::kPlatform);
  Vantor::Data::Encode(encoder, static_cast<std::uint8_t>(1));
  Vantor::Data::Encode(encoder, fileName);
  Vantor::Data::Encode(encoder, monolith);
  Vantor::Data::Encode(encoder, editCounter);
  StoreV2(format, properties, encoder);
}

bool RestoreSession(Vantor::File::FileSystem& fileSystem, iFileFormat& format, Decoder& decoder,
                    Vantor::WString& fileName, bool& monolith, std::uint32_t& editCounter,
                    Vantor::File::PropertySet& properties, Vantor::WString& error) {
  // A session header that cannot be read returns false with this empty message; no text is set for
  // it here.
  error.Clear();
  std::uint8_t version = 0;
  Vantor::Data::Decode(decoder, version);
  // Passes over the zero byte, the platform code and the byte that is 1; none of them affects
  // reading.
  decoder.Skip(3);
  if (decoder.IsFailed() || version > kSessionVersion) return false;
  Vantor::WString name;
  if (version == 0) {
    const unsigned int count = Vantor::Data::Detail::DecodeCount(decoder, sizeof(std::uint16_t));
    const unsigned char* units = decoder.Take(count * sizeof(std::uint16_t));
    // The units may be used only if Take found them all, hence the test first.
    if (!decoder.IsFailed()) Vantor::Data::Detail::DecodeUnits(units, count, name);
  } else {
    Vantor::Data::Decode(decoder, name);
  }
  // The header is read into locals and handed out after the check below, so one that is cut short
  // leaves all three outputs as they were.
  bool flag = false;
  std::uint32_t counter = 0;
  Vantor::Data::Decode(decoder, flag);
  Vantor::Data::Decode(decoder, counter);
  if (decoder.IsFailed()) return false;
  fileName = std::move(name);
  monolith = flag;
  editCounter = counter;
  // Must stay a named local: it lasts until the function returns, and so covers the whole restore
  // in the switch. It relies on fileName and monolith having been set just above.
  const MonolithScope scope(fileSystem, fileName, monolith);
  const Vantor::Key32 classId = format.OnGetClassID();
  switch (version) {
    case 0:
      // Unlike a version 0 file, a version 0 session that fails is not passed on to OnImport.
      return RestoreChunkV0(format, classId, true, decoder, properties, error);
    case 1:
      return RestoreChunkV1(format, classId, true, decoder, properties, error);
    default:
      return RestoreChunkV2(format, classId, true, decoder, properties, error);
  }
}

}  // namespace Nodal::Detail
