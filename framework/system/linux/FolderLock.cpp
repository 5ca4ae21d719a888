#include "framework/system/FolderLock.h"

#include "framework/system/linux/PlatformPath.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Vantor::System {

// flock belongs to the open file description: two locks of one process on
// separate opens exclude each other as two processes' do.
FolderLock::FolderLock(WStringView folder) {
  CString platformPath;
  if (!Linux::ToPlatformPath(folder, platformPath)) return;
  const int handle = open(platformPath.GetData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  int result;
  do result = flock(handle, LOCK_EX);
  while (result != 0 && errno == EINTR);
  if (result != 0) {
    close(handle);
    return;
  }
  mHandle = handle;
}

FolderLock::~FolderLock() {
  if (mHandle >= 0) close(mHandle);
}

}  // namespace Vantor::System
