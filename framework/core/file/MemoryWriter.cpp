/*
 * Each write appends to the boxed array itself, so its other holders see the bytes at once,
 * without a Sync.
 */
#include "framework/core/file/MemoryWriter.h"

namespace Vantor::File {

void MemoryWriter::Write(const void* source, unsigned int count) {
  mTarget->GetValue().Append(ArrayViewOfType<const unsigned char>(static_cast<const unsigned char*>(source), count));
}

OutStream WriteMemory(ObjectOf<Array<unsigned char>>& bytes) {
  auto* writer = new (Vantor::Heap{}) MemoryWriter(bytes);
  return OutStream(Reference<System::File>(writer));
}

}  // namespace Vantor::File
