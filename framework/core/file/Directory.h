#pragma once

#include "framework/core/Array.h"
#include "framework/core/Compare.h"
#include "framework/core/Sequence.h"

namespace Vantor::File {

/// The entries of one folder, taken once by the constructor and sorted
/// ignoring case. Names are the last path component only; names equal but
/// for case are all kept, the one listed later first.
struct Directory {
  using Names = Sequence<WString, Vantor::Detail::Null, CaseInsensitive>;

  /// Lists folder (a path ending in "/"); hidden entries (names beginning
  /// with ".") only with includeHidden. A folder that cannot be listed gives
  /// two empty sets.
  Directory(WStringView folder, bool includeHidden);

  /// The sub-folders, each name with "/" appended. A symbolic link is never
  /// one of them, whatever it points at.
  Names folders;
  /// Every other entry.
  Names files;
};

}  // namespace Vantor::File
