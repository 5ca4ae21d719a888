#include "framework/system/Volumes.h"

#include "framework/system/linux/Mounts.h"
#include "framework/system/linux/PlatformPath.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace Vantor::System::Linux {

/// The mounted volumes as read at creation.
class Volumes final : public System::Volumes {
  VANTOR_OBJECT_CLASS(Volumes, System::Volumes, "System::Linux::Volumes")
 public:
  explicit Volumes(Array<MountedVolume>&& volumes) noexcept : mVolumes(std::move(volumes)) {}

  bool GetNext(bool& flag, WString& path, WString& name) override {
    if (mNext >= mVolumes.GetSize()) return false;
    const MountedVolume& volume = mVolumes[mNext++];
    flag = false;
    path = volume.path;
    name = volume.name;
    return true;
  }

 private:
  Array<MountedVolume> mVolumes;
  unsigned int mNext = 0;
};

namespace {

constexpr char kMountTable[] = "/proc/self/mounts";

/// The whole mount table; the system gives it no size, so it is read to its end.
bool ReadMountTable(CString& table) {
  const int handle = open(kMountTable, O_RDONLY | O_CLOEXEC);
  if (handle < 0) return false;
  char buffer[4096];
  ssize_t got;
  while ((got = read(handle, buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    table.Append(CStringView(buffer, static_cast<unsigned int>(got)));
  }
  close(handle);
  return got == 0;
}

/// Files mounted over files (as containers do with /etc/hosts) are no volumes.
bool IsFolder(const WString& path) {
  CString platformPath;
  struct stat info;
  return ToPlatformPath(path, platformPath) && stat(platformPath.GetData(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

}  // namespace Vantor::System::Linux

namespace Vantor::System {

Reference<Volumes> Volumes::Create() {
  // Without a mount table (no /proc in a chroot) the root alone is listed.
  CString table;
  if (!Linux::ReadMountTable(table)) table.Clear();
  Array<Linux::MountedVolume> volumes;
  for (Linux::MountedVolume& volume : Linux::ParseMountTable(table.GetView()))
    if (Linux::IsFolder(volume.path)) volumes.Append(std::move(volume));
  return new (Vantor::Heap{}) Linux::Volumes(std::move(volumes));
}

}  // namespace Vantor::System
