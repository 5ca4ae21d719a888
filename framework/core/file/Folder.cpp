#include "framework/core/file/Folder.h"

#include "framework/core/StringHelpers.h"
#include "framework/core/file/Path.h"
#include "framework/system/Directory.h"
#include "framework/system/Files.h"

#include <utility>

namespace Vantor::File {

namespace {

/// Whether path is a folder itself, not a symbolic link to one.
bool IsRealFolder(WStringView path) {
  const WStringView trimmed = RemoveStroke(path);
  return System::IsFolder(path) && (trimmed.Empty() || !System::IsSymbolicLink(trimmed));
}

/// The content of a folder known to be real, entry by entry, sub-folders first.
void DeleteContent(const WString& folder) {
  Reference<System::Directory> listing = System::Directory::Create(folder, true);
  bool isFolder = false;
  WString name;
  while (listing->GetNext(isFolder, name)) {
    WString path(folder);
    path.Append(name.GetView());
    if (isFolder) {
      path.Append(L'/');
      DeleteContent(path);
    }
    System::Delete(path);
  }
}

}  // namespace

WStringView CreatePath(WStringView path) {
  if (System::Exists(path) || System::CreateDirectory(path)) return path;
  for (unsigned int i = 1; i < path.GetSize(); ++i)
    if (path[i] == L'/') System::CreateDirectory({path.GetData(), i + 1});
  System::CreateDirectory(path);
  return path;
}

WString CreateTempFolder(System::Path folder) {
  const WString base = CorrectDirectory(System::GetPath(folder));
  if (base.Empty()) return WString();
  CreatePath(base);
  WString path = System::CreateUniqueDirectory(base);
  if (!path.Empty()) path.Append(L'/');
  return path;
}

void DeleteDirectoryContent(WStringView folder) {
  // Names are appended to the folder, which therefore must end with "/":
  // without it they would name entries beside the folder.
  if (IsRealFolder(folder)) DeleteContent(CorrectDirectory(folder));
}

void DeletePath(WStringView path) {
  DeleteDirectoryContent(path);
  System::Delete(RemoveStroke(path));
}

WString GetNearestFolder(WStringView path) {
  WString nearest;
  for (WStringView part : Explode(path, L'/')) {
    WString candidate(nearest);
    candidate.Append(part);
    candidate.Append(L'/');
    if (!System::IsFolder(candidate)) break;
    nearest = std::move(candidate);
  }
  return nearest;
}

}  // namespace Vantor::File
