#pragma once

#include "framework/core/Sequence.h"
#include "framework/core/file/FileSystem.h"

namespace Vantor::VM::Testing {

/// A locator of files held in memory, by exact path: for sources a test
/// writes in place. A path it does not hold is left to the next locator.
class MemoryLocator final : public File::FileSystem::Locator {
 public:
  MemoryLocator() noexcept = default;

  /// Files (or replaces) the text of path.
  void Set(WStringView path, CStringView text);
  void Clear() noexcept { mFiles.Clear(); }

  bool OnOpen(WString& path, File::InStream& stream, std::uint64_t& time) const override;

 private:
  using Bytes = ObjectOf<Array<unsigned char>>;
  Sequence<WString, Reference<Bytes>> mFiles;
};

}  // namespace Vantor::VM::Testing
