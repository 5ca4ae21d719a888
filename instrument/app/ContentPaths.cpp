/*
 * Tests and displays content paths that may lie on disk or in a sound pack. The tests ask the disk
 * first and turn to the attached packs only for a path that begins with "["; the overload with a
 * file system asks that one alone. The display functions swap the leading volume part for a
 * readable name and give the path back unchanged when no pack or volume matches.
 */
#include "instrument/app/ContentPaths.h"

#include "framework/core/StringHelpers.h"
#include "framework/core/Tuple.h"
#include "framework/core/file/Volumes.h"
#include "framework/system/Files.h"
#include "instrument/app/GlobalImpl.h"
#include "instrument/app/SoundPack.h"

namespace Plexa {

using Vantor::WString;
using Vantor::WStringView;

namespace {

bool IsPackPath(WStringView path) { return !path.Empty() && path[0] == L'['; }

/// The node of the first attached pack that names path, or null.
Vantor::Reference<SoundPack::Index, false> FindInPacks(WStringView path) {
  for (const Vantor::Reference<SoundPack>& pack : GetSoundPacks())
    if (Vantor::Reference<SoundPack::Index, false> node = CreateIndex(*pack, path); node.Get()) return node;
  return nullptr;
}

WString Joined(WStringView head, WStringView tail) {
  WString text(head);
  text.Append(tail);
  return text;
}

WString GetPackDisplayPath(WStringView path) {
  // For "[Drum Kit]/Kicks/x.wav" close stops at 9, the volume to look for is "[Drum Kit]/" and the
  // tail put after the pack's name is "/Kicks/x.wav". Without a "]" the path comes back as it is.
  unsigned int close = 1;
  while (close < path.GetSize() && path[close] != L']') ++close;
  if (close == path.GetSize()) return WString(path);
  const WString volume = Joined(Vantor::Slice(path, 0, close + 1), WStringView(L"/", 1));
  for (const Vantor::Reference<SoundPack>& pack : GetSoundPacks())
    if (pack->GetVolumeName() == volume.GetView())
      return Joined(pack->GetName().GetView(), Vantor::Slice(path, close + 1, path.GetSize()));
  return WString(path);
}

WString GetVolumeDisplayPath(WStringView path) {
  for (const auto& volume : Vantor::File::GetVolumes()) {
    const WString& mount = volume.Get<0>();
    // The first match wins, so the order of GetVolumes decides between nested mounts. With a mount
    // path "/media/usb/" named "Stick", "/media/usb/a.wav" shows as "Stick/a.wav".
    if (!Vantor::StartsWith<Vantor::FoldedMatch>(path, mount.GetView())) continue;
    WString shown(volume.Get<1>());
    // The root's name is "/" itself: one separator, not two.
    if (shown.Empty() || shown[shown.GetSize() - 1] != L'/') shown.Append(L'/');
    shown.Append(Vantor::Slice(path, mount.GetSize(), path.GetSize()));
    return shown;
  }
  return WString(path);
}

}  // namespace

bool Exists(WStringView path) {
  if (Vantor::System::Exists(path)) return true;
  return IsPackPath(path) && FindInPacks(path).Get();
}

bool Exists(Vantor::File::FileSystem& fileSystem, WStringView path) {
  const Vantor::File::FileSystem::Lock lock(fileSystem);
  WString opened(path);
  std::uint64_t time = 0;
  Vantor::Key32 locator;
  // Only the file's status is used; the copy of path, the time and the locator are there because
  // Open takes them. The result is a temporary, gone before lock is released.
  return fileSystem.Open(lock, opened, time, locator).file->Status();
}

bool IsFolder(WStringView path) {
  if (Vantor::System::IsFolder(path)) return true;
  if (!IsPackPath(path)) return false;
  const Vantor::Reference<SoundPack::Index, false> node = FindInPacks(path);
  return node.Get() && node->IsFolder();
}

WString GetDisplayPath(WStringView path, bool useVolumeForm) {
  if (IsPackPath(path)) return GetPackDisplayPath(path);
  if ((!path.Empty() && path[0] == L'/') || useVolumeForm) return GetVolumeDisplayPath(path);
  return WString(path);
}

}  // namespace Plexa
