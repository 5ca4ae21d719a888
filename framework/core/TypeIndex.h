#pragma once

namespace Vantor {

namespace Detail {

struct RunTimeTypeCounter {
  static unsigned int value;
};

/// Assigns T its index on first use, so the index is right even when asked
/// for during another unit's static initialisation.
template <class T>
unsigned int TypeIndexOf() noexcept {
  static const unsigned int index = ++RunTimeTypeCounter::value;
  return index;
}

}  // namespace Detail

/// A number per type, unique in one process, counted from 1 in the order types
/// are first initialised. Not stable between builds: never write it to a file.
template <class T>
struct RunTimeTypeIndex {
  static inline const unsigned int value = Detail::TypeIndexOf<T>();
};

}  // namespace Vantor
