/*
 * Moves a file into the trash as a pair of entries, the file itself and a text that records its
 * former path and the time. MoveToTrash picks a name free in both folders, saves the text from
 * MakeTrashInfo, then renames the file into place. Paths are built by plain joining, so the trash
 * path passed in must end in "/".
 */
#include "instrument/ui/FileBrowserTrash.h"

#include "framework/core/Conversions.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/WholeFile.h"
#include "framework/system/Files.h"
#include "framework/system/Library.h"

#include <ctime>

namespace Plexa::Detail {

namespace {

using Vantor::CString;
using Vantor::WString;
using Vantor::WStringView;

constexpr WStringView kTrash{L"Trash/", 6};
constexpr WStringView kFiles{L"files/", 6};
constexpr WStringView kInfo{L"info/", 5};
constexpr WStringView kInfoExtension{L".trashinfo", 10};
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~' || c == '/';
}

// Escapes bytes, not characters: a space becomes "%20", and "é", two bytes in UTF-8, becomes
// "%C3%A9".
void AppendEscaped(CString& out, WStringView path) {
  CString utf8;
  Vantor::EncodeUTF8(path, utf8);
  for (const char c : utf8) {
    // Plain char may be signed; a negative value shifted right would index before the start of
    // kHexDigits.
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      out.Append(c);
      continue;
    }
    out.Append('%');
    out.Append(kHexDigits[byte >> 4]);
    out.Append(kHexDigits[byte & 15]);
  }
}

/// name, or for number n > 0 the stem, a space, n and the extension.
WString Numbered(WStringView name, unsigned int number) {
  // "Loop.wav" with number 2 gives "Loop 2.wav"; a name without an extension gets no dot.
  if (number == 0) return WString(name);
  const auto parts = Vantor::File::SplitExtension(name);
  WString numbered(parts.Get<0>());
  numbered.Append(L' ');
  numbered.Append(Vantor::ToWString(number).GetView());
  if (!parts.Get<1>().Empty()) {
    numbered.Append(L'.');
    numbered.Append(parts.Get<1>());
  }
  return numbered;
}

WString Join(WStringView a, WStringView b, WStringView c = {}) {
  WString joined(a);
  joined.Append(b);
  joined.Append(c);
  return joined;
}

}  // namespace

WString GetTrashFolder() { return Join(Vantor::System::GetPath(Vantor::System::kFolderUserData).GetView(), kTrash); }

CString MakeTrashInfo(WStringView path, std::int64_t seconds) {
  CString info("[Trash Info]\nPath=");
  AppendEscaped(info, path);
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  // Fills the caller's own struct, so no buffer shared between threads is involved.
  localtime_r(&when, &local);
  char date[32];
  const std::size_t length = std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  info.Append(Vantor::CStringView("\nDeletionDate="));
  info.Append(Vantor::CStringView(date, static_cast<unsigned int>(length)));
  info.Append('\n');
  return info;
}

bool MoveToTrash(WStringView path, WStringView trash, std::int64_t seconds) {
  const WString files = Join(trash, kFiles);
  const WString infos = Join(trash, kInfo);
  // Each fails harmlessly when the folder is there already.
  Vantor::System::CreateDirectory(trash);
  // The trash folder has to exist before the two folders inside it can be made.
  Vantor::System::CreateDirectory(files);
  Vantor::System::CreateDirectory(infos);
  const WStringView name = Vantor::File::SplitFilename(path).Get<1>();
  // A path ending in a stroke has no file name to file it under.
  if (name.Empty()) return false;
  for (unsigned int number = 0;; ++number) {
    const WString entry = Numbered(name, number);
    const WString target = Join(files, entry);
    const WString info = Join(infos, entry, kInfoExtension);
    // Both entries must be free, because they share one name: if just the info for "Loop.wav"
    // exists, the file still goes on to "Loop 1.wav".
    if (Vantor::System::Exists(target) || Vantor::System::Exists(info)) continue;
    // Records the full former path, not the numbered entry name.
    const CString text = MakeTrashInfo(path, seconds);
    if (!Vantor::File::Save(info, Vantor::ArrayViewOfType<const unsigned char>(
                                      reinterpret_cast<const unsigned char*>(text.GetData()), text.GetSize())))
      return false;
    if (Vantor::System::RenameUnlocked(path, target)) return true;
    // The file did not move, so its info would describe an entry that is not there.
    Vantor::System::Delete(info);
    return false;
  }
}

}  // namespace Plexa::Detail
