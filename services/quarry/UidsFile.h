#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"

#include <cstdint>

// The uids a local database gave its files, its file "uids" beside "paths",
// so that a record keeps its uid when the program starts again
// (little-endian):
//
//   offset  size  field
//   ------  ----  ------------------------------------------------------------
//   0       4     version: 1
//   4       4     the highest uid ever given: new files get the ones above
//   8       ...   entries to the end of the file
//
// An entry is the file's path as a wide string (16-bit count, then the
// UTF-16 units), its uid (4) and the file's identity (8,
// System::GetFileIdentity), by which a file renamed while nobody watched is
// known again.

namespace Quarry::Local {

struct UidEntry {
  Vantor::WString path;
  std::uint32_t uid = 0;
  std::uint64_t identity = 0;
};

/// What a "uids" file holds.
struct UidsFile {
  static constexpr std::uint32_t kVersion = 1;

  std::uint32_t highest = 0;
  Vantor::Array<UidEntry> entries;

  Vantor::Array<unsigned char> Encode() const;
  /// The bytes of a file: its highest uid and whole entries (a cut last
  /// entry is left out). A file of another version or shorter than its
  /// header reads as none.
  static UidsFile Decode(Vantor::ArrayViewOfType<const unsigned char> bytes);
};

}  // namespace Quarry::Local
