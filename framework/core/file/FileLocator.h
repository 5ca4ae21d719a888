#pragma once

#include "framework/core/file/FileSystem.h"

namespace Vantor::File {

/// The locator of plain paths: opens a file that exists at the path as
/// given, under a shared advisory lock, and reports its modification time
/// in nanoseconds (System::GetFileStamp), so that the pool sees a save in
/// the second of the write before.
/// A path that names a folder, or climbs with "..", is not opened.
class FileLocator : public FileSystem::Locator {
  VANTOR_OBJECT_CLASS(FileLocator, FileSystem::Locator, "FileLocator")
 public:
  FileLocator() noexcept = default;

  bool OnOpen(WString& path, InStream& stream, std::uint64_t& time) const override;
  /// The wide-string-view property with the empty key: the class name.
  void OnGetProperty2(Address address, void* value) override;

 protected:
  /// Opens the file at path; false when there is none (or a folder).
  static bool OpenFile(WStringView path, InStream& stream, std::uint64_t& time);
};

/// A locator over one folder, for files that moved there: a name is looked
/// for under the folder by ever longer tails of its path ("kick.wav", then
/// "Kits/kick.wav", ...), then as a path relative to the folder. Whatever
/// the name, only files inside the folder are opened, and the path is
/// rewritten to the one found.
class SearchPath final : public FileLocator {
 public:
  SearchPath(WStringView folder, Key32 id);

  bool OnOpen(WString& path, InStream& stream, std::uint64_t& time) const override;
  /// Besides the class name: the Key32 "id" and the wide-string-view "value", the folder.
  void OnGetProperty2(Address address, void* value) override;

  const WString& GetFolder() const noexcept { return mFolder; }
  Key32 GetId() const noexcept { return mId; }

 private:
  bool Take(WStringView candidate, WString& path, InStream& stream, std::uint64_t& time) const;

  WString mFolder;
  Key32 mId;
};

/// A new plain-path locator, detached; the caller takes the first reference.
Reference<FileSystem::Locator> CreateStandardLocator();

/// A new search path over a copy of folder (expected to end with "/"),
/// detached; an empty folder gives the null locator.
Reference<FileSystem::Locator> CreateSearchPath(WStringView folder, Key32 id);

}  // namespace Vantor::File
