#include "framework/core/file/Directory.h"

#include "framework/system/Directory.h"

#include <utility>

namespace Vantor::File {

Directory::Directory(WStringView folder, bool includeHidden) {
  Reference<System::Directory> listing = System::Directory::Create(folder, includeHidden);
  bool isFolder = false;
  WString name;
  while (listing->GetNext(isFolder, name)) {
    if (isFolder) {
      name.Append(L'/');
      folders.Insert(std::move(name));
    } else {
      files.Insert(std::move(name));
    }
  }
}

}  // namespace Vantor::File
