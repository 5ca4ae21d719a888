#pragma once

#include "framework/core/Object.h"

#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Vantor {

namespace Detail {

/// Holder that lets ObjectOf box a type that cannot be a base (int, float, pointers).
template <class T>
struct ClassOf {
  template <class... Args>
    requires std::is_constructible_v<T, Args...>
  ClassOf(Args&&... args) : value(std::forward<Args>(args)...) {}
  operator T&() noexcept { return value; }
  operator const T&() const noexcept { return value; }

  T value;
};

/// The key every boxed type shares, that of the empty name (no key): boxed
/// types differ by type index only.
inline constexpr Key32 kBoxedObjectKey{};

}  // namespace Detail

/// Any value as a reference-counted framework object; takes every constructor
/// of T. This is how plain values live in dynamic data and travel where an
/// Object is expected.
template <class T>
class ObjectOf : public Object, public std::conditional_t<std::is_class_v<T>, T, Detail::ClassOf<T>> {
  using Value = std::conditional_t<std::is_class_v<T>, T, Detail::ClassOf<T>>;

 public:
  using ObjectClassOwner = ObjectOf;
  static const ObjectClass kObjectType;

  using Object::operator new;
  using Object::operator delete;

  ObjectOf() = default;
  template <class... Args>
    requires(sizeof...(Args) > 0 && std::is_constructible_v<Value, Args...> &&
             !(sizeof...(Args) == 1 && (std::is_same_v<std::remove_cvref_t<Args>, ObjectOf> && ...)))
  ObjectOf(Args&&... args) : Object(), Value(std::forward<Args>(args)...) {}
  ObjectOf(const ObjectOf& source) : Object(), Value(static_cast<const Value&>(source)) {}
  ObjectOf& operator=(const ObjectOf& source) {
    static_cast<Value&>(*this) = static_cast<const Value&>(source);
    return *this;
  }

  const ObjectClass& GetClass() const noexcept override { return kObjectType; }

  T& GetValue() noexcept { return *this; }
  const T& GetValue() const noexcept { return *this; }
};

template <class T>
const ObjectClass ObjectOf<T>::kObjectType{&Object::kObjectType, &RunTimeTypeIndex<ObjectOf<T>>::value,
                                           typeid(ObjectOf<T>).name(), Detail::kBoxedObjectKey};

}  // namespace Vantor
