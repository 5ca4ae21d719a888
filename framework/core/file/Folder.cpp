#include "framework/core/file/Folder.h"

#include "framework/core/StringHelpers.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/UniqueName.h"
#include "framework/system/Directory.h"
#include "framework/system/Files.h"

#include <utility>

namespace Vantor::File {

namespace {

/// Attempts at a fresh name before CreateTempFolder gives up; with 64 random
/// bits a clash is rare, so in practice only a folder that cannot be written
/// runs out of attempts.
constexpr unsigned int kTempFolderAttempts = 16;

bool IsEntryFolder(WStringView parent, WStringView name) {
  Reference<System::Directory> listing = System::Directory::Create(parent.Empty() ? WStringView(L"./") : parent, true);
  bool isFolder = false;
  WString entry;
  while (listing->GetNext(isFolder, entry))
    if (entry == name) return isFolder;
  return false;
}

/// Whether path is a folder itself, not a symbolic link to one. The parent's
/// listing tells links apart, which the folder test, following links, cannot.
bool IsRealFolder(WStringView path) {
  const WStringView trimmed = RemoveStroke(path);
  if (trimmed.Empty()) return System::IsFolder(path);
  const Tuple<WStringView, WStringView> parts = SplitFilename(trimmed);
  return System::IsFolder(path) && IsEntryFolder(parts.Get<0>(), parts.Get<1>());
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
  // Creating a folder fails when the name is taken, so the folder made is
  // this call's alone, even against other processes.
  for (unsigned int attempt = 0; attempt < kTempFolderAttempts; ++attempt) {
    WString path(base);
    path.Append(Detail::MakeUniqueName().GetView());
    if (!System::CreateDirectory(path)) continue;
    path.Append(L'/');
    return path;
  }
  return WString();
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
