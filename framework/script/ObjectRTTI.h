#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/ObjectClass.h"

#include <cstdint>

namespace Vantor::VM {

/// The class record of a script-defined class, made on the first request for
/// (id, name) and the same for every later one. Its run-time type index is
/// derived from id and name alone, so it is the same in every run that
/// registers the same classes in the same order. Safe from any thread (the
/// script library's lock); valid while the script library lives.
const ObjectClass& AquireObjectRTTI(const ObjectClass& parent, std::uint64_t id, CStringView name);

}  // namespace Vantor::VM
