#include "framework/system/Files.h"

#include "framework/core/Array.h"
#include "framework/core/UTF8.h"
#include "framework/system/linux/ChildProcess.h"
#include "framework/system/linux/PlatformPath.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <limits>

namespace Vantor::System {

namespace {

using Linux::ToPlatformPath;

/// Closes a descriptor when it goes out of scope.
class Handle {
 public:
  explicit Handle(int handle) noexcept : mHandle(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (mHandle >= 0) close(mHandle);
  }

  int Get() const noexcept { return mHandle; }
  bool IsOpen() const noexcept { return mHandle >= 0; }

 private:
  int mHandle;
};

/// Walks the entries of an open folder, "." and ".." left out; takes the
/// descriptor over. Stops early when function returns false.
template <class Function>
bool ForEachEntry(int folder, Function&& function) {
  DIR* listing = fdopendir(folder);
  if (!listing) {
    close(folder);
    return false;
  }
  bool ok = true;
  while (const dirent* entry = readdir(listing))
    if (!Linux::IsDotEntry(entry->d_name) && !function(dirfd(listing), entry->d_name)) {
      ok = false;
      break;
    }
  closedir(listing);
  return ok;
}

/// Removes an entry and, when it is a folder, everything in it. A symbolic
/// link is removed itself and never followed, so nothing outside the tree
/// is touched.
bool RemoveTree(int parent, const char* name) {
  const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return (errno == ENOTDIR || errno == ELOOP) && unlinkat(parent, name, 0) == 0;
  if (!ForEachEntry(folder, [](int inside, const char* entry) { return RemoveTree(inside, entry); })) return false;
  return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

bool CopyBytes(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      const ssize_t written = write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      done += written;
    }
  }
}

bool CopyEntry(int fromParent, const char* fromName, int toParent, const char* toName, const struct stat& info);

/// Copies a regular file into a new file (never over an existing one) with
/// its permissions and times, on the disk before the source goes.
bool CopyFile(int fromParent, const char* fromName, int toParent, const char* toName, const struct stat& info) {
  Handle from(openat(fromParent, fromName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!from.IsOpen()) return false;
  Handle to(openat(toParent, toName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!to.IsOpen()) return false;
  const timespec times[2] = {info.st_atim, info.st_mtim};
  if (CopyBytes(from.Get(), to.Get()) && fchmod(to.Get(), info.st_mode & 07777) == 0 &&
      futimens(to.Get(), times) == 0 && fsync(to.Get()) == 0)
    return true;
  unlinkat(toParent, toName, 0);
  return false;
}

bool CopyLink(int fromParent, const char* fromName, int toParent, const char* toName, const struct stat& info) {
  CString target(static_cast<unsigned int>(info.st_size > 0 ? info.st_size : 0));
  const ssize_t length = readlinkat(fromParent, fromName, target.GetData(), target.GetSize() + 1);
  // A link that changed since it was examined no longer fits; refuse it rather than cut it.
  if (length < 0 || static_cast<std::size_t>(length) != target.GetSize()) return false;
  target.NullTerminate();
  return symlinkat(target.GetData(), toParent, toName) == 0;
}

/// Copies the entries of a folder into the new folder toName, then gives it
/// the source's permissions (it is made writable for the copy) and times.
bool CopyFolderContents(int fromParent, const char* fromName, int toParent, const char* toName,
                        const struct stat& info) {
  Handle to(openat(toParent, toName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!to.IsOpen()) return false;
  const int from = openat(fromParent, fromName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (from < 0) return false;
  const bool copied = ForEachEntry(from, [&to](int inside, const char* name) {
    struct stat entry;
    return fstatat(inside, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && CopyEntry(inside, name, to.Get(), name, entry);
  });
  const timespec times[2] = {info.st_atim, info.st_mtim};
  return copied && fchmod(to.Get(), info.st_mode & 07777) == 0 && futimens(to.Get(), times) == 0;
}

/// Copies a folder into a new folder; a failure removes the part already copied.
bool CopyFolder(int fromParent, const char* fromName, int toParent, const char* toName, const struct stat& info) {
  if (mkdirat(toParent, toName, 0700) != 0) return false;
  if (CopyFolderContents(fromParent, fromName, toParent, toName, info)) return true;
  RemoveTree(toParent, toName);
  return false;
}

bool CopyEntry(int fromParent, const char* fromName, int toParent, const char* toName, const struct stat& info) {
  if (S_ISREG(info.st_mode)) return CopyFile(fromParent, fromName, toParent, toName, info);
  if (S_ISLNK(info.st_mode)) return CopyLink(fromParent, fromName, toParent, toName, info);
  if (S_ISDIR(info.st_mode)) return CopyFolder(fromParent, fromName, toParent, toName, info);
  return false;  // devices, pipes and sockets are not moved between volumes
}

/// A move between volumes: copy, then remove the source.
bool MoveAcrossDevices(const char* from, const char* to) {
  struct stat info;
  if (lstat(from, &info) != 0 || !CopyEntry(AT_FDCWD, from, AT_FDCWD, to, info)) return false;
  if (!S_ISDIR(info.st_mode)) {
    if (unlink(from) == 0) return true;
    unlink(to);
    return false;
  }
  // A folder that could be removed only in part leaves the copy as the one
  // whole version, so the copy stays.
  return RemoveTree(AT_FDCWD, from);
}

}  // namespace

bool CreateDirectory(WStringView path) {
  CString platformPath;
  return ToPlatformPath(path, platformPath) && mkdir(platformPath.GetData(), 0777) == 0;
}

bool Exists(WStringView path) {
  CString platformPath;
  struct stat info;
  return ToPlatformPath(path, platformPath) && lstat(platformPath.GetData(), &info) == 0;
}

bool IsFolder(WStringView path) {
  CString platformPath;
  struct stat info;
  return ToPlatformPath(path, platformPath) && stat(platformPath.GetData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool SetFileTime(WStringView path, std::uint64_t seconds) {
  CString platformPath;
  if (seconds > static_cast<std::uint64_t>(std::numeric_limits<time_t>::max())) return false;
  if (!ToPlatformPath(path, platformPath)) return false;
  const timespec time{static_cast<time_t>(seconds), 0};
  const timespec times[2] = {time, time};
  return utimensat(AT_FDCWD, platformPath.GetData(), times, 0) == 0;
}

bool GetFileTime(WStringView path, std::uint64_t& seconds) {
  CString platformPath;
  struct stat info;
  if (!ToPlatformPath(path, platformPath) || stat(platformPath.GetData(), &info) != 0) return false;
  seconds = info.st_mtim.tv_sec < 0 ? 0 : static_cast<std::uint64_t>(info.st_mtim.tv_sec);
  return true;
}

bool GetFileStamp(WStringView path, std::uint64_t& nanoseconds) {
  CString platformPath;
  struct stat info;
  if (!ToPlatformPath(path, platformPath) || stat(platformPath.GetData(), &info) != 0) return false;
  constexpr std::uint64_t kPerSecond = 1000000000;
  nanoseconds = info.st_mtim.tv_sec < 0 ? 0
                                        : static_cast<std::uint64_t>(info.st_mtim.tv_sec) * kPerSecond +
                                              static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
  return true;
}

bool GetFileIdentity(WStringView path, std::uint64_t& identity) {
  CString platformPath;
  struct stat info;
  if (!ToPlatformPath(path, platformPath) || stat(platformPath.GetData(), &info) != 0) return false;
  // The inode repeats across volumes and comes back to a file made after
  // one was deleted: the device and the change time tell those apart.
  const std::uint64_t parts[] = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                                 static_cast<std::uint64_t>(info.st_mtim.tv_sec),
                                 static_cast<std::uint64_t>(info.st_mtim.tv_nsec)};
  identity = 14695981039346656037ull;
  for (const std::uint64_t part : parts) identity = (identity ^ part) * 1099511628211ull;
  return true;
}

bool Rename(WStringView from, WStringView to) {
  CString source;
  CString target;
  if (!ToPlatformPath(from, source) || !ToPlatformPath(to, target)) return false;
  // A file system that cannot rename without replacing refuses with EINVAL,
  // and the move fails rather than risk the destination.
  if (renameat2(AT_FDCWD, source.GetData(), AT_FDCWD, target.GetData(), RENAME_NOREPLACE) == 0) return true;
  return errno == EXDEV && MoveAcrossDevices(source.GetData(), target.GetData());
}

bool RenameUnlocked(WStringView from, WStringView to) {
  CString platformPath;
  struct stat info;
  if (!ToPlatformPath(from, platformPath) || lstat(platformPath.GetData(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) return Rename(from, to);
  Handle file(open(platformPath.GetData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return file.IsOpen() && flock(file.Get(), LOCK_EX | LOCK_NB) == 0 && Rename(from, to);
}

bool Replace(WStringView from, WStringView to) {
  CString source;
  CString target;
  if (!ToPlatformPath(from, source) || !ToPlatformPath(to, target)) return false;
  struct stat old;
  if (stat(target.GetData(), &old) == 0) chmod(source.GetData(), old.st_mode & 07777);
  return rename(source.GetData(), target.GetData()) == 0;
}

bool IsSymbolicLink(WStringView path) {
  CString platformPath;
  struct stat info;
  return ToPlatformPath(path, platformPath) && lstat(platformPath.GetData(), &info) == 0 && S_ISLNK(info.st_mode);
}

WString ResolvePath(WStringView path) {
  CString platformPath;
  if (!ToPlatformPath(path, platformPath)) return WString();
  char* resolved = realpath(platformPath.GetData(), nullptr);
  if (!resolved) return WString();
  WString result;
  DecodeUTF8(CStringView(resolved), result);
  std::free(resolved);
  return result;
}

WString GetCurrentFolder() {
  char* current = getcwd(nullptr, 0);
  if (!current) return WString();
  WString folder;
  DecodeUTF8(CStringView(current), folder);
  std::free(current);
  if (folder.Empty() || folder.GetLast() != L'/') folder.Append(L'/');
  return folder;
}

WString FindProgram(WStringView name) {
  WString path;
  // A name with a folder in it would be looked for outside the search path.
  for (const wchar_t character : name)
    if (character == L'/' || character == 0) return path;
  CString narrow;
  EncodeUTF8(name, narrow);
  CString found;
  if (!narrow.Empty() && Linux::FindProgram(narrow.GetData(), found)) DecodeUTF8(found.GetView(), path);
  return path;
}

WString CreateUniqueDirectory(WStringView parent) {
  CString folder;
  if (!ToPlatformPath(parent, folder)) return WString();
  folder.Append(CStringView("tmp-XXXXXX"));
  if (!mkdtemp(folder.GetData())) return WString();
  WString path;
  DecodeUTF8(folder, path);
  return path;
}

bool Delete(WStringView path) {
  CString platformPath;
  struct stat info;
  if (!ToPlatformPath(path, platformPath) || lstat(platformPath.GetData(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) return rmdir(platformPath.GetData()) == 0;
  // A link holds no data of its own and is removed without following it.
  if (S_ISLNK(info.st_mode)) return unlink(platformPath.GetData()) == 0;
  // The exclusive lock is granted only while no stream holds the file.
  Handle file(open(platformPath.GetData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return file.IsOpen() && flock(file.Get(), LOCK_EX | LOCK_NB) == 0 && unlink(platformPath.GetData()) == 0;
}

}  // namespace Vantor::System
