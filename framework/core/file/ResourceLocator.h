#pragma once

#include "framework/core/Array.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/system/File.h"

namespace Vantor::File {

/// The locator of the resources embedded in the program: a path names the
/// resource of its file name (the part after the last "/"), found by the
/// hash of that name over its full code points. Opening rewrites the path
/// to the bare name and reports the program's build time.
class ResourceLocator final : public FileSystem::Locator {
  VANTOR_OBJECT_CLASS(ResourceLocator, FileSystem::Locator, "ResourceLocator")
 public:
  /// Keyed "Resources".
  ResourceLocator() noexcept;

  /// A resource stored plain is read in place; any other is unpacked and
  /// unscrambled into a ResourceDecoder. One whose stored bytes are damaged
  /// is not opened. A path that climbs with ".." is not opened.
  bool OnOpen(WString& path, InStream& stream, std::uint64_t& time) const override;
  /// The wide-string-view property with the empty key: the class name.
  void OnGetProperty2(Address address, void* value) override;
};

/// A read-only stream over the decoded content of one embedded resource,
/// which it owns.
class ResourceDecoder final : public System::File {
 public:
  explicit ResourceDecoder(Array<unsigned char> content) noexcept
      : mContent(std::move(content)), mReader(mContent.GetView()) {}

  bool Status() const override { return true; }
  bool IsWritable() const override { return false; }
  std::uint64_t GetSize() const override { return mReader.GetSize(); }
  void SetPosition(std::uint64_t position) override { mReader.SetPosition(position); }
  std::uint64_t GetPosition() const override { return mReader.GetPosition(); }
  unsigned int Read(void* destination, unsigned int count) override { return mReader.Read(destination, count); }
  void Write(const void*, unsigned int) override {}
  void Sync() override {}
  void Truncate() override {}

 private:
  Array<unsigned char> mContent;
  MemoryReader mReader;
};

/// A new embedded-resource locator, detached; the caller takes the first reference.
Reference<FileSystem::Locator> CreateResourceLocator();

}  // namespace Vantor::File
