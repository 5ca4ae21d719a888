#pragma once

#include "framework/core/Allocator.h"

#include <new>
#include <utility>

namespace Vantor {

namespace Detail {

template <class T>
struct StaticStorage {
  alignas(T) static inline unsigned char bytes[sizeof(T)];
  static T* Get() noexcept { return std::launder(reinterpret_cast<T*>(bytes)); }
};

/// One instance of T in static storage, built by the first Aquire, counted
/// like a heap object (count 0 at first), destroyed in place when its last
/// reference goes and built again by a later Aquire. Aquire is not
/// synchronised: the first one happens at start-up or on the main thread.
template <class T>
class The final : public T {
 public:
  /// The instance, built from arguments when needed (a later call's arguments
  /// are not used); the caller gets no retain.
  template <class... Arguments>
  static T& Aquire(Arguments&&... arguments) {
    if (!sAwake) {
      ::new (static_cast<void*>(Storage::bytes)) The(std::forward<Arguments>(arguments)...);
      sAwake = true;
      Storage::Get()->SetOnHeap(GetGlobalAllocator());
    }
    return *Storage::Get();
  }
  static bool IsAwake() noexcept { return sAwake; }

  ~The() override { sAwake = false; }
  void OnDelete() const override { const_cast<The*>(this)->~The(); }

 private:
  using Storage = StaticStorage<The>;
  template <class... Arguments>
  explicit The(Arguments&&... arguments) : T(std::forward<Arguments>(arguments)...) {}

  static inline bool sAwake = false;
};

}  // namespace Detail

/// The same life as Detail::The, from inside T: derive T from Singleton<T>.
template <class T>
class Singleton : public Object {
 public:
  /// The instance, built from arguments when none is alive (a later call's
  /// arguments are not used); the caller gets no retain.
  template <class... Arguments>
  static T& Aquire(Arguments&&... arguments) {
    if (!sAwake) ::new (static_cast<void*>(Storage::bytes)) T(std::forward<Arguments>(arguments)...);
    return *Storage::Get();
  }
  static bool IsAwake() noexcept { return sAwake; }

  void OnDelete() const override { const_cast<Singleton*>(this)->~Singleton(); }

 protected:
  Singleton() {
    sAwake = true;
    SetOnHeap(Detail::GetGlobalAllocator());
  }
  ~Singleton() override { sAwake = false; }

 private:
  using Storage = Detail::StaticStorage<T>;

  static inline bool sAwake = false;
};

}  // namespace Vantor
