#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

namespace Vantor::System {

/// Code loaded at run time: a shared library by its path, or the executable
/// of a code bundle (a folder holding it in Contents/MacOS). Unloaded with
/// its last reference. Every failure gives the null library, whose Status is
/// false and which finds no function; callers test Status or the addresses.
class DynamicLibrary : public Object {
  VANTOR_OBJECT_CLASS(DynamicLibrary, Object, "System::DynamicLibrary")
 public:
  /// Loads the image at path, its symbols private to it and, should that
  /// fail, shared with later loads. Nothing is tried when nothing is at the
  /// path; a bare file name means the file in the working folder, never one
  /// found on the system's library search path.
  static Reference<DynamicLibrary> Create(WStringView path);

  /// Loads the executable that ResolveBundlePath finds in the bundle. With
  /// withBundleReference the library also hands out a bundle reference.
  static Reference<DynamicLibrary> CreateFromBundle(WStringView bundlePath, bool withBundleReference);

  /// True for a loaded library.
  virtual bool Status() const = 0;
  /// The platform's handle of a bundle's loaded code (on Linux its loader
  /// handle), for a library made with a bundle reference; null otherwise.
  virtual void* GetBundleRef() const = 0;
  /// The address of an exported symbol, or null.
  virtual void* GetFunction(const CString& name) const = 0;
};

/// The UTF-8 path of a bundle's executable, or empty. bundlePath names the
/// bundle folder, without a trailing "/". The names tried in its
/// Contents/MacOS folder, first existing one wins: the bundle's name without
/// its extension (Synth.vst gives Synth), that name with ".bin" (one plug-in
/// vendor's habit), "PluginHooksVST" (another's), then the first entry of the
/// folder that is not itself a folder, hidden ones included.
CString ResolveBundlePath(WStringView bundlePath);

/// The folder holding the executable or shared library whose code contains
/// address, without a trailing "/" as GetPath(kFolderApplication); empty
/// when no loaded image holds it. Pass the address of one of your own
/// functions: a plug-in's shared library finds its own folder so, not its
/// host's.
WString GetBundlePath(const void* address);

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
System::DynamicLibrary* NullInstance<System::DynamicLibrary>::instance;
}
