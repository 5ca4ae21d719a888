#pragma once

#include "audio/network/FileFormat.h"
#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/InStream.h"
#include "framework/core/file/OutStream.h"
#include "framework/core/file/PropertySet.h"

#include <cstdint>

// The stored forms of a document module, all little-endian.
//
// Document file (a preset). Only the form with byte 4 = 2 is written:
//
//   offset  size  field
//   ------  ----  --------------------------------------------------------------
//   0       4     magic "NODL"
//   4       2     version 258: byte 4 (2) is the chunk-body version, byte 5 is 1
//   6       1     platform code of the writer (System::kPlatform)
//   7       1     1
//   8       4     class id (OnGetClassID)
//   12      4     payload length N
//   16      N     payload: the chunk body as a compressed frame (Data::Compress, kLZO)
//
// Reading tests the magic and byte 4 only. Byte 4 of 0 or 1: an 8-byte
// legacy class identifier at 8, N at 16, the payload at 20. 3 and above:
// refused. In a monolith document the "<Data>" partition holds this file
// and every other partition a sample the document refers to, under its path.
//
// Chunk body, version 2:
//
//   offset  size  field
//   ------  ----  --------------------------------------------------------------
//   0       4     length L of the chunk data
//   4       4     chunk version V (OnEncodeChunk's result)
//   8       L     chunk data (OnEncodeChunk)
//   8+L     rest  property section: a File::PropertySet encoding
//
// Version 1 is the same with a legacy registry with spare words as property
// section. Version 0: V (4), a sub-block count n (2), n sub-blocks (each a
// 32-bit length l, a 64-bit tag, l bytes), then the property section as in
// version 1; its chunk data is the run of sub-blocks, unchanged.
//
// Session block, embedded in other streams, never compressed, written with
// version 2:
//
//   offset  size  field
//   ------  ----  --------------------------------------------------------------
//   0       1     session version (2)
//   1       1     0
//   2       1     platform code
//   3       1     1
//   4       2     count c of UTF-16 units of the document's file name (version
//                 0: 4 bytes, which moves what follows by 2)
//   6       2c    the units; a character above U+FFFF is a surrogate pair, so
//                 a file name with only BMP characters has one unit each
//   6+2c    1     monolith flag: written 0 or 1; bit 0 counts
//   7+2c    4     edit counter
//   11+2c   rest  chunk body of the session's version
//
// Reading tests byte 0 only. A session names no class: its chunk is restored
// under the format object's own class id.
//
// Every reader checks every length against the bytes it was given: a length
// past the data fails the read, and nothing past the data is ever read.

namespace ORV {
class LegacyMonolith;
}

namespace Nodal::Detail {

inline constexpr char kMagic[4] = {'N', 'O', 'D', 'L'};
inline constexpr std::uint16_t kDocumentVersion = 258;
inline constexpr std::uint8_t kSessionVersion = 2;
/// The partition of a monolith document that holds the document itself.
inline constexpr wchar_t kDataPartition[] = L"<Data>";
inline constexpr wchar_t kFileNotFound[] = L"File not found";
inline constexpr wchar_t kUnknownFileFormat[] = L"Unknown fileformat";

/// Opens a document by name through the file system, holding its lock
/// throughout, and restores it into format and properties. A monolith
/// archive is attached to the file system in front while its "<Data>" is
/// read, so the samples it holds resolve by their paths; monolith tells
/// whether the document came from one.
bool OpenPreset(Vantor::File::FileSystem& fileSystem, iFileFormat& format, Vantor::WStringView fileName,
                bool& monolith, Vantor::File::PropertySet& properties, Vantor::WString& error);
/// The document file at the stream's position. A stream that is no document
/// is offered to format's OnImport.
bool OpenPreset(iFileFormat& format, Vantor::WStringView fileName, Vantor::File::InStream& stream,
                Vantor::File::PropertySet& properties, Vantor::WString& error);

/// The whole document file: header, class id and compressed payload;
/// empty when the document has no valid encoding.
Vantor::Array<unsigned char> EncodeDocument(const iFileFormat& format, const Vantor::File::PropertySet& properties);
/// Writes a document file at the stream's position; false, writing nothing,
/// when the document has no valid encoding. The caller judges the write by
/// the stream's status.
bool SavePreset(const iFileFormat& format, const Vantor::File::PropertySet& properties,
                Vantor::File::OutStream& stream);
/// Writes the document as the "<Data>" partition, replacing the old one.
bool SavePreset(const iFileFormat& format, const Vantor::File::PropertySet& properties, ORV::LegacyMonolith& monolith);

/// Appends a version-2 chunk body. When OnEncodeChunk throws, the chunk's
/// length is filled in and its version set to 0 before the exception goes on.
void StoreV2(const iFileFormat& format, const Vantor::File::PropertySet& properties, Vantor::Data::Encoder& encoder);
/// The version-2 chunk body as a compressed frame; empty when it has no valid encoding.
Vantor::Array<unsigned char> StoreV2(const iFileFormat& format, const Vantor::File::PropertySet& properties);

/// Restore one chunk body of that version at the decoder's position, as
/// class classId. When format's hook fails, properties stay as they were.
bool RestoreChunkV0(iFileFormat& format, Vantor::Key32 classId, bool session, Vantor::Data::Decoder& decoder,
                    Vantor::File::PropertySet& properties, Vantor::WString& error);
bool RestoreChunkV1(iFileFormat& format, Vantor::Key32 classId, bool session, Vantor::Data::Decoder& decoder,
                    Vantor::File::PropertySet& properties, Vantor::WString& error);
bool RestoreChunkV2(iFileFormat& format, Vantor::Key32 classId, bool session, Vantor::Data::Decoder& decoder,
                    Vantor::File::PropertySet& properties, Vantor::WString& error);

/// Appends a session block.
void StoreSession(const iFileFormat& format, const Vantor::File::PropertySet& properties,
                  Vantor::WStringView fileName, bool monolith, std::uint32_t editCounter,
                  Vantor::Data::Encoder& encoder);
/// Reads a session block at the decoder's position. Once its header is read
/// the three outputs keep what it held, whatever follows; while the chunk is
/// restored, the samples of the document's monolith resolve by their paths.
bool RestoreSession(Vantor::File::FileSystem& fileSystem, iFileFormat& format, Vantor::Data::Decoder& decoder,
                    Vantor::WString& fileName, bool& monolith, std::uint32_t& editCounter,
                    Vantor::File::PropertySet& properties, Vantor::WString& error);

}  // namespace Nodal::Detail
