#pragma once

namespace Vantor::Detail {

/// A value that is current for the running thread while the scope object
/// lives. Scopes nest and must end in reverse order on the same thread; Tag
/// tells different uses of one T apart.
template <class T, bool kThreadLocal = true, class Tag = void>
class ScopeOf {
  static_assert(kThreadLocal, "scoped values are always per thread");

 public:
  struct ThreadLocalStatic {
    static inline thread_local T* value = nullptr;
  };

  explicit ScopeOf(T value) : mValue(static_cast<T&&>(value)), mPrevious(ThreadLocalStatic::value) {
    ThreadLocalStatic::value = &mValue;
  }
  ~ScopeOf() { ThreadLocalStatic::value = mPrevious; }
  ScopeOf(const ScopeOf&) = delete;
  ScopeOf& operator=(const ScopeOf&) = delete;

  /// The value of the innermost living scope of this thread, or null.
  static T* GetCurrent() noexcept { return ThreadLocalStatic::value; }

 private:
  T mValue;
  T* mPrevious;
};

}  // namespace Vantor::Detail
