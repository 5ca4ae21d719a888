#pragma once

#include "framework/core/Array.h"
#include "framework/core/file/Directory.h"

namespace Plexa {

/// The entries of one folder, on disk or inside the attached sound packs,
/// sorted ignoring case: sub-folders with "/" appended, then files. A folder
/// of a pack path is listed from every attached pack of that volume name, so
/// a name that two packs hold is listed twice. Main thread.
struct Directory {
  using Names = Vantor::File::Directory::Names;

  /// Lists path; hidden entries (names beginning with ".") on disk only with
  /// includeHidden. A path that names no folder gives two empty sets.
  Directory(Vantor::WStringView path, bool includeHidden);

  Names folders;
  Names files;
};

}  // namespace Plexa
