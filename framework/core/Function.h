#pragma once

#include "framework/core/Bases.h"

#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace Vantor {

namespace Detail {

template <class Sig>
class FunctionHolder;

/// Type-erased callable of one signature. Callables of up to three words
/// (a bound member function: two words of member pointer and the object) that
/// move without throwing live inline; larger ones go to the C heap. An empty
/// holder is a constant expression, so objects holding one can be built
/// during static initialisation.
template <class R, class... Args>
class FunctionHolder<R(Args...)> {
 public:
  constexpr FunctionHolder() noexcept = default;

  /// Holds a copy of callable; a callable that tests false (a null function
  /// pointer, an empty std::function) leaves the holder empty.
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionHolder>)
  explicit FunctionHolder(F&& callable) {
    using D = std::decay_t<F>;
    if constexpr (std::is_constructible_v<bool, const D&>)
      if (!static_cast<bool>(callable)) return;
    Store<D>(std::forward<F>(callable));
  }

  FunctionHolder(const FunctionHolder& source) {
    if (source.mOps) source.mOps->copy(mStorage, source.mStorage);
    mOps = source.mOps;
  }
  FunctionHolder(FunctionHolder&& source) noexcept { Take(source); }
  FunctionHolder& operator=(const FunctionHolder& source) {
    if (&source != this) *this = FunctionHolder(source);
    return *this;
  }
  FunctionHolder& operator=(FunctionHolder&& source) noexcept {
    if (&source == this) return *this;
    Reset();
    Take(source);
    return *this;
  }
  ~FunctionHolder() { Reset(); }

  explicit operator bool() const noexcept { return mOps != nullptr; }

  /// Calls the callable; an empty holder throws std::bad_function_call.
  R operator()(Args... args) const {
    if (!mOps) throw std::bad_function_call();
    return mOps->invoke(mStorage, std::forward<Args>(args)...);
  }

 private:
  static constexpr std::size_t kInlineSize = 3 * sizeof(void*);

  struct Ops {
    R (*invoke)(void* storage, Args&&... args);
    void (*copy)(void* storage, const void* source);
    /// Moves the callable to storage and ends the source.
    void (*relocate)(void* storage, void* source) noexcept;
    void (*destroy)(void* storage) noexcept;
  };

  template <class F>
  static constexpr bool kInline =
      sizeof(F) <= kInlineSize && alignof(F) <= alignof(void*) && std::is_nothrow_move_constructible_v<F>;

  template <class F>
  struct InlineOps {
    static F& Get(void* storage) noexcept { return *std::launder(static_cast<F*>(storage)); }
    static R Invoke(void* storage, Args&&... args) { return std::invoke(Get(storage), std::forward<Args>(args)...); }
    static void Copy(void* storage, const void* source) {
      ::new (storage) F(*std::launder(static_cast<const F*>(source)));
    }
    static void Relocate(void* storage, void* source) noexcept {
      ::new (storage) F(std::move(Get(source)));
      Get(source).~F();
    }
    static void Destroy(void* storage) noexcept { Get(storage).~F(); }
    static constexpr Ops kOps{Invoke, Copy, Relocate, Destroy};
  };

  template <class F>
  struct HeapOps {
    static F*& Get(void* storage) noexcept { return *std::launder(static_cast<F**>(storage)); }
    static R Invoke(void* storage, Args&&... args) { return std::invoke(*Get(storage), std::forward<Args>(args)...); }
    static void Copy(void* storage, const void* source) {
      ::new (storage) F*(new F(**std::launder(static_cast<F* const*>(source))));
    }
    static void Relocate(void* storage, void* source) noexcept { ::new (storage) F*(Get(source)); }
    static void Destroy(void* storage) noexcept { delete Get(storage); }
    static constexpr Ops kOps{Invoke, Copy, Relocate, Destroy};
  };

  template <class D, class F>
  void Store(F&& callable) {
    if constexpr (kInline<D>) {
      ::new (static_cast<void*>(mStorage)) D(std::forward<F>(callable));
      mOps = &InlineOps<D>::kOps;
    } else {
      ::new (static_cast<void*>(mStorage)) D*(new D(std::forward<F>(callable)));
      mOps = &HeapOps<D>::kOps;
    }
  }

  void Take(FunctionHolder& source) noexcept {
    if (source.mOps) source.mOps->relocate(mStorage, source.mStorage);
    mOps = std::exchange(source.mOps, nullptr);
  }

  void Reset() noexcept {
    if (mOps) mOps->destroy(mStorage);
    mOps = nullptr;
  }

  alignas(void*) mutable unsigned char mStorage[kInlineSize] = {};
  const Ops* mOps = nullptr;
};

}  // namespace Detail

template <class Sig>
struct FnInfo;

template <class R, class... Args>
struct FnInfo<R(Args...)> {
  /// Does nothing (and returns a value-initialised result).
  static R Null(Args...) {
    if constexpr (!std::is_void_v<R>) return R();
  }
};

template <class Sig>
class FnOfType;

/// Any callable of signature R(Args...): a lambda, a function, a bound member.
/// Copying copies the callable. IsSet tells whether a callable was given;
/// calling an empty wrapper throws std::bad_function_call.
template <class R, class... Args>
class FnOfType<R(Args...)> : public Detail::CopyableBase {
 public:
  constexpr FnOfType() noexcept = default;

  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FnOfType> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...> && std::is_copy_constructible_v<std::decay_t<F>>)
  FnOfType(F&& callable) : mHolder(std::forward<F>(callable)), mSet(mHolder ? 1 : 0) {}

  FnOfType(const FnOfType& source) : CopyableBase(), mHolder(source.mHolder), mSet(source.mSet) {}
  FnOfType(FnOfType&& source) noexcept
      : CopyableBase(), mHolder(std::move(source.mHolder)), mSet(std::exchange(source.mSet, 0)) {}
  FnOfType& operator=(const FnOfType& source) {
    mHolder = source.mHolder;
    mSet = source.mSet;
    return *this;
  }
  FnOfType& operator=(FnOfType&& source) noexcept {
    mHolder = std::move(source.mHolder);
    mSet = std::exchange(source.mSet, 0);
    return *this;
  }

  R operator()(Args... args) const { return mHolder(std::forward<Args>(args)...); }

  bool IsSet() const noexcept { return mSet != 0; }
  explicit operator bool() const noexcept { return IsSet(); }

 protected:
  /// Holds callable without counting as set: it stands in for a missing one.
  template <class F>
  void HoldStandIn(F&& callable) {
    mHolder = Detail::FunctionHolder<R(Args...)>(std::forward<F>(callable));
    mSet = 0;
  }

 private:
  Detail::FunctionHolder<R(Args...)> mHolder;
  unsigned char mSet = 0;
};

}  // namespace Vantor
