#pragma once

#include "framework/script/Code.h"
#include "framework/script/Function.h"
#include "framework/script/StackMap.h"

namespace Vantor::VM::Detail {

class ExecutableImpl;

/// Bytes a parameter takes on the stack.
inline unsigned int ArgumentSize(const Argument& argument) noexcept {
  if (argument.byAddress) return 8;
  return argument.type ? argument.type->size : 0;
}

/// An object parameter not passed by reference: the callee's return releases it.
inline bool IsReleasedOnReturn(const Argument& argument) noexcept {
  return !argument.byAddress && argument.type && argument.type->IsObjectType();
}

/// A function written in script: the common function head (kind 2, its
/// flags in the variant byte) with its code and frame.
struct ScriptFunction : Function {
  /// Flag: the frame has no object slots, so no null objects are placed.
  static constexpr unsigned char kFrameWithoutObjects = 4;
  /// plainArgumentBytes of a function one of whose parameters holds a
  /// reference its return releases, or that the link step has not seen.
  static constexpr unsigned short kReleasedArguments = 0xFFFF;

  ScriptFunction() noexcept { kind = kScriptFunction; }

  bool HasBody() const noexcept { return code.GetSize() != 0; }
  bool IsFrameWithoutObjects() const noexcept { return (variant & kFrameWithoutObjects) != 0; }
  /// Sets plainArgumentBytes from the parameters.
  void SummariseArguments() noexcept {
    unsigned int bytes = 0;
    for (const Argument& parameter : parameters) {
      if (IsReleasedOnReturn(parameter)) {
        plainArgumentBytes = kReleasedArguments;
        return;
      }
      bytes += ArgumentSize(parameter);
    }
    plainArgumentBytes = bytes < kReleasedArguments ? static_cast<unsigned short>(bytes) : kReleasedArguments;
  }

  /// Set by the link step.
  ExecutableImpl* executable = nullptr;
  /// The frame's layout record in the executable's layout store, set by the link step.
  const unsigned char* frameLayout = nullptr;
  Code code;
  /// Where the code's temporaries hold references, set by the link step.
  StackMap stackMap;
  /// The sizes of the parameter types added up.
  unsigned short parameterSize = 0;
  /// The bytes a return drops for the parameters, when it releases none of
  /// them; set by the link step from the parameter list.
  unsigned short plainArgumentBytes = kReleasedArguments;
};

}  // namespace Vantor::VM::Detail
