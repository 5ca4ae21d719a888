#pragma once

#include "framework/core/Array.h"

// Paths as the disk resolves them: what a path leads to, not how it is
// written. For names that come from outside (a script, a stored session)
// and must reach nothing outside a folder, however they are written: a
// link inside the folder may point anywhere, and ".." after a link climbs
// from where the link leads.

namespace Vantor::File {

/// The absolute path path leads to: every symbolic link followed, "." and
/// ".." applied, no closing "/". A tail that does not exist (yet: a file to
/// be written) is kept as written after the resolved part that does; empty
/// for a relative path.
WString ResolveOnDisk(WStringView path);

/// path taken from folder (an absolute path as it stands) and resolved on
/// the disk, when it leads to folder itself or inside it, folder resolved
/// the same way; empty when it leads out, or folder is not absolute.
WString ResolveOnDiskInside(WStringView folder, WStringView path);

}  // namespace Vantor::File
