#pragma once

#include "framework/core/Array.h"

namespace ORV {

/// Whether name is at least two characters long and made only of the ASCII
/// letters and '-'.
bool CheckName(const Vantor::CString& name) noexcept;

}  // namespace ORV
