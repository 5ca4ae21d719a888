#include "framework/core/file/Directory.h"

#include "framework/system/Directory.h"

#include <algorithm>
#include <utility>

namespace Vantor::File {

namespace {

/// Moves names, in the order the system listed them, into sorted. One sort
/// instead of an insertion per name, which moved half the table each time;
/// reversing first puts the later of names equal but for case first.
void SortInto(Array<WString>& names, Directory::Names& sorted) {
  std::reverse(names.begin(), names.end());
  std::stable_sort(names.begin(), names.end(), CaseInsensitive());
  sorted.Reserve(names.GetSize());
  for (WString& name : names) sorted.Push(std::move(name));
}

}  // namespace

Directory::Directory(WStringView folder, bool includeHidden) {
  Reference<System::Directory> listing = System::Directory::Create(folder, includeHidden);
  Array<WString> folderNames;
  Array<WString> fileNames;
  bool isFolder = false;
  WString name;
  while (listing->GetNext(isFolder, name)) {
    if (isFolder) {
      name.Append(L'/');
      folderNames.Append(std::move(name));
    } else {
      fileNames.Append(std::move(name));
    }
  }
  SortInto(folderNames, folders);
  SortInto(fileNames, files);
}

}  // namespace Vantor::File
