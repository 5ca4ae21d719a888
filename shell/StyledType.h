#pragma once

#include "shell/CSS.h"

#include <utility>

namespace ORV {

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
  explicit StyledType(const CSS& registry, Arguments&&... arguments) : T(std::forward<Arguments>(arguments)...) {
    registry.Apply<StyledType>(*this);
  }
  ~StyledType() override = default;
};

}  // namespace ORV
