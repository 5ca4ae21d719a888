#pragma once

#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/InStream.h"

namespace Vantor::File {

/// A read-only stream over bytes in memory that it does not copy. It never
/// fails; reads and positions beyond the end stop at the end.
class MemoryReader : public System::File {
 public:
  explicit MemoryReader(ArrayViewOfType<const unsigned char> bytes) noexcept
      : mBegin(bytes.GetData()), mEnd(bytes.GetData() + bytes.GetSize()), mCursor(mBegin) {}

  bool Status() const override { return true; }
  bool IsWritable() const override { return false; }
  std::uint64_t GetSize() const override { return static_cast<std::uint64_t>(mEnd - mBegin); }
  void SetPosition(std::uint64_t position) override;
  std::uint64_t GetPosition() const override { return static_cast<std::uint64_t>(mCursor - mBegin); }
  /// Copies what is there of count bytes and zeroes the rest of the
  /// destination, as disk streams do.
  unsigned int Read(void* destination, unsigned int count) override;
  void Write(const void*, unsigned int) override {}
  void Sync() override {}
  void Truncate() override {}

 private:
  const unsigned char* mBegin;
  const unsigned char* mEnd;
  const unsigned char* mCursor;
};

/// A memory reader that keeps the boxed byte array it reads alive. The array
/// must not be resized while the reader lives: the reader points into it.
class MemoryReaderX final : public MemoryReader {
 public:
  explicit MemoryReaderX(ObjectOf<Array<unsigned char>>& bytes) noexcept
      : MemoryReader(bytes.GetValue().GetView()), mBytes(bytes) {}

 private:
  Reference<ObjectOf<Array<unsigned char>>> mBytes;
};

/// A stream over bytes, not copied; the caller keeps them alive and
/// unchanged while the stream is used. remaining = their count.
InStream ReadMemory(ArrayViewOfType<const unsigned char> bytes);

/// A stream over the array's current bytes that holds the array; remaining =
/// its size.
InStream ReadMemory(ObjectOf<Array<unsigned char>>& bytes);

}  // namespace Vantor::File
