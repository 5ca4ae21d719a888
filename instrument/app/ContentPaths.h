#pragma once

#include "framework/core/Array.h"
#include "framework/core/file/FileSystem.h"

// Paths of content, on disk or inside an installed sound pack alike. A path
// that begins with "[" is looked for in the attached packs (GetSoundPacks)
// when it is not on disk. Main thread.

namespace Plexa {

/// Whether path is on disk or names a node of an attached pack.
bool Exists(Vantor::WStringView path);
/// Whether fileSystem opens path (under its lock).
bool Exists(Vantor::File::FileSystem& fileSystem, Vantor::WStringView path);
/// Whether path is a folder on disk or, in the first attached pack that
/// names it, a folder node.
bool IsFolder(Vantor::WStringView path);

/// How a path is shown: a pack path with the pack's name in place of its
/// volume ("[Drum Kit]/Kicks/x.wav" in the pack "Drum Kit Deluxe" shows as
/// "Drum Kit Deluxe/Kicks/x.wav"); an absolute path, or any path when
/// useVolumeForm is set, with the display name of the mounted volume it lies
/// on in place of the volume's mount path. Otherwise the path as it is.
Vantor::WString GetDisplayPath(Vantor::WStringView path, bool useVolumeForm);

}  // namespace Plexa
