#pragma once

#include "framework/core/Array.h"

namespace Vantor::IDE::Detail {

/// The bytes of the resource path as the program reads it, the first match
/// winning: a raw copy pooled by the running IDE's resource pool, one pooled
/// by the GUI desktop's, then the pool's file system (the IDE's, else the
/// desktop's), whose locators serve an edited copy first. Empty for a path
/// found nowhere. Main thread.
Array<unsigned char> ReadResource(WStringView path);

}  // namespace Vantor::IDE::Detail
