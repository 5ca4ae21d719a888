#include "framework/system/linux/Duplex.h"

#include "framework/system/File.h"

#include "framework/core/Array.h"
#include "framework/core/Conversions.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"
#include "framework/system/linux/PlatformPath.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Vantor::System::Linux {

namespace {

/// How one form opens its file and what it logs when that fails.
struct Opening {
  int flags;
  int lock;
  const char* openException;
  const char* lockException;
  const char* failure;
};

// Descriptors are not handed on to programs the process starts: they would
// keep the file open there and could write to it.
constexpr Opening kForReading{O_RDONLY | O_CLOEXEC, LOCK_SH, "exception open file for reading",
                              "exception lock file for reading", "could not read "};
constexpr Opening kForWriting{O_RDWR | O_CREAT | O_CLOEXEC, LOCK_EX, "exception open file for writing",
                              "exception lock file for writing", "could not write "};

std::atomic<std::uint64_t> st_syncs{0};

void Log(const char* text) { Debug::Detail::Print(System::log, Debug::kLogTrace, text); }

void Log(const char* text, WStringView path) {
  CString line(text);
  line.Append(ToCString(path).GetView());
  Debug::Detail::Print(System::log, Debug::kLogTrace, line);
}

/// Refusals that come from the entry itself (missing, a folder, no access)
/// are ordinary; any other error is the system failing and is logged as an
/// exception before the failure.
bool IsRefusal(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ELOOP:
    case ENAMETOOLONG:
    case ETXTBSY:
    case ENXIO:
      return true;
    default:
      return false;
  }
}

int OpenFile(const char* path, int flags) {
  int handle;
  do handle = open(path, flags, 0666);
  while (handle < 0 && errno == EINTR);
  return handle;
}

/// Takes the lock without waiting; a lock held elsewhere is a refusal.
bool LockFile(int handle, int lock, const char* exception) {
  int result;
  do result = flock(handle, lock | LOCK_NB);
  while (result != 0 && errno == EINTR);
  if (result == 0) return true;
  if (errno != EWOULDBLOCK) Log(exception);
  return false;
}

/// The open descriptor, or -1 after logging why there is none.
int OpenHandle(WStringView path, const Opening& opening, bool lock) {
  CString platformPath;
  int handle = -1;
  if (ToPlatformPath(path, platformPath)) {
    handle = OpenFile(platformPath.GetData(), opening.flags);
    if (handle < 0 && !IsRefusal(errno)) Log(opening.openException);
  }
  if (handle >= 0 && lock && !LockFile(handle, opening.lock, opening.lockException)) {
    close(handle);
    handle = -1;
  }
  if (handle < 0) {
    Log(opening.failure, path);
    return -1;
  }
  // A folder opens for reading but cannot be read; the trial read finds out.
  char probe;
  if (read(handle, &probe, 0) < 0) {
    Log("exception reading ", path);
    close(handle);
    return -1;
  }
  return handle;
}

bool WriteAll(int handle, const char* bytes, unsigned int count) {
  while (count > 0) {
    const ssize_t written = write(handle, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<unsigned int>(written);
  }
  return true;
}

}  // namespace

/// What both disk streams share: the path (for reopening), the descriptor
/// with its lock, the position and reading. A stream exists only with an
/// open descriptor; failed opens yield the null file instead.
class DiskStream : public File {
  VANTOR_OBJECT_CLASS(DiskStream, File, "System::Linux::DiskStream")
 public:
  DiskStream(WStringView path, int handle) : mPath(path), mHandle(handle) {}

  const WString& GetPath() const noexcept { return mPath; }

  bool Status() const override { return true; }

  std::uint64_t GetSize() const override {
    struct stat info;
    if (fstat(mHandle, &info) != 0 || info.st_size < 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
  }

  void SetPosition(std::uint64_t position) override {
    if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return;
    lseek(mHandle, static_cast<off_t>(position), SEEK_SET);
  }

  std::uint64_t GetPosition() const override {
    const off_t position = lseek(mHandle, 0, SEEK_CUR);
    return position < 0 ? 0 : static_cast<std::uint64_t>(position);
  }

  unsigned int Read(void* destination, unsigned int count) override {
    char* bytes = static_cast<char*>(destination);
    unsigned int done = 0;
    while (done < count) {
      const ssize_t got = read(mHandle, bytes + done, count - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<unsigned int>(got);
    }
    if (done < count) std::memset(bytes + done, 0, count - done);
    return done;
  }

 protected:
  ~DiskStream() override {
    flock(mHandle, LOCK_UN);
    close(mHandle);
  }

  WString mPath;
  int mHandle;
};

/// The disk stream of either form: read-only, or read-write, synced as it
/// closes unless it holds scratch data.
template <bool kWritable>
class Duplex final : public DiskStream {
  VANTOR_OBJECT_CLASS(Duplex, DiskStream, kWritable ? "System::Linux::Duplex<true>" : "System::Linux::Duplex<false>")
 public:
  Duplex(WStringView path, int handle, File::Durability durability)
      : DiskStream(path, handle), mSyncOnClose(kWritable && durability == File::Durability::kSynced) {}

  bool IsWritable() const override { return kWritable; }

  void Write(const void* source, unsigned int count) override {
    if constexpr (kWritable)
      if (!WriteAll(mHandle, static_cast<const char*>(source), count)) Log("could not write ", mPath);
  }

  void Sync() override {
    if constexpr (kWritable) {
      st_syncs.fetch_add(1, std::memory_order_relaxed);
      if (fsync(mHandle) != 0) Log("could not write ", mPath);
    }
  }

  void Truncate() override {
    if constexpr (kWritable) {
      const off_t position = lseek(mHandle, 0, SEEK_CUR);
      if (position < 0 || ftruncate(mHandle, position) != 0) Log("could not write ", mPath);
    }
  }

 private:
  ~Duplex() override {
    if (mSyncOnClose) Sync();
  }

  const bool mSyncOnClose;
};

namespace {

template <bool kWritable>
Reference<File> Open(WStringView path, bool lock, File::Durability durability = File::Durability::kSynced) {
  const int handle = OpenHandle(path, kWritable ? kForWriting : kForReading, lock);
  if (handle < 0) return Reference<File>();
  return new (Vantor::Heap{}) Duplex<kWritable>(path, handle, durability);
}

}  // namespace

std::uint64_t GetDiskSyncCount() noexcept { return st_syncs.load(std::memory_order_relaxed); }

}  // namespace Vantor::System::Linux

namespace Vantor::System {

Reference<File> File::CreateRead(WStringView path, bool lock) { return Linux::Open<false>(path, lock); }

Reference<File> File::CreateRead(File& source, bool lock) {
  const Linux::DiskStream* disk = Cast<Linux::DiskStream>(&source);
  return Linux::Open<false>(disk ? disk->GetPath().GetView() : WStringView(), lock);
}

Reference<File> File::CreateWrite(WStringView path, bool lock, Durability durability) {
  return Linux::Open<true>(path, lock, durability);
}

}  // namespace Vantor::System
