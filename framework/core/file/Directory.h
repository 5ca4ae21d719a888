#pragma once

#include "framework/core/Array.h"
#include "framework/core/Compare.h"
#include "framework/core/Sequence.h"
#include "framework/system/Task.h"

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
  /// The same on a worker: once running clears, the listing stops at its
  /// next entry, nothing is sorted and both sets stay empty.
  Directory(WStringView folder, bool includeHidden, const System::Task::RunFlagStruct& running);

  /// Whether the run flag cleared before the listing ended.
  bool stopped = false;

  /// The sub-folders, each name with "/" appended. A symbolic link is never
  /// one of them, whatever it points at.
  Names folders;
  /// Every other entry.
  Names files;
};

}  // namespace Vantor::File
