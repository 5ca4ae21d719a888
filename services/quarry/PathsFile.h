#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"

#include <cstdint>

// The folder list of a local database, its file "paths" (little-endian):
//
//   offset  size  field
//   ------  ----  ------------------------------------------------------------
//   0       4     version: 2 when written; 1 is also read
//   4       4     revision, one more at every write
//   8       ...   entries to the end of the file
//
// An entry of version 2 is the folder as a wide string (16-bit count, then
// the UTF-16 units), then the 64-bit checksum of its tree. Version 1 has 4
// bytes the reader skips in place of the checksum, which counts as 0.

namespace Quarry::Local {

/// One indexed folder (ending in "/") and its tree's last reported checksum.
struct PathEntry {
  Vantor::WString folder;
  std::uint64_t checksum = 0;
};

/// What a "paths" file holds.
struct PathsFile {
  static constexpr std::uint32_t kVersion = 2;

  std::uint32_t revision = 0;
  Vantor::Array<PathEntry> entries;

  /// The file's bytes in version 2.
  Vantor::Array<unsigned char> Encode() const;
  /// The bytes of a file: the revision of any file of at least 8 bytes, and
  /// the whole entries of version 1 or 2 (a cut last entry is left out). A
  /// shorter file reads as revision 0 and no entries.
  static PathsFile Decode(Vantor::ArrayViewOfType<const unsigned char> bytes);
};

}  // namespace Quarry::Local
