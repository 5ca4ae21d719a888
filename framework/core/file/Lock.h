#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/system/File.h"

namespace Vantor::File::Detail {

/// Guards a file that several processes may open: any number of readers, or
/// one writer. The lock is a folder beside the file, named like it with "~"
/// appended, holding a file "lock" kept open under a shared (reader) or
/// exclusive (writer) advisory lock; "/x/db.dat" is guarded by
/// "/x/db.dat~/lock". Taking the lock never waits: read `locked` after
/// construction. The last holder to leave removes the folder.
///
/// Within one process two locks on the same path exclude each other like two
/// processes. One thread at a time; shared between owners by reference count.
class Lock : public Object {
  VANTOR_OBJECT_CLASS(Lock, Object, "File::Detail::Lock")
 public:
  /// The null lock: guards nothing, not locked.
  Lock() = default;
  /// Tries to take the lock on path for writing or for reading. An empty
  /// path takes nothing and touches nothing.
  Lock(WStringView path, bool writing);
  /// Releases the lock; the folder goes when no other holder remains.
  ~Lock() override;

  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  const WString& GetFolder() const noexcept { return mFolder; }
  const WString& GetLockFile() const noexcept { return mLockFile; }

 private:
  bool TakeForWriting();
  bool TakeForReading();

  WString mFolder;
  WString mLockFile;
  Reference<System::File> mFile;

 public:
  /// The lock is held.
  bool locked = false;
};

}  // namespace Vantor::File::Detail

namespace Vantor::Detail {
/// The null lock lives in the file library, which must exist while it is used.
template <>
File::Detail::Lock* NullInstance<File::Detail::Lock>::instance;
}  // namespace Vantor::Detail
