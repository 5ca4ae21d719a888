#include "framework/system/DynamicLibrary.h"

#include "framework/core/UTF8.h"
#include "framework/system/Directory.h"
#include "framework/system/Files.h"

namespace Vantor::System {

namespace {

/// Finds nothing and loads nothing.
class NullDynamicLibrary final : public DynamicLibrary {
 public:
  constexpr NullDynamicLibrary() noexcept = default;

  bool Status() const override { return false; }
  void* GetBundleRef() const override { return nullptr; }
  void* GetFunction(const CString&) const override { return nullptr; }
};

constinit NullDynamicLibrary gNullDynamicLibrary;

/// The text after the last "/", all of path when it has none.
WStringView GetFilePart(WStringView path) {
  unsigned int start = path.GetSize();
  while (start > 0 && path[start - 1] != L'/') --start;
  return {path.GetData() + start, path.GetSize() - start};
}

/// The text before the last ".", all of name when it has none.
WStringView RemoveExtension(WStringView name) {
  for (unsigned int dot = name.GetSize(); dot > 0; --dot)
    if (name[dot - 1] == L'.') return {name.GetData(), dot - 1};
  return name;
}

/// The first entry of folder that is not a folder itself, in listing order
/// and hidden ones included; empty when there is none.
WString GetFirstFile(WStringView folder) {
  Reference<Directory> listing = Directory::Create(folder, true);
  bool isFolder = false;
  WString name;
  while (listing->GetNext(isFolder, name))
    if (!isFolder) return name;
  return WString();
}

}  // namespace

CString ResolveBundlePath(WStringView bundlePath) {
  while (bundlePath.GetSize() > 1 && bundlePath[bundlePath.GetSize() - 1] == L'/')
    bundlePath = {bundlePath.GetData(), bundlePath.GetSize() - 1};
  WString folder(bundlePath);
  folder.Append(WStringView(L"/Contents/MacOS/"));

  const WString name(RemoveExtension(GetFilePart(bundlePath)));
  WString binary(name);
  binary.Append(WStringView(L".bin"));
  const WString candidates[] = {name, binary, WString(L"PluginHooksVST"), GetFirstFile(folder)};
  for (const WString& candidate : candidates) {
    // An empty name would make the folder itself the executable.
    if (candidate.Empty()) continue;
    WString path(folder);
    path.Append(candidate.GetView());
    if (!Exists(path)) continue;
    CString executable;
    EncodeUTF8(path, executable);
    return executable;
  }
  return CString();
}

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
constinit System::DynamicLibrary* NullInstance<System::DynamicLibrary>::instance = &System::gNullDynamicLibrary;
}
