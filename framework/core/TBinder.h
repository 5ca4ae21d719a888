#pragma once

#include <cstddef>
#include <utility>

namespace Vantor::Detail {

namespace BinderTable {

/// The instance of the family for index I: flag k is bit k of I.
template <class Binder, std::size_t I, class Flags>
struct Entry;

template <class Binder, std::size_t I, std::size_t... K>
struct Entry<Binder, I, std::index_sequence<K...>> {
  static constexpr typename Binder::Function kFunction = Binder::template Bind<((I >> K) & 1u) != 0 ...>();
};

template <class Binder, class Flags, class Indices>
struct Table;

template <class Binder, class Flags, std::size_t... I>
struct Table<Binder, Flags, std::index_sequence<I...>> {
  static constexpr typename Binder::Function kFunctions[sizeof...(I)] = {Entry<Binder, I, Flags>::kFunction...};
};

}  // namespace BinderTable

/// The 2^N instances of one function template over N bool flags, as a table
/// built at compile time, so a hot path picks its specialised routine with one
/// index instead of testing features as it runs.
///
/// Binder names the family:
///
///   struct OnWorkBinder {
///     using Function = void (*)(Context&) noexcept;
///     template <bool... kFlags>
///     static constexpr Function Bind() noexcept { return &OnWork<kFlags...>; }
///   };
///   TBinder<OnWorkBinder, 3>::kFunctions[features & 7](context);
///
/// Entry i is the instance whose flag k equals bit k of i (bit 0 = the first
/// template argument). Only the addresses are taken here: a large family may
/// declare its template, keep the definition in one header and spread
/// explicit instantiations over several source files.
template <class Binder, unsigned int N>
struct TBinder : BinderTable::Table<Binder, std::make_index_sequence<N>, std::make_index_sequence<std::size_t{1} << N>> {
  static_assert(N < 16, "a family of more than 2^15 routines is a mistake");
  static constexpr unsigned int kCount = 1u << N;
};

/// The table index of the instance whose flags are kFlags: flag k is bit k.
template <bool... kFlags>
constexpr unsigned int FlagIndex() noexcept {
  unsigned int index = 0;
  unsigned int bit = 1;
  ((index |= kFlags ? bit : 0u, bit <<= 1), ...);
  return index;
}

}  // namespace Vantor::Detail
