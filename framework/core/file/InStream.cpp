#include "framework/core/file/InStream.h"

namespace Vantor::File {

// On 64 bits, so a stream past 4 GiB does not wrap; a position past the end
// leaves nothing to read.
InStream::InStream(Reference<System::File> stream) noexcept : file(std::move(stream)) {
  const std::uint64_t size = file->GetSize();
  const std::uint64_t position = file->GetPosition();
  remaining = position < size ? size - position : 0;
}

unsigned int InStream::Read(void* destination, unsigned int count) {
  if (count > remaining) count = static_cast<unsigned int>(remaining);
  if (count == 0) return 0;
  const unsigned int read = file->Read(destination, count);
  remaining -= read;
  return read;
}

// In chunks, not by remaining alone: a file may end before its size said.
Array<unsigned char> ReadToEnd(InStream& stream) {
  constexpr unsigned int kChunk = 1u << 16;
  Array<unsigned char> bytes;
  for (;;) {
    const unsigned int size = bytes.GetSize();
    bytes.SetSizeForOverwrite(size + kChunk);
    const unsigned int read = stream.Read(bytes.GetData() + size, kChunk);
    bytes.Shrink(kChunk - read);
    if (read < kChunk) return bytes;
  }
}

}  // namespace Vantor::File
