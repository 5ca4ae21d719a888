#pragma once

#include "framework/core/ArrayView.h"
#include "framework/script/TBindings.h"

namespace Vantor::GLXVM::Detail {

/// One step of Bind: each relies on the types that those before it
/// registered. The second names the namespace that all later ones fill.
struct BindStep {
  unsigned int number;
  const char* name;
  void (*bind)(VM::TBindings& environment, Key32& nameSpace);
};

/// Bind's steps, numbered from 1 in the order Bind runs them.
ArrayViewOfType<const BindStep> GetBindSteps() noexcept;

}  // namespace Vantor::GLXVM::Detail
