#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"

// The editors' recent files, kept in the global settings under
// "Editor/Recent": a dynamic object holding one byte array per engine class,
// under the class id. A list (all integers little-endian):
//
//   offset  size  field
//   ------  ----  ----------------------------------------------------------
//   0       4     N: entry count, at most kMaxEntries
//   4       var   N times: L (2), then L 16-bit units (each character's low
//                 16 bits, read back zero-extended)
//
// Oldest first, newest last; no two entries equal. The bytes come from a file
// on disk, so a count above kMaxEntries, an entry past the end or bytes left
// after the last entry make the whole list read as empty.

namespace Plexa::RecentFiles {

inline constexpr unsigned int kMaxEntries = 16;

/// The entries in the list bytes, oldest first; none when they are damaged.
Vantor::Array<Vantor::WString> Decode(Vantor::ArrayViewOfType<const unsigned char> bytes);
Vantor::Array<unsigned char> Encode(Vantor::ArrayViewOfType<const Vantor::WString> entries);

/// The list of classId in settings (its "Editor/Recent" object made and
/// stored there when absent); empty when there is none.
Vantor::Array<Vantor::WString> Read(Vantor::Data::Dynamic& settings, Vantor::Key32 classId);
/// Makes path the newest entry of classId's list, dropping its older copy
/// and the oldest entries past kMaxEntries. An empty path changes nothing.
void Store(Vantor::Data::Dynamic& settings, Vantor::Key32 classId, Vantor::WStringView path);

/// The shell library's global settings; the null property set while there is none.
Vantor::Data::Dynamic& GetSettings();

}  // namespace Plexa::RecentFiles
