#pragma once

#include "framework/core/file/ResourcePool.h"
#include "framework/script/String.h"
#include "framework/script/TBindings.h"

// The "System" and "File" namespaces of scripts.
//
//   order  what
//   1      the namespaces "File", then "System"
//   2      "Task" with "opCreate", "IsBusy" and "Terminate"
//   3      the registry's Globals (found or made) and the five folder constants
//   4      "GetVolumes", "ShowFileDialog", "ShowFolderDialog", "CreateDirectory",
//          "Exists", "Delete", "Rename", "Launch"
//   5      "Thread" with "opCreate" and "GetOutput"
//   6      the "File" constants "kEOL" and "kStroke", then the rest of
//          "File" (FileNamespace.h)
//
// A registration error (an unknown argument type) ends the binding where it
// happens; what came before stays registered.

namespace Vantor::SystemVM {

/// The texts of the string constants of both namespaces, one set per
/// registry, kept in the registry at (its type index, 5381). Folder 2 (the
/// program's own) is not shown to scripts.
class Globals final : public Object {
  VANTOR_OBJECT_CLASS(Globals, Object, "SystemVM::Globals")
 public:
  enum Field : unsigned int {
    kTemp,
    kDesktop,
    kApplicationData,
    kUserData,
    kUserDocuments,
    kEOL,
    kStroke,
    kFieldCount,
  };

  Globals();
  ~Globals() override;

  VM::String& Get(Field field) noexcept { return mStrings[field]; }

 private:
  VM::String mStrings[kFieldCount];
};

}  // namespace Vantor::SystemVM

namespace Vantor::FileVM {

/// Binds "System" and "File" into the environment, in the order above.
/// pool goes to script threads, which compile their files through it;
/// dynamicType is not used.
void Bind(File::ResourcePool& pool, VM::TBindings& environment, const VM::Detail::Type* dynamicType);

}  // namespace Vantor::FileVM
