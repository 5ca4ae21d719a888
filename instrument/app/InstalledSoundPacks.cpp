/*
 * Keeps the list of installed sound packs in the shell's global settings. Reading prefers the
 * current entry and converts the legacy one in memory only; the converted list is stored when
 * InstallSoundPack adds its pack and writes the whole list back under the current key. The legacy
 * entry then matters only if the current one cannot be decoded.
 */
#include "instrument/app/InstalledSoundPacks.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Reference.h"
#include "instrument/app/GlobalImpl.h"
#include "instrument/engine/GlobalNotification.h"
#include "instrument/app/SoundPack.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

#include <utility>

namespace Plexa {

using Vantor::WString;
namespace Data = Vantor::Data;

namespace {

constexpr Vantor::WStringView kInstalled{L"Installed ", 10};

using LegacyList = Vantor::Sequence<Vantor::Key64, Data::Legacy<WString>>;

/// The list stored under key into list; false when there is none or it is damaged.
template <class List>
bool ReadList(Vantor::Data::Dynamic& settings, Vantor::Key32 key, List& list) {
  const ORV::Bytes* stored = ORV::FindSetting(settings, key);
  if (!stored) return false;
  Data::Decoder decoder(stored->GetValue().GetView());
  Data::Decode(decoder, list);
  return !decoder.IsFailed();
}

}  // namespace

InstalledSoundPacks GetInstalledSoundPacks() {
  InstalledSoundPacks installed;
  if (!ORV::Library::Exists()) return installed;
  Vantor::Data::Dynamic& settings = ORV::global->GetSettings();
  if (ReadList(settings, kInstalledSoundPacks, installed)) return installed;
  // A damaged list may have left some entries behind before decoding failed.
  installed.Clear();
  LegacyList legacy;
  if (!ReadList(settings, kLegacyInstalledSoundPacks, legacy)) return installed;
  // The cast keeps the low half of the 64-bit key: 0x100000005 becomes 5.
  for (auto& entry : legacy)
    installed.Retrieve(Vantor::Key32(static_cast<unsigned int>(entry.key.GetValue()))) = std::move(entry.value);
  return installed;
}

WString InstallSoundPack(Vantor::WStringView path) {
  // The pack is opened to check the file and to learn its names; only its path is stored.
  const Vantor::Reference<SoundPack> pack(new (Vantor::Heap{}) SoundPack(path));
  if (!pack->Status() || !ORV::Library::Exists()) return WString();
  InstalledSoundPacks installed = GetInstalledSoundPacks();
  installed.Retrieve(Vantor::Key32(pack->GetVolumeName().GetView())) = WString(path);
  Vantor::Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  Data::Encode(encoder, installed);
  // Nothing has been changed up to here, so a failure leaves the stored list as it was.
  if (encoder.IsFailed()) return WString();
  // Set before the store, whose notification rebuilds the search paths: the
  // pack is there as soon as it is installed.
  g_pathschanged = true;
  ORV::StoreSetting(ORV::global->GetSettings(), kInstalledSoundPacks, std::move(bytes));
  WString notification(kInstalled);
  notification.Append(pack->GetName().GetView());
  PostGlobalNotification(notification.GetView());
  return pack->GetVolumeName();
}

}  // namespace Plexa
