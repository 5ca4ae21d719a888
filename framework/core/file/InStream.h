#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/system/File.h"

#include <cstdint>
#include <utility>

namespace Vantor::File {

/// What every reader of the framework takes: a stream and the number of its
/// bytes still to be read from the stream's position. Readers read at most
/// remaining bytes and count it down by what they read, so a reader handed
/// part of a stream (a chunk, a partition) never reads past that part.
struct InStream {
  /// Over the null file: nothing to read.
  InStream() = default;
  /// Over file from its current position to its end.
  explicit InStream(Reference<System::File> stream) noexcept;
  InStream(Reference<System::File> stream, std::uint64_t count) noexcept : file(std::move(stream)), remaining(count) {}

  /// Reads up to count bytes, never more than remain, and lowers remaining by
  /// what arrived; returns that.
  unsigned int Read(void* destination, unsigned int count);

  Reference<System::File> file;
  std::uint64_t remaining = 0;
};

/// Every byte left in stream, read to its end.
Array<unsigned char> ReadToEnd(InStream& stream);

}  // namespace Vantor::File
