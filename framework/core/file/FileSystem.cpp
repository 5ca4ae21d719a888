#include "framework/core/file/FileSystem.h"

#include "framework/core/file/Log.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/WholeFile.h"
#include "framework/system/DebugPrint.h"

namespace Vantor::File {

Reference<FileSystem> FileSystem::Create(bool ownCriticalSection) {
  Reference<System::CriticalSection> criticalSection;
  if (ownCriticalSection) criticalSection = System::CriticalSection::Create(Vantor::Detail::GetGlobalAllocator());
  return new (Vantor::Heap{}) FileSystem(std::move(criticalSection));
}

FileSystem::FileSystem(Reference<System::CriticalSection> criticalSection)
    : mCriticalSection(std::move(criticalSection)) {}

FileSystem::~FileSystem() { DetachAll(); }

void FileSystem::Clear() {
  const Lock lock(*this);
  DetachAll();
}

System::CriticalSection& FileSystem::GetCriticalSection() { return *mCriticalSection; }

FileSystem::LocatorList& FileSystem::GetList() { return mLocators; }

InStream FileSystem::Open(const Lock&, WString& path, std::uint64_t& time, Key32& key) {
  key = Key32();
  for (const Locator* locator = mLocators.GetFirst(); locator; locator = locator->GetNext()) {
    InStream stream;
    if (!locator->OnOpen(path, stream, time)) continue;
    key = locator->GetKey();
    return stream;
  }
  return InStream(Reference<System::File>());
}

void FileSystem::DetachAll() noexcept {
  // A locator that outlives its file system must not point at it: the next
  // Attach takes the lock of the file system it points at.
  while (Locator* locator = mLocators.GetFirst()) {
    locator->mFileSystem = Vantor::Detail::NullInstance<FileSystem>::instance;
    mLocators.Remove(*locator);
  }
}

FileSystem::Lock::Lock(FileSystem& fileSystem)
    : mCriticalSection(fileSystem.GetCriticalSection()), mFileSystem(fileSystem) {
  mCriticalSection->Enter();
}

FileSystem::Locator::Locator(Key32 key) noexcept
    : mKey(key), mFileSystem(Vantor::Detail::NullInstance<FileSystem>::instance) {}

FileSystem::Locator::~Locator() {
  // The null locator refuses every Attach: its end, at every shut-down, is no failure.
  if (mAttached || this == Vantor::Detail::NullInstance<Locator>::instance) return;
  Debug::Detail::Print(log, Debug::kLogFailure, "Locator was never attached");
}

void FileSystem::Locator::Attach(const Lock& lock, bool atFront) {
  if (this == Vantor::Detail::NullInstance<Locator>::instance) return;
  FileSystem& target = lock.GetFileSystem();
  {
    // While detached the locator is on the null file system, whose lock
    // locks nothing; Add moves a linked locator keeping the list's retain,
    // so it cannot die on the way.
    const Lock previous(*mFileSystem);
    target.mLocators.Add(*this);
  }
  if (!atFront) SetIndex(0);
  mFileSystem = &target;
  mAttached = true;
}

void FileSystem::Locator::Detach(const Lock&) {
  LocatorList* list = GetList();
  if (!list) return;
  // Set before the release, which may be the last.
  mFileSystem = Vantor::Detail::NullInstance<FileSystem>::instance;
  list->Remove(*this);
}

bool FileSystem::Locator::ClimbsOut(WStringView path) noexcept { return HasParentReference(path); }

bool Copy(FileSystem& fileSystem, WStringView source, WStringView destination) {
  InStream from;
  {
    const FileSystem::Lock lock(fileSystem);
    WString path(source);
    std::uint64_t time = 0;
    Key32 key;
    from = fileSystem.Open(lock, path, time, key);
  }
  return Copy(from, destination);
}

}  // namespace Vantor::File
