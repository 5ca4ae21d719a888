#pragma once

#include "framework/core/ArrayView.h"
#include "shell/CSS.h"

#include <type_traits>
#include <utility>

namespace ORV {

namespace Detail {

/// A wide literal as a view, so that it reaches a widget that takes texts
/// as views or as arrays alike; every other argument as it is.
template <class Argument>
decltype(auto) TextArgument(Argument&& argument) noexcept {
  if constexpr (std::is_same_v<std::decay_t<Argument>, const wchar_t*> &&
                std::is_array_v<std::remove_reference_t<Argument>>)
    return Vantor::WStringView(argument);
  else
    return std::forward<Argument>(argument);
}

}  // namespace Detail

/// Widget T in the look a registry gives it for role N: one widget class
/// can have several looks (a button as a wizard option link, an on/off row,
/// an action), each wrapper a type of its own. The registry styles the
/// widget once, when it is made; the wrapper adds nothing else.
///
///   StyledType<Vantor::GLX::Form, 2> audio(*graphics, L"Audio");
template <class T, unsigned int N>
class StyledType : public T {
 public:
  /// T made from arguments (wide literals and views reach T's text
  /// parameters as they are), then styled by registry.
  template <class... Arguments>
  explicit StyledType(const CSS& registry, Arguments&&... arguments)
      : T(Detail::TextArgument(std::forward<Arguments>(arguments))...) {
    registry.Apply<StyledType>(*this);
  }
  ~StyledType() override = default;
};

}  // namespace ORV
