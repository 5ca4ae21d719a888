#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/file/FileSystem.h"
#include "framework/system/Library.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/Class.h"
#include "shell/tether/Product.h"

// Where content lives on disk and how the user's folder choices persist.
// Every folder path ends with "/" and is made by plain concatenation of the
// system folders (documents D, desktop, shared data A), the maker's name and
// fixed names:
//
//   function                       path
//   -----------------------------  ---------------------------------------------------
//   GetDefaultUserPath(false)      D Orvane/User Presets/
//   GetDefaultUserPath(true)       the user's plug-in folder, ~/.vst/
//   GetUserProjectsFolder          D Orvane/User Projects/ (made when missing)
//   GetSoundPacksFolder            D Orvane/SoundPacks/
//   GetAudioExportFolder default   D Orvane/Exported Audio/<product name>/
//   GetFactoryPresetsFolder        A <vendor>/<product name>/Factory Library/
//   GetDocumentationPath           A <vendor>/<product name>/Documentation/index.html,
//                                  else, when only it is there, the same below
//                                  share/ beside the application's folder (a
//                                  build's manual, or one installed elsewhere)
//
// Stored values, byte arrays, little-endian:
//
//   key                    store                  content                          absent or damaged
//   ---------------------  ---------------------  -------------------------------  -----------------------
//   kUserPaths[0]          global settings        content folders: 32-bit count,   documents, desktop
//   ("UserPaths")                                 per folder 16-bit count n of
//                                                 UTF-16 units and the n units
//   kUserPaths[1]          global settings        plug-in folders, the same form   no folders
//   ("VstPaths_64")
//   kAudioExportFolderKey  the product's settings  UTF-16 units, no count           the default above
//   kPlayerKey             global settings        bit 0 of the first byte          false
//
// Main thread; nothing is cached, every call composes its path again.

namespace Plexa {

/// The keys of the folder lists, indexed by the plug-in-folders flag.
inline constexpr Vantor::Key32 kUserPaths[2] = {Vantor::Key32("UserPaths"), Vantor::Key32("VstPaths_64")};
inline constexpr Vantor::Key32 kAudioExportFolderKey{0xe06e20d9u};
inline constexpr Vantor::Key32 kPlayerKey{0xca554e72u};

/// The folder a folder dialog offers for a new entry of the list.
Vantor::WString GetDefaultUserPath(bool pluginFolders);

/// The stored list in stored order; the defaults when nothing (or a list
/// that does not decode within its bytes) is stored.
Vantor::Array<Vantor::WString> GetUserFolders(Vantor::Data::Dynamic& settings, bool pluginFolders);
/// Stores the list and marks the search paths for a rebuild, which the
/// store's own notification runs while an instance exists.
void SetUserFolders(Vantor::Data::Dynamic& settings, bool pluginFolders,
                    Vantor::ArrayViewOfType<const Vantor::WString> folders);

/// The product record of engineClass's root; only while a shell library exists.
const tether::Product& GetProductOf(const Engine::Class& engineClass);
/// The name of that product; the root class's name while there is no shell library.
Vantor::WString GetProductName(const Engine::Class& engineClass);
/// The factory presets of that product; empty while there is no shell library.
Vantor::WString GetFactoryPresetsFolder(const Engine::Class& engineClass);
/// The product's folder under the system folder: the vendor and the product's name.
Vantor::WString GetAppFolder(const tether::Product& product, Vantor::System::Path folder);
Vantor::WString GetFactoryPresetsFolder(const tether::Product& product);
/// The manual of the product of engineClass's root.
Vantor::WString GetDocumentationPath(const Engine::Class& engineClass);
Vantor::WString GetUserProjectsFolder();
Vantor::WString GetSoundPacksFolder();

/// Where presets of every product are saved by default.
Vantor::WString GetUserCommonPresetsFolder();
/// The common presets folder with the company (left out when it is the
/// maker), product and bank of a module's metadata record below it. The
/// names come from presets, possibly downloaded, so a name that is empty,
/// "." or "..", or holds "/", "\" or a control character, is left out: the
/// folder never lies outside the common one.
Vantor::WString GetUserPresetsFolder(Vantor::Data::Dynamic& metadata);

/// Whether path is factory content: a cloud path (":"), a path in a sound
/// pack ("["), or one below the shared data folder, ignoring case.
bool IsFactoryFolder(Vantor::WStringView path);

/// An empty path stores an empty entry, which reads as the default.
void SetAudioExportFolder(tether::Product& product, Vantor::WStringView path);
Vantor::WString GetAudioExportFolder(tether::Product& product);

/// The shell library's global settings; the null property set while there
/// is no shell library.
Vantor::Data::Dynamic& GetGlobalSettings();
/// The shell library's file system, where the search paths and sound packs
/// are attached; the null file system while there is no shell library.
Vantor::File::FileSystem& GetFileSystem();

/// Whether the main view shows the player.
bool IsPlayer();

}  // namespace Plexa
