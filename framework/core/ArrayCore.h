#pragma once

#include "framework/core/Allocator.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// The type-independent part of Array and Sequence: capacity arithmetic,
// buffers and element moves.

namespace Vantor::Detail {

/// SetSize policies; 0 (the only one) sizes the buffer exactly.
enum AllocatePolicy : int { kAllocateExact = 0 };

/// The part of every Array that does not depend on its element type, as
/// SmallVectorBase is under LLVM's SmallVector: the buffer with its capacity
/// and size, the growth rule, and buffers of plain (trivially copyable)
/// elements reallocated as bytes, compiled once in ArrayCore.cpp rather than
/// once per element type. Array<T> adds the typed access and moves elements of
/// other types itself.
class ArrayCore {
 public:
  /// Arrays hold fewer than 2^31 elements; past that, sizes would wrap.
  static constexpr unsigned int kMaxSize = 0x7FFFFFFFu;

  /// The growth rule of every array: (n * 2) OR 4.
  static unsigned int CalculateExpandedCapacity(unsigned int n) noexcept {
    if (n > kMaxSize / 2) TooLarge(n);
    return (n * 2u) | 4u;
  }

  /// A buffer for count elements of elementSize bytes; never null.
  static void* AllocateBuffer(Allocator& allocator, unsigned int count, std::size_t elementSize) {
    if (count > kMaxSize + 1u) TooLarge(count);
    return AllocateOrDie(allocator, static_cast<std::uint64_t>(count) * elementSize);
  }

  [[noreturn]] static void TooLarge(unsigned int count) noexcept;

  unsigned int GetSize() const noexcept { return mSize; }
  unsigned int GetCapacity() const noexcept { return mCapacity; }
  Allocator& GetAllocator() const noexcept { return *mAllocator; }
  bool Empty() const noexcept { return mSize == 0; }
  bool Contains() const noexcept { return mSize != 0; }
  explicit operator bool() const noexcept { return mSize != 0; }

 protected:
  explicit ArrayCore(Allocator& allocator) noexcept : mAllocator(&allocator) {}
  ~ArrayCore() = default;

  void SwapCore(ArrayCore& other) noexcept {
    std::swap(mAllocator, other.mAllocator);
    std::swap(mData, other.mData);
    std::swap(mCapacity, other.mCapacity);
    std::swap(mSize, other.mSize);
  }
  /// A fresh, empty buffer for capacity elements and extra ones behind them;
  /// none when both are zero. The old buffer is the caller's to free.
  void TakeBuffer(unsigned int capacity, unsigned int extra, std::size_t elementSize);
  /// Gives the buffer back to its allocator; the elements are already ended.
  void FreeBuffer() noexcept {
    if (mData) mAllocator->OnFree(mData);
  }
  /// Moves plain elements, as bytes, into a new buffer of capacity elements and
  /// extra ones behind them, and frees the old one.
  void ReallocateBytes(unsigned int capacity, unsigned int extra, std::size_t elementSize);
  /// Aborts when count more elements would pass kMaxSize.
  void CheckRoom(unsigned int count) const noexcept {
    if (count > kMaxSize - mSize) TooLarge(mSize + count);
  }

  Allocator* mAllocator;
  void* mData = nullptr;
  unsigned int mCapacity = 0;
  unsigned int mSize = 0;
};

template <class T>
inline constexpr bool kIsCharacter = std::is_same_v<T, char> || std::is_same_v<T, wchar_t>;

/// Whether a T may move to another address as its bytes, the old one then
/// forgotten instead of ended: plain types, and those that say so with a
/// constant kTriviallyRelocatable (a reference, which is its pointer). A
/// moved reference would retain and release the null instance, a locked
/// count each, for every element an insertion shifts.
template <class T>
constexpr bool IsTriviallyRelocatable() noexcept {
  if constexpr (requires { T::kTriviallyRelocatable; })
    return T::kTriviallyRelocatable;
  else
    return std::is_trivially_copyable_v<T>;
}
template <class T>
inline constexpr bool kIsTriviallyRelocatable = IsTriviallyRelocatable<T>();

/// Moves count elements to an uninitialised destination that does not overlap
/// the source, from the last to the first, and ends the sources.
template <class T>
void RelocateElements(T* destination, T* source, unsigned int count) noexcept {
  if constexpr (kIsTriviallyRelocatable<T>) {
    if (count) std::memcpy(static_cast<void*>(destination), source, sizeof(T) * count);
  } else {
    for (unsigned int i = count; i-- > 0;) {
      ::new (static_cast<void*>(destination + i)) T(std::move(source[i]));
      source[i].~T();
    }
  }
}

/// Ends count elements from the last to the first.
template <class T>
void DestroyElements(T* elements, unsigned int count) noexcept {
  if constexpr (!std::is_trivially_destructible_v<T>)
    for (unsigned int i = count; i-- > 0;) elements[i].~T();
}

/// Opens a one-element gap at position in a buffer holding size elements with
/// room for one more; the gap is left uninitialised.
template <class T>
void OpenGap(T* elements, unsigned int size, unsigned int position) noexcept {
  if constexpr (kIsTriviallyRelocatable<T>) {
    std::memmove(static_cast<void*>(elements + position + 1), elements + position, sizeof(T) * (size - position));
  } else {
    for (unsigned int i = size; i > position; --i) {
      ::new (static_cast<void*>(elements + i)) T(std::move(elements[i - 1]));
      elements[i - 1].~T();
    }
  }
}

/// Ends count elements at position and moves the tail down over them.
template <class T>
void CloseGap(T* elements, unsigned int size, unsigned int position, unsigned int count) noexcept {
  DestroyElements(elements + position, count);
  if constexpr (kIsTriviallyRelocatable<T>) {
    std::memmove(static_cast<void*>(elements + position), elements + position + count,
                 sizeof(T) * (size - position - count));
  } else {
    for (unsigned int i = position; i + count < size; ++i) {
      ::new (static_cast<void*>(elements + i)) T(std::move(elements[i + count]));
      elements[i + count].~T();
    }
  }
}

}  // namespace Vantor::Detail
