#pragma once

#include "framework/script/Function.h"
#include "framework/script/Instruction.h"

namespace Vantor::VM::Detail {

class ExecutableImpl;

/// A function written in script: the common function head (kind 2, its
/// flags in the variant byte) with its code and frame.
struct ScriptFunction : Function {
  /// Flag: the frame has no object slots, so no null objects are placed.
  static constexpr unsigned char kFrameWithoutObjects = 4;

  ScriptFunction() noexcept { kind = kScriptFunction; }

  bool HasBody() const noexcept { return code.GetSize() != 0; }
  bool IsFrameWithoutObjects() const noexcept { return (variant & kFrameWithoutObjects) != 0; }

  /// Set by the link step.
  ExecutableImpl* executable = nullptr;
  /// The frame's layout record in the executable's layout store, set by the link step.
  const unsigned char* frameLayout = nullptr;
  Code code;
  /// The sizes of the parameter types added up.
  unsigned short parameterSize = 0;
};

}  // namespace Vantor::VM::Detail
