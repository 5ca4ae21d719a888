#pragma once

#include "framework/core/Array.h"

// Packed version number (32 bits):
//
//   bits   width  meaning
//   -----  -----  -------------
//   31-24  8      major version
//   23-14  10     minor version
//   13-0   14     build number

namespace ORV {

/// "major.minor.build", the build with at least three digits: 2.0.051.
Vantor::CString GetVersionString(unsigned int version);

}  // namespace ORV
