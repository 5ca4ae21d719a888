#pragma once

#include <cstddef>

namespace Vantor::Detail {

/// Allocation-site record passed through to allocators; they ignore it, a
/// debugging allocator may report it.
struct AllocInfo {
  const char* file = nullptr;
  unsigned int line = 0;
};

/// Root of every framework class: it cannot be copied, and `new (AllocInfo{})`
/// takes its memory from the standard allocator.
class NonCopyableBase {
 public:
  constexpr NonCopyableBase() noexcept = default;
  NonCopyableBase(const NonCopyableBase&) = delete;
  NonCopyableBase& operator=(const NonCopyableBase&) = delete;

  static void* operator new(std::size_t size, AllocInfo info);
  static void* operator new[](std::size_t size, AllocInfo info);
  static void operator delete(void* block) noexcept;
  static void operator delete[](void* block) noexcept;
  static void operator delete(void* block, AllocInfo) noexcept;
  static void operator delete[](void* block, AllocInfo) noexcept;

 protected:
  ~NonCopyableBase() = default;
};

/// Root of the copyable framework classes (Object, FnOfType).
class CopyableBase : public NonCopyableBase {
 public:
  constexpr CopyableBase() noexcept = default;
  constexpr CopyableBase(const CopyableBase&) noexcept : NonCopyableBase() {}
  constexpr CopyableBase& operator=(const CopyableBase&) noexcept { return *this; }

 protected:
  ~CopyableBase() = default;
};

}  // namespace Vantor::Detail

/// Global allocation with a site record: plain C heap.
void* operator new(std::size_t size, Vantor::Detail::AllocInfo info);
void operator delete(void* block, Vantor::Detail::AllocInfo info) noexcept;
