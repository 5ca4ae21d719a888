#pragma once

namespace Vantor::Detail {

/// The do-nothing instance of T that empty references, dead weak references
/// and failed casts yield. Each type with a null object sets its own.
template <class T>
struct NullInstance {
  static T* instance;
};

template <class T>
T* NullInstance<T>::instance = nullptr;

}  // namespace Vantor::Detail
