/*
 * Reads by moving a cursor between two fixed pointers, clamped at the end, and hands such readers
 * out as streams that hold them by reference.
 */
#include "framework/core/file/MemoryReader.h"

#include <cstring>

namespace Vantor::File {

// Compared before adding, so a huge position never forms a pointer beyond mEnd.
void MemoryReader::SetPosition(std::uint64_t position) { mCursor = position < GetSize() ? mBegin + position : mEnd; }

unsigned int MemoryReader::Read(void* destination, unsigned int count) {
  const std::uint64_t left = static_cast<std::uint64_t>(mEnd - mCursor);
  // With 3 bytes left and a count of 8, read is 3 and the last 5 bytes are zeroed.
  const unsigned int read = count < left ? count : static_cast<unsigned int>(left);
  if (read) std::memcpy(destination, mCursor, read);
  if (read < count) std::memset(static_cast<unsigned char*>(destination) + read, 0, count - read);
  mCursor += read;
  return read;
}

InStream ReadMemory(ArrayViewOfType<const unsigned char> bytes) {
  auto* reader = new (Vantor::Heap{}) MemoryReader(bytes);
  return InStream(Reference<System::File>(reader), bytes.GetSize());
}

InStream ReadMemory(ObjectOf<Array<unsigned char>>& bytes) {
  auto* reader = new (Vantor::Heap{}) MemoryReaderX(bytes);
  return InStream(Reference<System::File>(reader), bytes.GetValue().GetSize());
}

}  // namespace Vantor::File
