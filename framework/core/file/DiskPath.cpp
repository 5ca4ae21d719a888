#include "framework/core/file/DiskPath.h"

#include "framework/core/StringHelpers.h"
#include "framework/core/file/Path.h"
#include "framework/system/Files.h"

namespace Vantor::File {

namespace {

bool IsAbsolute(WStringView path) noexcept { return !path.Empty() && path[0] == L'/'; }

/// Where the last component of path begins, past its "/"; 0 when it has none but the root's.
unsigned int LastComponent(WStringView path) noexcept {
  unsigned int end = path.GetSize();
  while (end > 1 && path[end - 1] == L'/') --end;
  while (end > 0 && path[end - 1] != L'/') --end;
  return end;
}

}  // namespace

WString ResolveOnDisk(WStringView path) {
  if (!IsAbsolute(path)) return WString();
  // The longest part that exists is resolved by the system; the rest, which
  // holds no link, is applied to it as written. The root always exists.
  unsigned int split = path.GetSize();
  WString real = System::ResolvePath(path);
  while (real.Empty() && split > 1) {
    const unsigned int start = LastComponent(WStringView(path.GetData(), split));
    split = start > 1 ? start - 1 : 1;
    real = System::ResolvePath(WStringView(path.GetData(), split));
  }
  if (split == path.GetSize()) return real;
  const unsigned int from = path[split] == L'/' ? split + 1 : split;
  const WString rest = ResolveRelativePath(CorrectDirectory(real.GetView()),
                                           WStringView(path.GetData() + from, path.GetSize() - from));
  return WString(RemoveStroke(rest.GetView()));
}

WString ResolveOnDiskInside(WStringView folder, WStringView path) {
  if (!IsAbsolute(folder)) return WString();
  const WString base = System::ResolvePath(folder);
  if (base.Empty()) return WString();
  WString named;
  if (!IsAbsolute(path)) named = CorrectDirectory(folder);
  named.Append(path);
  const WString real = ResolveOnDisk(named.GetView());
  if (real == base) return real;
  const WString inside = CorrectDirectory(base.GetView());
  return real.GetSize() > inside.GetSize() && StartsWith(real.GetView(), inside.GetView()) ? real : WString();
}

}  // namespace Vantor::File
