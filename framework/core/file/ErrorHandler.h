#pragma once

#include "framework/core/ArrayView.h"

namespace Vantor::File {

/// Receives the error texts of a format's parser, one call per error; the
/// parser carries on or stops as its format says. Callers that do not care
/// pass a default-constructed handler, which ignores them.
class ErrorHandler {
 public:
  virtual ~ErrorHandler() = default;
  virtual void OnError(ArrayViewOfType<const unsigned char>) const {}
};

}  // namespace Vantor::File
