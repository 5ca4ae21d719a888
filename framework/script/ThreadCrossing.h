#pragma once

#include "framework/core/Reference.h"

namespace Vantor::VM {

class Context;

namespace Detail {
class Type;
}

/// Marks the copies for another context made on this thread while it lives
/// as copies for a context that another thread runs. Contexts of one thread
/// may share objects, but the interpreters of two threads count what they
/// hold in "Object" variables plainly: across threads nothing may be shared,
/// so the objects every context shares cross as clones and arrays cross with
/// storage of their own (CopyForContext).
///
///   const ThreadCrossing crossing;
///   Reference<Object, false> copy = Detail::CopyForContext(worker, object, type);
class ThreadCrossing {
 public:
  ThreadCrossing() noexcept;
  ~ThreadCrossing();
  ThreadCrossing(const ThreadCrossing&) = delete;
  ThreadCrossing& operator=(const ThreadCrossing&) = delete;

  /// Whether a crossing lives on the calling thread.
  static bool IsActive() noexcept;
};

}  // namespace Vantor::VM

namespace Vantor::VM::Detail {

/// The copy of object for target through type's copy for another context,
/// counted; null when it cannot cross. While a ThreadCrossing lives, an
/// object of a type every context shares crosses as a clone: a String as a
/// new String, an object with a byte form and a creation function through
/// its bytes; one with neither stays shared.
Reference<Object, false> CopyForContext(Context& target, Object& object, const Type& type);

}  // namespace Vantor::VM::Detail
