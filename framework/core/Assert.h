#pragma once

// VANTOR_ASSERT(condition): a check of a caller's promise (a position inside
// an array, say) that costs nothing where it matters. The sanitizer build
// defines VANTOR_ASSERTIONS and turns the checks on: a failed one prints the
// condition and where it stands, then aborts. Every other build compiles them
// out, condition and all, so a condition must have no effect of its own.

#if defined(VANTOR_ASSERTIONS)
#define VANTOR_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::Vantor::Detail::AssertionFailed(#condition, __FILE__, __LINE__))
#else
#define VANTOR_ASSERT(condition) static_cast<void>(0)
#endif

namespace Vantor::Detail {

[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line) noexcept;

}  // namespace Vantor::Detail
