#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

namespace Vantor::System {

/// The entries of one folder as they were when Create took them, in the
/// order the system gives them (callers that need an order sort). "." and
/// ".." are never listed.
class Directory : public Object {
  VANTOR_OBJECT_CLASS(Directory, Object, "System::Directory")
 public:
  /// The entries of folder now, not recursive; names beginning with "." are
  /// left out unless includeHidden is set. The null listing when the folder
  /// cannot be listed.
  static Reference<Directory> Create(WStringView folder, bool includeHidden);

  /// The next entry: isFolder (a symbolic link never counts as a folder) and
  /// its name without folder part or trailing "/". False after the last one,
  /// leaving the outputs untouched.
  virtual bool GetNext(bool& isFolder, WString& name) = 0;
};

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
System::Directory* NullInstance<System::Directory>::instance;
}
