#pragma once

#include "framework/core/Array.h"

namespace Vantor::System::Linux {

/// A volume of the mount table.
struct MountedVolume {
  /// The mount folder, ending in "/".
  WString path;
  /// The mount folder's own name; "/" for the root.
  WString name;
};

/// The volumes of a mount table in the form of /proc/self/mounts: one mount
/// per line as device, mount folder, type and options separated by spaces,
/// with space, tab, line feed and backslash in the folder written as octal
/// escapes ("\040"). Kept in table order, one entry per folder, without the
/// system's own mounts: kernel interfaces, the folders below /proc, /sys,
/// /dev, /run (except removable media under /run/media), /snap and /boot,
/// and folders whose path holds a hidden name. The root is always a volume:
/// where it is no mount point (a chroot) or the table is empty, it comes first.
Array<MountedVolume> ParseMountTable(CStringView table);

}  // namespace Vantor::System::Linux
