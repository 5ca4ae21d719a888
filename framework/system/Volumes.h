#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

namespace Vantor::System {

/// The mounted volumes as they were when Create took them; later mounts do
/// not show. Walk them with GetNext until it returns false.
class Volumes : public Object {
  VANTOR_OBJECT_CLASS(Volumes, Object, "System::Volumes")
 public:
  /// The volumes mounted now, the root always among them.
  static Reference<Volumes> Create();

  /// The next volume: flag is set false (it carries no meaning), path to its
  /// mount folder ending in "/", name to its name. False after the last one,
  /// leaving the outputs untouched.
  virtual bool GetNext(bool& flag, WString& path, WString& name) = 0;
};

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
System::Volumes* NullInstance<System::Volumes>::instance;
}
