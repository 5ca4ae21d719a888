#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/gui/widgets/FilePanel.h"
#include "shell/DownloadManager.h"

// The download of a sound pack. Its client data is two wide texts, each a
// 16-bit count and that many little-endian 16-bit units: the product's name,
// then the folder the pack goes to. A count past the end of the data reads
// the units that are there.
//
// The pack's file name is the last component of the address's path, without
// query and fragment, percent-decoded as UTF-8. These names are refused
// (the download does not start):
//
//   name                         why
//   ---------------------------  ------------------------------------
//   empty (no path, "/" at end)  nothing to name the file
//   "." or ".."                  the folder itself or the one above
//   holding "/" (from "%2F")     a path into another folder
//   holding a control character  no file name of ours

namespace Plexa::Nimbus {

/// The download class of sound packs: the key of "SoundPack".
inline constexpr Vantor::Key32 kSoundPackClass{"SoundPack"};
/// Where the install-folder chooser starts: under the key of "InstallFolder".
inline constexpr Vantor::Key32 kInstallFolderSetting{"InstallFolder"};
inline constexpr Vantor::WStringView kCouldNotInstall{L"Could not install ", 18};
inline constexpr Vantor::WStringView kChooseInstallFolder{L"Select SoundPack Install Location", 33};
/// The usage event of an installed download, logged on every instance.
inline constexpr Vantor::CStringView kInstallEvent{"Nimbus/Shop/InstallSoundPack", 28};

struct SoundPackData {
  Vantor::WString name;
  Vantor::WString folder;
};

/// Reads both texts; a missing one is empty.
SoundPackData ReadSoundPackData(Vantor::ArrayViewOfType<const unsigned char> bytes);
/// Appends text in the client data's form.
void AppendSoundPackText(Vantor::Array<unsigned char>& bytes, Vantor::WStringView text);
/// The pack's file name for url (table above); empty when refused.
Vantor::WString GetSoundPackFileName(Vantor::CStringView url);

/// The confirmation, as a queued download starts: asks for the install
/// folder ("Select SoundPack Install Location", remembered under
/// "InstallFolder", at first the sound-packs folder) and appends it to
/// clientData. False, starting nothing, when the chooser is cancelled, the
/// name is refused, or the pack is in that folder already, which installs
/// it from there.
bool OnConfirmDownload(Vantor::Key32 classKey, Vantor::CStringView url, Vantor::Array<unsigned char>& clientData,
                       Vantor::GLX::FilePanel& panel = Vantor::GLX::GetSystemFilePanel());
/// The installer step, on the download manager's install task: copies the
/// downloaded file into the client data's folder (made with its parents)
/// under the pack's file name. False when the copy failed, which posts
/// "Could not install " and the file name, and fails the download.
bool PreInstallSoundPack(ORV::DownloadManager::Item& item, const Vantor::WString& dataPath, float& progress);
/// The done step, on the main thread: a completed item logs kInstallEvent
/// and its pack is installed from its folder; any other posts "Could not
/// install " and its file name.
void InstallSoundPack(ORV::DownloadManager::Item& item);

}  // namespace Plexa::Nimbus
