#pragma once

#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/OutStream.h"

namespace Vantor::File {

/// A stream that appends every write to a boxed byte array it holds. Bytes
/// already in the array stay in front; positioning and truncation do
/// nothing, so the position and the size are always the array's size.
class MemoryWriter final : public System::File {
 public:
  explicit MemoryWriter(ObjectOf<Array<unsigned char>>& target) noexcept : mTarget(target) {}

  bool Status() const override { return true; }
  bool IsWritable() const override { return true; }
  std::uint64_t GetSize() const override { return mTarget->GetValue().GetSize(); }
  void SetPosition(std::uint64_t) override {}
  std::uint64_t GetPosition() const override { return mTarget->GetValue().GetSize(); }
  unsigned int Read(void*, unsigned int) override { return 0; }
  /// Grows the array to (size + count) * 2 | 4 when short; an array that
  /// would pass the 32-bit size ends the program, as every array does. The
  /// source must not lie in the target.
  void Write(const void* source, unsigned int count) override;
  void Sync() override {}
  void Truncate() override {}

 private:
  Reference<ObjectOf<Array<unsigned char>>> mTarget;
};

/// A stream that appends to bytes and holds them; written starts at 0.
OutStream WriteMemory(ObjectOf<Array<unsigned char>>& bytes);

}  // namespace Vantor::File
