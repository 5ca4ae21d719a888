#include "framework/system/linux/Mounts.h"

#include "framework/core/UTF8.h"

#include <cstring>
#include <utility>

namespace Vantor::System::Linux {

namespace {

/// File system types that are interfaces of the kernel, not storage.
constexpr const char* kKernelTypes[] = {"autofs",    "binfmt_misc", "bpf",      "cgroup",   "cgroup2",    "configfs",
                                        "debugfs",   "devpts",      "devtmpfs", "efivarfs", "fusectl",    "hugetlbfs",
                                        "mqueue",    "nsfs",        "proc",     "pstore",   "rpc_pipefs", "securityfs",
                                        "selinuxfs", "sysfs",       "tracefs"};

/// Folders whose mounts belong to the system; removable media mount below
/// /run/media, which is not one of them.
constexpr const char* kSystemFolders[] = {"/proc", "/sys", "/dev", "/run", "/snap", "/boot"};
constexpr char kMediaFolder[] = "/run/media";

bool Equal(CStringView text, const char* other) {
  const CStringView view(other);
  return text.GetSize() == view.GetSize() && std::memcmp(text.GetData(), view.GetData(), view.GetSize()) == 0;
}

/// Whether path is folder or lies below it.
bool IsIn(CStringView path, const char* folder) {
  const CStringView prefix(folder);
  if (path.GetSize() < prefix.GetSize() || std::memcmp(path.GetData(), prefix.GetData(), prefix.GetSize()) != 0)
    return false;
  return path.GetSize() == prefix.GetSize() || path[prefix.GetSize()] == '/';
}

bool HasHiddenName(CStringView path) {
  for (unsigned int i = 0; i + 1 < path.GetSize(); ++i)
    if (path[i] == '/' && path[i + 1] == '.') return true;
  return false;
}

bool IsSystemMount(CStringView folder, CStringView type) {
  for (const char* kernelType : kKernelTypes)
    if (Equal(type, kernelType)) return true;
  if (IsIn(folder, kMediaFolder)) return false;
  for (const char* systemFolder : kSystemFolders)
    if (IsIn(folder, systemFolder)) return true;
  return HasHiddenName(folder);
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

/// The field with its octal escapes turned back into bytes.
CString Unescape(CStringView field) {
  CString text;
  for (unsigned int i = 0; i < field.GetSize(); ++i) {
    const bool escaped = field[i] == '\\' && i + 3 < field.GetSize() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
                         IsOctal(field[i + 2]) && IsOctal(field[i + 3]);
    if (escaped) {
      text.Append(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
      continue;
    }
    text.Append(field[i]);
  }
  return text;
}

/// Splits a line at spaces into at most count fields; returns how many it found.
unsigned int SplitFields(CStringView line, CStringView* fields, unsigned int count) {
  unsigned int found = 0;
  unsigned int start = 0;
  for (unsigned int i = 0; i <= line.GetSize() && found < count; ++i) {
    if (i < line.GetSize() && line[i] != ' ') continue;
    if (i > start) fields[found++] = {line.GetData() + start, i - start};
    start = i + 1;
  }
  return found;
}

MountedVolume MakeVolume(CStringView folder) {
  MountedVolume volume;
  unsigned int end = folder.GetSize();
  while (end > 1 && folder[end - 1] == '/') --end;
  unsigned int start = end;
  while (start > 0 && folder[start - 1] != '/') --start;
  if (start == end)
    volume.name = L"/";
  else
    DecodeUTF8({folder.GetData() + start, end - start}, volume.name);
  DecodeUTF8({folder.GetData(), end}, volume.path);
  if (volume.path.Empty() || volume.path.GetLast() != L'/') volume.path.Append(L'/');
  return volume;
}

bool Contains(const Array<MountedVolume>& volumes, const WString& path) {
  for (const MountedVolume& volume : volumes)
    if (volume.path == path) return true;
  return false;
}

}  // namespace

Array<MountedVolume> ParseMountTable(CStringView table) {
  Array<MountedVolume> volumes;
  unsigned int start = 0;
  for (unsigned int i = 0; i <= table.GetSize(); ++i) {
    if (i < table.GetSize() && table[i] != '\n') continue;
    CStringView fields[3];
    const CStringView line{table.GetData() + start, i - start};
    start = i + 1;
    if (SplitFields(line, fields, 3) < 3) continue;
    const CString folder = Unescape(fields[1]);
    if (folder.Empty() || folder[0] != '/' || IsSystemMount(folder.GetView(), fields[2])) continue;
    MountedVolume volume = MakeVolume(folder.GetView());
    if (!Contains(volumes, volume.path)) volumes.Append(std::move(volume));
  }
  if (!Contains(volumes, WString(L"/"))) volumes.Insert(0, MakeVolume(CStringView("/")));
  return volumes;
}

}  // namespace Vantor::System::Linux
