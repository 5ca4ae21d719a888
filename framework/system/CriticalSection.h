#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

namespace Vantor::System {

/// A recursive lock: the thread inside may enter again, and each Enter needs
/// its Leave. No order between locks is defined here; their owners define it.
/// The null critical section locks nothing.
class CriticalSection : public Object {
  VANTOR_OBJECT_CLASS(CriticalSection, Object, "System::CriticalSection")
 public:
  static Reference<CriticalSection> Create(Detail::Allocator& allocator = Detail::GetGlobalAllocator());

  /// Waits until no other thread is inside, then enters.
  virtual void Enter() = 0;
  virtual void Leave() = 0;
};

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
System::CriticalSection* NullInstance<System::CriticalSection>::instance;
}
