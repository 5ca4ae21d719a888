#include "framework/system/DynamicLibrary.h"

#include "framework/core/UTF8.h"
#include "framework/system/linux/PlatformPath.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdlib>

namespace Vantor::System::Linux {

/// A loaded image and its loader handle.
class DynamicLibrary : public System::DynamicLibrary {
  VANTOR_OBJECT_CLASS(DynamicLibrary, System::DynamicLibrary, "System::Linux::DynamicLibrary")
 public:
  explicit DynamicLibrary(void* handle) noexcept : mHandle(handle) {}
  ~DynamicLibrary() override { dlclose(mHandle); }

  bool Status() const override { return true; }
  void* GetBundleRef() const override { return nullptr; }
  void* GetFunction(const CString& name) const override { return dlsym(mHandle, name.GetData()); }

 protected:
  void* mHandle;
};

/// A bundle's executable. Linux has no bundle objects: the loader handle
/// itself serves as the bundle reference.
class Bundle final : public DynamicLibrary {
  VANTOR_OBJECT_CLASS(Bundle, DynamicLibrary, "System::Linux::Bundle")
 public:
  using DynamicLibrary::DynamicLibrary;

  void* GetBundleRef() const override { return mHandle; }
};

namespace {

bool ExistsAt(const CString& path) {
  struct stat info;
  return lstat(path.GetData(), &info) == 0;
}

/// path as the loader takes it literally: a name without "/" would send the
/// loader through its library search path, to another file than the one
/// that was checked.
CString AsLoaderPath(const CString& path) {
  for (char character : path)
    if (character == '/') return path;
  CString relative("./");
  relative.Append(path.GetView());
  return relative;
}

/// Loads with lazy binding, symbols private first and, should that fail,
/// shared with later loads. Null when neither loads.
void* Load(const CString& path) {
  if (void* handle = dlopen(path.GetData(), RTLD_LAZY | RTLD_LOCAL)) return handle;
  return dlopen(path.GetData(), RTLD_LAZY | RTLD_GLOBAL);
}

/// The path of the file that holds an image: the executable's own when the
/// loader names it by the program's first argument, or not at all.
const char* GetImageFile(const link_map& image) { return image.l_name[0] ? image.l_name : "/proc/self/exe"; }

}  // namespace

}  // namespace Vantor::System::Linux

namespace Vantor::System {

Reference<DynamicLibrary> DynamicLibrary::Create(WStringView path) {
  CString file;
  if (!Linux::ToPlatformPath(path, file) || !Linux::ExistsAt(file)) return Reference<DynamicLibrary>();
  void* handle = Linux::Load(Linux::AsLoaderPath(file));
  if (!handle) return Reference<DynamicLibrary>();
  return new (Heap{}) Linux::DynamicLibrary(handle);
}

Reference<DynamicLibrary> DynamicLibrary::CreateFromBundle(WStringView bundlePath, bool withBundleReference) {
  CString bundle;
  if (!Linux::ToPlatformPath(bundlePath, bundle) || !Linux::ExistsAt(bundle)) return Reference<DynamicLibrary>();
  // The executable's path always holds "/Contents/MacOS/", so the loader
  // takes it as a path and searches nothing.
  const CString executable = ResolveBundlePath(bundlePath);
  if (executable.Empty()) return Reference<DynamicLibrary>();
  void* handle = Linux::Load(executable);
  if (!handle) return Reference<DynamicLibrary>();
  if (withBundleReference) return new (Heap{}) Linux::Bundle(handle);
  return new (Heap{}) Linux::DynamicLibrary(handle);
}

WString GetBundlePath(const void* address) {
  Dl_info info;
  link_map* image = nullptr;
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&image), RTLD_DL_LINKMAP) || !image) return WString();
  char* file = realpath(Linux::GetImageFile(*image), nullptr);
  if (!file) return WString();
  CStringView path(file);
  unsigned int slash = path.GetSize();
  while (slash > 0 && path[slash - 1] != '/') --slash;
  WString folder;
  DecodeUTF8({file, slash > 1 ? slash - 1 : slash}, folder);
  std::free(file);
  return folder;
}

}  // namespace Vantor::System
