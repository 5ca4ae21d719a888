#include "framework/system/Directory.h"

#include "framework/core/UTF8.h"
#include "framework/system/linux/PlatformPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

namespace Vantor::System::Linux {

/// The folder's entries as read at creation, handed out in that order.
class Directory final : public System::Directory {
  VANTOR_OBJECT_CLASS(Directory, System::Directory, "System::Linux::Directory")
 public:
  struct Entry {
    WString name;
    bool isFolder = false;
  };

  explicit Directory(Array<Entry>&& entries) noexcept : mEntries(std::move(entries)) {}

  bool GetNext(bool& isFolder, WString& name) override {
    if (mNext >= mEntries.GetSize()) return false;
    // Each entry is handed out once: its name moves instead of being copied.
    Entry& entry = mEntries[mNext++];
    isFolder = entry.isFolder;
    name = std::move(entry.name);
    return true;
  }

 private:
  Array<Entry> mEntries;
  unsigned int mNext = 0;
};

namespace {

/// Whether the entry is a folder itself; a symbolic link never is. The
/// listing's type saves a call per entry where the file system gives one.
bool IsFolderEntry(DIR* listing, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat info;
  return fstatat(dirfd(listing), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

}  // namespace Vantor::System::Linux

namespace Vantor::System {

Reference<Directory> Directory::Create(WStringView folder, bool includeHidden) {
  CString path;
  if (!Linux::ToPlatformPath(folder, path)) return Reference<Directory>();
  DIR* listing = opendir(path.GetData());
  if (!listing) return Reference<Directory>();
  Array<Linux::Directory::Entry> entries;
  while (const dirent* entry = readdir(listing)) {
    if (Linux::IsDotEntry(entry->d_name) || (entry->d_name[0] == '.' && !includeHidden)) continue;
    Linux::Directory::Entry* added = entries.Append(Linux::Directory::Entry{});
    DecodeUTF8(CStringView(entry->d_name), added->name);
    added->isFolder = Linux::IsFolderEntry(listing, *entry);
  }
  closedir(listing);
  return new (Vantor::Heap{}) Linux::Directory(std::move(entries));
}

}  // namespace Vantor::System
