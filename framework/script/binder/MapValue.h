#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/Array.h"
#include "framework/core/ChunkedSequence.h"

#include <cstring>
#include <type_traits>

namespace Vantor::VM::Detail {

/// The bytes of one value-map entry: up to kInPlace of them inside the
/// entry itself, so that the entries of Int32, Float32, Key32 and 8-byte
/// values take no block of their own and a lookup reads them where it found
/// the key; longer values (script structures) get a block. Moves as its
/// bytes (nothing points into it).
class MapValue {
 public:
  static constexpr unsigned int kInPlace = 8;

  MapValue() noexcept = default;
  explicit MapValue(const Array<unsigned char>& bytes) { Assign(bytes.GetData(), bytes.GetSize()); }
  MapValue(const MapValue&) = delete;
  MapValue& operator=(const MapValue&) = delete;
  ~MapValue() { FreeBlock(); }

  unsigned int GetSize() const noexcept { return mSize; }
  const unsigned char* GetData() const noexcept { return IsInPlace() ? mBytes.inPlace : mBytes.block; }
  unsigned char* GetData() noexcept { return IsInPlace() ? mBytes.inPlace : mBytes.block; }

  /// n bytes whose content the caller writes at once; those kept from
  /// before stay. Within the room held, nothing is allocated.
  void SetSizeForOverwrite(unsigned int n) {
    if (n > mCapacity) Grow(n);
    mSize = n;
  }
  void Append(unsigned char byte) {
    SetSizeForOverwrite(mSize + 1);
    GetData()[mSize - 1] = byte;
  }

 private:
  bool IsInPlace() const noexcept { return mCapacity == kInPlace; }
  void Assign(const unsigned char* bytes, unsigned int count) {
    SetSizeForOverwrite(count);
    if (count) std::memcpy(GetData(), bytes, count);
  }
  void Grow(unsigned int n) {
    auto* block = static_cast<unsigned char*>(Vantor::Detail::AllocateOrDie(Vantor::Detail::GetGlobalAllocator(), n));
    if (mSize) std::memcpy(block, GetData(), mSize);
    FreeBlock();
    mBytes.block = block;
    mCapacity = n;
  }
  void FreeBlock() noexcept {
    if (!IsInPlace()) Vantor::Detail::GetGlobalAllocator().OnFree(mBytes.block);
  }

  // The room first: a store of a fresh entry writes both words at once,
  // and a read of the room at the store's start is forwarded from it where
  // one at its middle waits for the cache.
  unsigned int mCapacity = kInPlace;
  unsigned int mSize = 0;
  union {
    unsigned char inPlace[kInPlace];
    unsigned char* block;
  } mBytes = {};
};

}  // namespace Vantor::VM::Detail

namespace Vantor::Detail {
template <>
struct IsBitwiseMovable<VM::Detail::MapValue> : std::true_type {};
}  // namespace Vantor::Detail
