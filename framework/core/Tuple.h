#pragma once

#include "framework/core/Compare.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Vantor {

namespace Detail {

/// One member of a Tuple; the index keeps members of the same type apart.
template <std::size_t I, class T>
struct TupleMember {
  TupleMember() : value() {}
  template <class U>
  explicit TupleMember(U&& initial) : value(std::forward<U>(initial)) {}

  T value;
};

template <class Indices, class... T>
struct TupleMembers;

// Bases are built in declared order, ended in reverse and laid out one after
// the other, so the members sit exactly as in a plain struct.
template <std::size_t... I, class... T>
struct TupleMembers<std::index_sequence<I...>, T...> : TupleMember<I, T>... {
  TupleMembers() = default;
  template <class... U>
  explicit TupleMembers(U&&... values) : TupleMember<I, T>(std::forward<U>(values))... {}
};

}  // namespace Detail

/// A plain record of its members, in declared order and nothing else: used as
/// compound keys and values. Default construction default-constructs every
/// member (numbers become 0); copies, moves and assignments go member by
/// member. Members are reached by index, Get<0>() first.
///
/// Tuples order by their LAST member first: the last member decides, a tie
/// goes to the member before it, and so on to the first. So (9, 1) comes
/// before (1, 2).
template <class... T>
class Tuple : public Detail::TupleMembers<std::index_sequence_for<T...>, T...> {
  using Members = Detail::TupleMembers<std::index_sequence_for<T...>, T...>;

 public:
  static constexpr std::size_t kSize = sizeof...(T);

  Tuple() = default;
  template <class... U>
  requires(sizeof...(U) == sizeof...(T) && sizeof...(T) > 0 && (std::is_constructible_v<T, U&&> && ...) &&
           !(sizeof...(U) == 1 && (std::is_same_v<std::remove_cvref_t<U>, Tuple> && ...))) Tuple(U&&... values)
      : Members(std::forward<U>(values)...) {}

  template <std::size_t I>
  auto& Get() noexcept {
    return MemberAt<I>(*this).value;
  }
  template <std::size_t I>
  const auto& Get() const noexcept {
    return MemberAt<I>(*this).value;
  }

  friend bool operator==(const Tuple& a, const Tuple& b) { return a.EqualUpTo(b, std::index_sequence_for<T...>()); }

  friend bool operator<(const Tuple& a, const Tuple& b) { return a.template LessFrom<kSize>(b); }

 private:
  // The base type names the member's type, so it is deduced from the index.
  template <std::size_t I, class U>
  static Detail::TupleMember<I, U>& MemberAt(Detail::TupleMember<I, U>& member) noexcept {
    return member;
  }
  template <std::size_t I, class U>
  static const Detail::TupleMember<I, U>& MemberAt(const Detail::TupleMember<I, U>& member) noexcept {
    return member;
  }

  template <std::size_t... I>
  bool EqualUpTo(const Tuple& other, std::index_sequence<I...>) const {
    return ((Get<I>() == other.template Get<I>()) && ...);
  }

  /// Order of members [0, count), the member count - 1 deciding first.
  template <std::size_t count>
  bool LessFrom(const Tuple& other) const {
    if constexpr (count == 0) {
      return false;
    } else {
      const StandardCompare less;
      const auto& mine = Get<count - 1>();
      const auto& theirs = other.template Get<count - 1>();
      if (less(mine, theirs)) return true;
      if (less(theirs, mine)) return false;
      return LessFrom<count - 1>(other);
    }
  }
};

template <class... T>
Tuple(T...) -> Tuple<T...>;

}  // namespace Vantor
