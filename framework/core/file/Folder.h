#pragma once

#include "framework/core/Array.h"
#include "framework/system/Library.h"

// Making and removing folders on the disk. Failures are not reported: a
// folder that cannot be made or removed is simply left as it is.

namespace Vantor::File {

/// Makes the folder with every missing folder above it; returns path.
WStringView CreatePath(WStringView path);

/// Makes a new folder with a unique name (16 random hexadecimal digits)
/// inside the system folder, which is made first when missing, and returns
/// its path ending in "/". Every call makes a folder of its own, however
/// quickly calls follow each other; empty when no folder could be made.
WString CreateTempFolder(System::Path folder);

/// Deletes everything inside folder, depth first, and keeps the folder. A
/// file that any stream holds locked stays, and so do the folders above it.
/// Symbolic links are removed, never followed: nothing outside the folder is
/// touched, and a folder that is itself a link is left alone.
void DeleteDirectoryContent(WStringView folder);

/// Deletes the folder at path with all of its content as DeleteDirectoryContent
/// does, or the file or symbolic link at path.
void DeletePath(WStringView path);

/// The longest leading part of path that is a folder on the disk, ending in
/// "/"; empty when not even the first component is one.
WString GetNearestFolder(WStringView path);

}  // namespace Vantor::File
