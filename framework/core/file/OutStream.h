#pragma once

#include "framework/core/Reference.h"
#include "framework/system/File.h"

#include <cstdint>
#include <utility>

namespace Vantor::File {

/// What every writer of the framework takes: a stream and the number of
/// bytes written through this handle.
struct OutStream {
  /// Over the null file, which swallows every write.
  OutStream() = default;
  /// Empties file (position 0, then truncate) so that what is written
  /// replaces its old content; a memory writer ignores both and appends.
  explicit OutStream(Reference<System::File> stream);

  /// Writes count bytes at the stream's position and counts them.
  void Write(const void* source, unsigned int count);

  Reference<System::File> file;
  std::uint64_t written = 0;
};

}  // namespace Vantor::File
