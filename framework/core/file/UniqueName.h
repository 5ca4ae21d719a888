#pragma once

#include "framework/core/Array.h"

namespace Vantor::File::Detail {

/// 16 lower-case hexadecimal digits of 8 bytes from the system's random
/// source: names that no other call, thread or process picks, short of a
/// one in 2^64 chance. Callers still create with a call that fails on a taken name.
WString MakeUniqueName();

}  // namespace Vantor::File::Detail
