#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"

namespace Plexa {

/// The missing folders that hold the missing files (full paths): what the
/// user can locate in one choice each. Two files in one folder give that
/// folder; files in sibling folders whose parent is missing too give the
/// parent; where the parent exists, each sibling stays apart. A folder
/// below another listed one is left out. One file gives none. The folders
/// end in "/" and come in ascending order. Paths compare exactly, since
/// two folders that differ in case are two folders on Linux.
///
/// Asks the disk about each distinct folder prefix at most once. Main
/// thread; it touches no pool.
Vantor::Array<Vantor::WString> FindFolders(Vantor::ArrayViewOfType<const Vantor::WString> files);

}  // namespace Plexa
