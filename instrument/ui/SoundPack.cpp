/*
 * Takes a sound pack from a queued address to an installed file: the confirmation picks the
 * folder, the installer step copies the download there, and the done step installs it from that
 * path. The steps share no variables. The folder travels in the client data, and each step works
 * the file name out again from the address, so the same address must always give the same name.
 */
#include "instrument/ui/SoundPack.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/system/Files.h"
#include "instrument/app/Folders.h"
#include "instrument/app/InstalledSoundPacks.h"
#include "instrument/engine/GlobalNotification.h"

#include <cstddef>

namespace Plexa::Nimbus {
namespace {

Vantor::WString ReadText(Vantor::Data::Decoder& decoder) {
  std::uint16_t count = 0;
  if (decoder.GetRemaining() < 2) return Vantor::WString();
  decoder.Read(&count, 2);
  // The smaller of the stated count and what is left: a count of 10 with 6 bytes remaining reads 3
  // units, and an odd last byte is not taken.
  const std::size_t units = decoder.GetRemaining() / 2 < count ? decoder.GetRemaining() / 2 : count;
  const unsigned char* bytes = decoder.Take(units * 2);
  Vantor::WString text;
  if (units) Vantor::Data::Detail::DecodeUnits(bytes, static_cast<unsigned int>(units), text);
  return text;
}

int HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The part of url from the first "/" of its path to before "?" or "#".
Vantor::CStringView PathOf(Vantor::CStringView url) {
  // The end is found first, so a "://" or "/" inside a query is never taken for part of the
  // address.
  unsigned int end = 0;
  while (end < url.GetSize() && url[end] != '?' && url[end] != '#') ++end;
  unsigned int start = 0;
  for (unsigned int at = 0; at + 2 < end; ++at)
    if (url[at] == ':' && url[at + 1] == '/' && url[at + 2] == '/') {
      start = at + 3;
      break;
    }
  while (start < end && url[start] != '/') ++start;
  return Vantor::CStringView(url.GetData() + start, end - start);
}

}  // namespace

SoundPackData ReadSoundPackData(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  Vantor::Data::Decoder decoder(bytes);
  SoundPackData data;
  data.name = ReadText(decoder);
  data.folder = ReadText(decoder);
  return data;
}

// Adds at the end, so the order of calls makes the layout: the name first, then the folder.
void AppendSoundPackText(Vantor::Array<unsigned char>& bytes, Vantor::WStringView text) {
  Vantor::Data::Encoder encoder(bytes);
  Vantor::Data::Detail::EncodeText(encoder, text);
}

Vantor::WString GetSoundPackFileName(Vantor::CStringView url) {
  const Vantor::CStringView path = PathOf(url);
  unsigned int from = path.GetSize();
  while (from > 0 && path[from - 1] != '/') --from;
  Vantor::CString name;
  for (unsigned int at = from; at < path.GetSize(); ++at) {
    char c = path[at];
    // "%20" becomes 2 * 16 + 0 = 32, a space. An escape that is cut short or has no hex digits
    // stays as plain text.
    if (c == '%' && at + 2 < path.GetSize() + 0 && HexValue(path[at + 1]) >= 0 && HexValue(path[at + 2]) >= 0) {
      c = static_cast<char>(HexValue(path[at + 1]) * 16 + HexValue(path[at + 2]));
      at += 2;
    }
    const unsigned char byte = static_cast<unsigned char>(c);
    // Tested after decoding, so "%2F" is refused although the split at "/" did not see it.
    if (byte < 0x20 || byte == 0x7F || c == '/') return Vantor::WString();
    name.Append(c);
  }
  if (name.GetSize() == 0 || name == Vantor::CStringView(".", 1) || name == Vantor::CStringView("..", 2))
    return Vantor::WString();
  Vantor::WString wide;
  // Decoded only once all bytes are collected, since one character can span several escapes, as
  // "%C3%A9" does.
  Vantor::DecodeUTF8(name.GetView(), wide);
  return wide;
}

bool OnConfirmDownload(Vantor::Key32 classKey, Vantor::CStringView url, Vantor::Array<unsigned char>& clientData,
                       Vantor::GLX::FilePanel& panel) {
  static_cast<void>(classKey);
  const Vantor::WString packs = GetSoundPacksFolder();
  Vantor::File::CreatePath(packs.GetView());
  const Vantor::WString folder = Vantor::GLX::ShowFolderDialog(GetGlobalSettings(), kInstallFolderSetting,
                                                               kChooseInstallFolder, packs.GetView(), panel);
  const Vantor::WString name = GetSoundPackFileName(url);
  if (folder.Empty() || name.Empty()) return false;
  Vantor::WString target(folder);
  // No separator is added, so the folder text has to end in one.
  target.Append(name.GetView());
  if (Vantor::System::Exists(target.GetView())) {
    Plexa::InstallSoundPack(target.GetView());
    return false;
  }
  // Comes last, so a refused or cancelled download leaves the client data as it was.
  AppendSoundPackText(clientData, folder.GetView());
  return true;
}

bool PreInstallSoundPack(ORV::DownloadManager::Item& item, const Vantor::WString& dataPath, float& progress) {
  static_cast<void>(progress);
  const SoundPackData data = ReadSoundPackData(item.clientData.GetView());
  const Vantor::WString name = GetSoundPackFileName(item.url.GetView());
  if (name.Empty() || data.folder.Empty()) return false;
  Vantor::File::CreatePath(data.folder.GetView());
  Vantor::WString target(data.folder);
  target.Append(name.GetView());
  if (Vantor::File::Copy(dataPath.GetView(), target.GetView())) return true;
  // The download manager runs no done step for a failed item, so the user
  // hears of it from here; the notification waits for the main thread.
  Vantor::WString text(kCouldNotInstall);
  text.Append(name.GetView());
  Plexa::PostGlobalNotification(text.GetView());
  return false;
}

void InstallSoundPack(ORV::DownloadManager::Item& item) {
  const Vantor::WString name = GetSoundPackFileName(item.url.GetView());
  if (item.status.load() == ORV::DownloadManager::kStatusCompleted) {
    Plexa::LogAnalyticsEvent(kInstallEvent);
    const SoundPackData data = ReadSoundPackData(item.clientData.GetView());
    Vantor::WString path(data.folder);
    path.Append(name.GetView());
    // The one way out without a notice: a usable name and a non-empty result from the install. The
    // event above is logged before this, so it also counts downloads whose install then fails.
    if (!name.Empty() && !Plexa::InstallSoundPack(path.GetView()).Empty()) return;
  }
  Vantor::WString text(kCouldNotInstall);
  text.Append(name.GetView());
  Plexa::PostGlobalNotification(text.GetView());
}

}  // namespace Plexa::Nimbus
