#pragma once

#include "framework/core/Array.h"

namespace Vantor::System::Linux {

/// The UTF-8 form of a path as the system takes it. False for a path holding
/// a zero character: the system would end the path there and act on another
/// entry than the one named.
bool ToPlatformPath(WStringView path, CString& platformPath);

/// "." or "..", the entries every folder listing of the system holds.
inline bool IsDotEntry(const char* name) noexcept {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace Vantor::System::Linux
