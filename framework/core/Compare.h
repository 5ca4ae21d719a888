#pragma once

#include "framework/core/Array.h"
#include "framework/core/ByteTables.h"

#include <functional>
#include <type_traits>
#include <utility>

// Orders for sorted sequences: a comparator is a stateless function object
// that answers "is a before b". Both sides may be of different types where the
// order allows it (a string key searched with a view, an unsigned key with an
// int literal).

namespace Vantor {

namespace Detail {

/// The element type of an array or a view; void for anything else.
template <class T>
struct ElementsOf {
  using Type = void;
};
template <class E>
struct ElementsOf<Array<E>> {
  using Type = E;
};
template <class E>
struct ElementsOf<ArrayViewOfType<E>> {
  using Type = std::remove_const_t<E>;
};

/// The element type two sides are compared by when at least one side is an
/// array or a view and the other converts to a view of the same elements
/// (a zero-terminated text, for instance); void when they are not sequences.
template <class A, class B>
using SequenceElementOf = std::conditional_t<!std::is_void_v<typename ElementsOf<A>::Type>,
                                             typename ElementsOf<A>::Type, typename ElementsOf<B>::Type>;

template <class A, class B>
consteval bool AreSequences() {
  using E = SequenceElementOf<A, B>;
  if constexpr (std::is_void_v<E>)
    return false;
  else
    return std::is_convertible_v<const A&, ArrayViewOfType<const E>> &&
           std::is_convertible_v<const B&, ArrayViewOfType<const E>>;
}

template <class A, class B>
inline constexpr bool kAreSequencesOf = AreSequences<A, B>();

/// Integers compared by value across signedness; characters and bool keep
/// their own order.
template <class T>
inline constexpr bool kIsPlainInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !kIsCharacter<T> && !std::is_same_v<T, char8_t> &&
    !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

/// Element by element under less; a prefix comes before every longer sequence
/// that starts with it.
template <class E, class Less>
constexpr bool LessElements(ArrayViewOfType<const E> a, ArrayViewOfType<const E> b, Less less) noexcept {
  const unsigned int common = a.GetSize() < b.GetSize() ? a.GetSize() : b.GetSize();
  for (unsigned int i = 0; i < common; ++i) {
    if (less(a[i], b[i])) return true;
    if (less(b[i], a[i])) return false;
  }
  return a.GetSize() < b.GetSize();
}

/// Text characters order as signed values, whatever the platform's char.
constexpr int SignedCharacter(char c) noexcept { return static_cast<signed char>(c); }
constexpr int SignedCharacter(wchar_t c) noexcept { return static_cast<int>(c); }

}  // namespace Detail

/// The natural order of a key type: numbers by value, floats numerically,
/// pointers by address, false before true, keys and addresses as unsigned
/// numbers; strings and views element by element with characters as signed
/// values, a string before every longer one that starts with it. Tuples order
/// by their last member first (see Tuple.h).
struct StandardCompare {
  template <class A, class B>
  constexpr bool operator()(const A& a, const B& b) const {
    if constexpr (Detail::kAreSequencesOf<A, B>) {
      using E = Detail::SequenceElementOf<A, B>;
      return Detail::LessElements<E>(a, b, ElementLess<E>);
    } else if constexpr (std::is_pointer_v<A> && std::is_pointer_v<B>) {
      return std::less<const volatile void*>()(a, b);
    } else if constexpr (Detail::kIsPlainInteger<A> && Detail::kIsPlainInteger<B>) {
      return std::cmp_less(a, b);
    } else {
      return a < b;
    }
  }

 private:
  template <class E>
  static constexpr bool ElementLess(const E& a, const E& b) {
    if constexpr (Detail::kIsCharacter<E>)
      return Detail::SignedCharacter(a) < Detail::SignedCharacter(b);
    else
      return StandardCompare()(a, b);
  }
};

/// Text order that ignores case: every code point from 0 to 255 is folded
/// through Detail::kLowerCase (Windows-1252 letters), higher code points
/// compare unchanged. Meant for names the user sees, such as file names and
/// extensions.
struct CaseInsensitive {
  template <class A, class B>
  requires Detail::kAreSequencesOf<A, B>
  constexpr bool operator()(const A& a, const B& b) const noexcept {
    using E = Detail::SequenceElementOf<A, B>;
    return Detail::LessElements<E>(a, b, [](E x, E y) { return Fold(x) < Fold(y); });
  }

 private:
  static constexpr int Fold(char c) noexcept {
    return static_cast<signed char>(Detail::kLowerCase[static_cast<unsigned char>(c)]);
  }
  static constexpr int Fold(wchar_t c) noexcept {
    const auto codePoint = static_cast<unsigned int>(c);
    return codePoint < 256 ? Detail::kLowerCase[codePoint] : static_cast<int>(c);
  }
};

}  // namespace Vantor
