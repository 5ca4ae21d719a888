#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/List.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/file/InStream.h"
#include "framework/system/CriticalSection.h"

#include <cstdint>

namespace Vantor::File {

/// Opens resources by name through an ordered list of locators, each of
/// which knows one place files come from (plain paths, a folder to search,
/// the resources embedded in the program, places defined elsewhere). The
/// first locator that opens a name wins.
///
/// Every look-up and every change of the list runs under the file system's
/// recursive lock, held through a FileSystem::Lock:
///
///   FileSystem::Lock lock(*fileSystem);
///   locator->Attach(lock, true);
///   InStream stream = fileSystem->Open(lock, path, time, key);
///
/// A file system made without a critical section of its own locks nothing
/// and must be used by one thread at a time.
class FileSystem : public Object {
  VANTOR_OBJECT_CLASS(FileSystem, Object, "File::FileSystem")
 public:
  class Lock;
  class Locator;
  class ScopedLocator;

  /// The locators in the order Open asks them: from GetFirst() along GetNext().
  using LocatorList = List<Locator, ListPolicy<true, true>>;

  /// A new file system without locators; with ownCriticalSection it locks
  /// through a recursive lock of its own, otherwise through the null one.
  static Reference<FileSystem> Create(bool ownCriticalSection);

  explicit FileSystem(Reference<System::CriticalSection> criticalSection);
  /// Releases every locator still in the list; they are detached from it.
  ~FileSystem() override;

  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  /// Detaches every locator, under the file system's lock.
  virtual void Clear();
  virtual System::CriticalSection& GetCriticalSection();
  /// The locators, for code that walks them under the lock.
  virtual LocatorList& GetList();
  /// Asks the locators in order to open path. The first that does sets key
  /// to its own key and its stream is returned; it may have rewritten path
  /// to the one it used and has set time. Without one, the null stream
  /// (Status false) and the empty key.
  virtual InStream Open(const Lock& lock, WString& path, std::uint64_t& time, Key32& key);

 private:
  /// Unlinks every locator, leaving each detached, and releases it.
  void DetachAll() noexcept;

  Reference<System::CriticalSection> mCriticalSection;
  LocatorList mLocators;
};

/// Holds a file system's lock for a scope. The critical section is retained,
/// so a scope may outlive its file system's last reference.
class FileSystem::Lock {
 public:
  explicit Lock(FileSystem& fileSystem);
  ~Lock() { mCriticalSection->Leave(); }

  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  FileSystem& GetFileSystem() const noexcept { return mFileSystem; }

 private:
  Reference<System::CriticalSection> mCriticalSection;
  FileSystem& mFileSystem;
};

/// One place files can come from. A file system's list retains the locators
/// in it; a locator is in at most one list. Destroying a locator that is
/// still in a list takes it out.
class FileSystem::Locator : public Item<FileSystem::Locator, ListPolicy<true, true>> {
  VANTOR_OBJECT_CLASS(Locator, Object, "File::FileSystem::Locator")
 public:
  /// Detached: in no list, on the null file system.
  explicit Locator(Key32 key = Key32()) noexcept;
  /// Logs "Locator was never attached" for a locator that never was; the
  /// null locator, which never can be, ends silently.
  ~Locator() override;

  Locator(const Locator&) = delete;
  Locator& operator=(const Locator&) = delete;

  /// Links the locator into the lock's file system, first (atFront) or last.
  /// A locator in another list is moved, under that file system's lock.
  /// The shared null locator is never linked: it would open nothing anyway.
  void Attach(const Lock& lock, bool atFront);
  /// Takes the locator out of its list, which releases it.
  void Detach(const Lock& lock);

  Key32 GetKey() const noexcept { return mKey; }
  /// The file system it is attached to, or the null file system.
  FileSystem& GetFileSystem() const noexcept { return *mFileSystem; }
  /// Set by the first Attach and never cleared.
  bool IsAttached() const noexcept { return mAttached; }

  /// Opens path when this locator can: sets stream and time, may rewrite
  /// path to the one it used, and returns true.
  virtual bool OnOpen(WString& path, InStream& stream, std::uint64_t& time) const = 0;

 protected:
  /// Whether a name climbs with a ".." component. Names come from presets
  /// and sound packs; no locator follows one out of where it looks.
  static bool ClimbsOut(WStringView path) noexcept;

 private:
  friend class FileSystem;

  Key32 mKey;
  FileSystem* mFileSystem;
  bool mAttached = false;
};

/// A locator attached only while a scope runs: the maker attaches it where
/// it wants it, the scope's end detaches it under the same lock.
class FileSystem::ScopedLocator {
 public:
  ScopedLocator(Locator& locator, const Lock& lock) noexcept : mLocator(locator), mLock(lock) {}
  ~ScopedLocator() { mLocator->Detach(mLock); }

  ScopedLocator(const ScopedLocator&) = delete;
  ScopedLocator& operator=(const ScopedLocator&) = delete;

  Locator& Get() const noexcept { return *mLocator; }

 private:
  Reference<Locator> mLocator;
  const Lock& mLock;
};

/// Copies the file that file system finds for source to the plain path
/// destination, replacing it safely (see WholeFile.h). False when no locator
/// opens source or the copy fails.
bool Copy(FileSystem& fileSystem, WStringView source, WStringView destination);

}  // namespace Vantor::File

namespace Vantor::Detail {
/// The locator-less file system and the locator that opens nothing; both
/// live in the file library, which must exist while they are used.
template <>
File::FileSystem* NullInstance<File::FileSystem>::instance;
template <>
File::FileSystem::Locator* NullInstance<File::FileSystem::Locator>::instance;
}  // namespace Vantor::Detail
