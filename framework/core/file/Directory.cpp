#include "framework/core/file/Directory.h"

#include "framework/system/Directory.h"

#include <algorithm>
#include <utility>

namespace Vantor::File {

namespace {

/// Moves names, in the order the system listed them, into sorted. One sort
/// instead of an insertion per name, which moved half the table each time.
/// It orders pointers, as moving a string allocates; taking them from the
/// last name back puts the later of names equal but for case first.
void SortInto(Array<WString>& names, Directory::Names& sorted) {
  Array<WString*> order;
  order.Reserve(names.GetSize());
  for (unsigned int i = names.GetSize(); i-- > 0;) order.Append(&names[i]);
  std::stable_sort(order.begin(), order.end(),
                   [](const WString* a, const WString* b) { return CaseInsensitive()(*a, *b); });
  sorted.Reserve(names.GetSize());
  for (WString* name : order) sorted.Push(std::move(*name));
}

/// A run flag that never clears.
const System::Task::RunFlagStruct kAlwaysRunning;

}  // namespace

Directory::Directory(WStringView folder, bool includeHidden) : Directory(folder, includeHidden, kAlwaysRunning) {}

Directory::Directory(WStringView folder, bool includeHidden, const System::Task::RunFlagStruct& running) {
  Reference<System::Directory> listing = System::Directory::Create(folder, includeHidden);
  Array<WString> folderNames;
  Array<WString> fileNames;
  bool isFolder = false;
  WString name;
  while (listing->GetNext(isFolder, name)) {
    if (!running) {
      stopped = true;
      return;
    }
    if (isFolder) {
      name.Append(L'/');
      folderNames.Append(std::move(name));
    } else {
      fileNames.Append(std::move(name));
    }
  }
  if (!running) {
    stopped = true;
    return;
  }
  SortInto(folderNames, folders);
  SortInto(fileNames, files);
}

}  // namespace Vantor::File
