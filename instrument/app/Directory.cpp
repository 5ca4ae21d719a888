/*
 * Fills the two name sets from the disk when path exists there, and otherwise, for a path
 * beginning with "[", gathers the matching folder of each attached pack. A path found on disk
 * never reaches the packs.
 */
#include "instrument/app/Directory.h"

#include "framework/system/Files.h"
#include "instrument/app/GlobalImpl.h"
#include "instrument/app/SoundPack.h"

#include <utility>

namespace Plexa {

Directory::Directory(Vantor::WStringView path, bool includeHidden) {
  if (Vantor::System::Exists(path)) {
    Vantor::File::Directory listing(path, includeHidden);
    folders = std::move(listing.folders);
    files = std::move(listing.files);
    return;
  }
  if (path.Empty() || path[0] != L'[') return;
  for (const Vantor::Reference<SoundPack>& pack : GetSoundPacks()) {
    const Vantor::Reference<SoundPack::Index, false> folder = FindFolder(*pack, path);
    if (!folder.Get()) continue;
    for (const SoundPack::Index& child : *folder) (child.IsFolder() ? folders : files).Insert(child.GetName());
  }
}

}  // namespace Plexa
