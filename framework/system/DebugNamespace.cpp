#include "framework/system/DebugNamespace.h"

#include "framework/system/Profiler.h"

namespace Vantor::Debug {

// Out of line: building and ending the profiler list needs the complete Profiler.
Namespace::Namespace(CStringView name, unsigned char mask) noexcept : mKey(name), mName(name), mMask(mask) {}

Namespace::~Namespace() = default;

}  // namespace Vantor::Debug
