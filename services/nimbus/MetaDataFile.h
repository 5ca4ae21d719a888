#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Sequence.h"

#include <cstdint>

// The ".metadata" file of a folder: one entry per file of the folder, each
// the encoded metadata record of that file. Little-endian 32-bit numbers:
//
//   offset  size  field
//   ------  ----  ---------------------------------------------------------
//   0       4     header 0xEA56BA15
//   4       4     version 0
//   8       4     n: entries
//   12      ...   n times, ascending key: key (4), length L (4), L bytes
//
// No trailer: the last value ends the file. The file comes from the user's
// folders, so the reader believes no count: n is at most what the bytes
// after the header could hold, and the first entry whose length runs past
// the end ends the list, keeping the entries before it.
//
// An entry's key is the key of the file's name, a dot and its lower-cased
// extension, over code points ("Kick.WAV": "Kick.wav", 0x3439C7E3); the dot
// is there also without an extension ("README."). Letters are lowered
// through the framework's byte table, code points from 256 up stay.
//
// Writers replace the file whole (a new file beside it, renamed over it), so
// a reader sees the old or the new file, never half of one; they take the
// folder's lock first, so a change is never lost to another writer's. A
// file that does not read whole is kept as ".metadata.damaged" before the
// new one replaces it.

namespace Plexa::Nimbus {

/// The name of the file in each folder.
inline constexpr Vantor::WStringView kMetaDataFileName{L".metadata", 9};
/// Where a file that did not read whole is kept by the next write.
inline constexpr Vantor::WStringView kDamagedMetaDataFileName{L".metadata.damaged", 17};
inline constexpr std::uint32_t kMetaDataFileHeader = 0xEA56BA15u;
inline constexpr std::uint32_t kMetaDataFileVersion = 0;
/// A larger file is not read (and is kept aside by the next write): far
/// beyond what the entries of one folder take.
inline constexpr std::uint64_t kMaxMetaDataFileSize = 64u << 20;

/// The entries of one folder: encoded metadata records by entry key.
using FolderMetaData = Vantor::Sequence<Vantor::Key32, Vantor::Array<unsigned char>>;

/// The entry key of a file called name (its folder left off).
Vantor::Key32 GetEntryKey(Vantor::WStringView fileName);
/// The entry key of a name and an extension without its dot.
Vantor::Key32 GetEntryKey(Vantor::WStringView name, Vantor::WStringView extension);

/// The path of folder's file: folder (ending in "/") and ".metadata".
Vantor::WString GetMetaDataPath(Vantor::WStringView folder);

/// Replaces entries with what folder's file holds; a missing or unreadable
/// file gives none, and so does the empty folder (a path without one, such
/// as a sample's made in memory, has no file). Any thread.
void ReadFolderMetaData(Vantor::WStringView folder, FolderMetaData& entries);

/// Replaces value with the entry of key in folder's file, walking the file
/// without building its map; false, leaving value, when it has none. Any thread.
bool FindFolderEntry(Vantor::WStringView folder, Vantor::Key32 key, Vantor::Array<unsigned char>& value);

/// Stores value as the entry of key in folder's file, creating the file
/// when there is none. False when the new file could not be written: the
/// old one stays; false for the empty folder. Any thread.
bool WriteFolderEntry(Vantor::WStringView folder, Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> value);

namespace Detail {

/// Adds the entries of a file's bytes to entries (table above). True when
/// the bytes read whole: header, version, n entries and nothing after; an
/// empty file reads whole too.
bool DecodeFolderMetaData(Vantor::ArrayViewOfType<const unsigned char> bytes, FolderMetaData& entries);
/// The bytes of a file of entries.
Vantor::Array<unsigned char> EncodeFolderMetaData(const FolderMetaData& entries);

}  // namespace Detail

}  // namespace Plexa::Nimbus
