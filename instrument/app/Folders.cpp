/*
 * Composes the folders where presets, projects, sound packs, exports and manuals live, and keeps
 * the user's folder choices as encoded bytes in settings. Paths are built by appending, so a
 * folder passed from one helper to the next must end in "/". Functions that need the shell library
 * mostly test for it first and fall back to the class name, an empty path or a null object;
 * GetProductOf and GetUserPresetsFolder make no such test, and the first needs the library to
 * exist.
 */
#include "instrument/app/Folders.h"

#include "framework/core/Conversions.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/Constants.h"
#include "framework/core/file/Folder.h"
#include "framework/system/Files.h"
#include "instrument/app/GlobalImpl.h"
#include "services/nimbus/RecordKeys.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/Vendor.h"
#include "shell/tether/ProductPath.h"

#include <utility>

namespace Plexa {

using Vantor::Array;
using Vantor::WString;
using Vantor::WStringView;
namespace System = Vantor::System;

// Pins the hashes the lists are stored under: if a name or the hash function changed, lists
// already in the settings would no longer be found, so the build stops instead.
static_assert(kUserPaths[0] == Vantor::Key32(0x2f859544u) && kUserPaths[1] == Vantor::Key32(0x6745a5abu));

namespace {

// Each length is written by hand and must match its literal without the terminator: "User Presets"
// is 12. Change both together.
constexpr WStringView kUserPresets{L"User Presets", 12};
constexpr WStringView kUserProjects{L"User Projects", 13};
constexpr WStringView kFactoryLibrary{L"Factory Library", 15};
constexpr WStringView kSoundPacks{L"SoundPacks", 10};
constexpr WStringView kExportedAudio{L"Exported Audio", 14};
constexpr WStringView kDocumentation{L"Documentation/index.html", 24};
/// Below the home folder on Linux, where the platform keeps user plug-ins elsewhere.
constexpr WStringView kPluginFolder{L".vst/", 5};

/// folder + name + "/".
WString Below(WStringView folder, WStringView name) {
  WString path(folder);
  path.Append(name);
  path.Append(L'/');
  return path;
}

/// D Orvane/<name>/.
WString InMakersDocuments(WStringView name) {
  return Below(Below(System::GetPath(System::kFolderDocuments), ORV::kOrvane), name);
}

/// A metadata name that may stand as one folder of a path.
bool IsFolderName(const WString& name) {
  // An unfit name is refused whole, not cleaned: "a/b" is dropped, never turned into "ab". The
  // test c >= 0 keeps negative values, possible where wchar_t is signed, from counting as control
  // characters.
  if (name.Empty() || name == WStringView(L".", 1) || name == Vantor::File::kParent) return false;
  for (const wchar_t c : name)
    if (c == L'/' || c == L'\\' || (c >= 0 && c < 0x20) || c == 0x7F) return false;
  return true;
}

// An absent value gives an empty text, which IsFolderName then refuses. The size is passed along,
// so the bytes need no terminator.
WString MetadataText(Vantor::Data::Dynamic& metadata, Vantor::Key32 key) {
  const ORV::Bytes* value = ORV::FindSetting(metadata, key);
  if (!value) return WString();
  const Array<unsigned char>& bytes = value->GetValue();
  return Vantor::ToWString(Vantor::CStringView(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()));
}

/// The manual in share/ beside the application's folder: where a build
/// writes it beside product/, and where an install under any prefix puts it
/// beside bin/.
WString BesideTheApplication(const tether::Product& product) {
  const WString& shared = System::GetPath(System::kFolderSharedData);
  // This path must begin with shared, because that many characters are skipped below:
  // "/usr/share/V/P/" with a shared folder "/usr/share/" leaves "V/P/".
  const WString installed = GetAppFolder(product, System::kFolderSharedData);
  WString path(System::GetPath(System::kFolderApplication));
  while (!path.Empty() && path.GetLast() != L'/') path.Pop();
  path.Append(WStringView(L"share/", 6));
  // The product's own folders, as they stand below the shared-data folder.
  path.Append(WStringView(installed.GetData() + shared.GetSize(), installed.GetSize() - shared.GetSize()));
  path.Append(kDocumentation);
  return path;
}

}  // namespace

WString GetDefaultUserPath(bool pluginFolders) {
  if (!pluginFolders) return InMakersDocuments(kUserPresets);
  WString folder = System::GetHomeFolder();
  folder.Append(kPluginFolder);
  return folder;
}

Array<WString> GetUserFolders(Vantor::Data::Dynamic& settings, bool pluginFolders) {
  if (const ORV::Bytes* stored = ORV::FindSetting(settings, kUserPaths[pluginFolders])) {
    Array<WString> folders;
    Vantor::Data::Decoder decoder(stored->GetValue().GetView());
    Vantor::Data::Decode(decoder, folders);
    // A list that decodes is returned even when it is empty, so a user who removed every folder
    // does not get the defaults back; a half-read one is thrown away.
    if (!decoder.IsFailed()) return folders;
  }
  if (pluginFolders) return Array<WString>();
  return Array<WString>{WString(System::GetPath(System::kFolderDocuments)),
                        WString(System::GetPath(System::kFolderDesktop))};
}

void SetUserFolders(Vantor::Data::Dynamic& settings, bool pluginFolders,
                    Vantor::ArrayViewOfType<const WString> folders) {
  // Raised before the store, whose notification runs the rebuild: with the flag still clear,
  // RebuildPaths would return without doing anything. If encoding fails, the stored list stays as
  // it was.
  g_pathschanged = true;
  Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Vantor::Data::Encode(encoder, folders);
  if (encoder.IsFailed()) return;
  ORV::StoreSetting(settings, kUserPaths[pluginFolders], std::move(bytes));
}

WString GetAppFolder(const tether::Product& product, System::Path folder) {
  return tether::Detail::GetPath(folder, product);
}

WString GetFactoryPresetsFolder(const tether::Product& product) {
  return Below(GetAppFolder(product, System::kFolderSharedData), kFactoryLibrary);
}

const tether::Product& GetProductOf(const Engine::Class& engineClass) {
  const Engine::Class& root = engineClass.GetRoot();
  return ORV::global->RetrieveProduct(root.GetID(), Vantor::ToCString(ORV::kOrvane).GetView(),
                                      Vantor::ToCString(root.GetName()).GetView());
}

WString GetProductName(const Engine::Class& engineClass) {
  if (!ORV::Library::Exists()) return WString(engineClass.GetRoot().GetName());
  return Vantor::ToWString(GetProductOf(engineClass).GetName().GetView());
}

WString GetFactoryPresetsFolder(const Engine::Class& engineClass) {
  if (!ORV::Library::Exists()) return WString();
  return GetFactoryPresetsFolder(GetProductOf(engineClass));
}

WString GetDocumentationPath(const Engine::Class& engineClass) {
  if (!ORV::Library::Exists()) return WString();
  const tether::Product& product = GetProductOf(engineClass);
  WString installed = GetAppFolder(product, System::kFolderSharedData);
  installed.Append(kDocumentation);
  if (System::Exists(installed.GetView())) return installed;
  const WString beside = BesideTheApplication(product);
  // When neither file is there the installed path is returned, so a non-empty result is no proof
  // that the manual exists.
  return System::Exists(beside.GetView()) ? beside : installed;
}

WString GetUserProjectsFolder() {
  WString folder = InMakersDocuments(kUserProjects);
  Vantor::File::CreatePath(folder);
  return folder;
}

WString GetSoundPacksFolder() { return InMakersDocuments(kSoundPacks); }

WString GetUserCommonPresetsFolder() { return GetDefaultUserPath(false); }

WString GetUserPresetsFolder(Vantor::Data::Dynamic& metadata) {
  Array<WString> parts;
  WString company = MetadataText(metadata, Nimbus::kCompany);
  if (!(company == ORV::kOrvane)) parts.Append(std::move(company));
  parts.Append(MetadataText(metadata, Nimbus::kProduct));
  parts.Append(MetadataText(metadata, Nimbus::kBank));
  // Company "Foo", product "Synth" and bank "Bass" end in "User Presets/Foo/Synth/Bass/"; with an
  // unfit bank the end is "Foo/Synth/". When no name is usable the common folder is returned
  // early, which avoids a second "/" at its end.
  Array<WString> names;
  for (WString& part : parts)
    if (IsFolderName(part)) names.Append(std::move(part));
  WString folder = GetUserCommonPresetsFolder();
  if (names.Empty()) return folder;
  folder.Append(Vantor::Merge<wchar_t>(names.GetView(), L'/').GetView());
  folder.Append(L'/');
  return folder;
}

bool IsFactoryFolder(WStringView path) {
  if (path.Empty()) return false;
  if (path[0] == L':' || path[0] == L'[') return true;
  return Vantor::StartsWith<Vantor::FoldedMatch>(path, System::GetPath(System::kFolderSharedData).GetView());
}

void SetAudioExportFolder(tether::Product& product, WStringView path) {
  Array<unsigned char> bytes;
  Vantor::Data::Detail::Packer<WString>::Pack(path, bytes);
  ORV::BytesSetter::Set(product.GetSettings(), kAudioExportFolderKey, bytes);
}

WString GetAudioExportFolder(tether::Product& product) {
  WString folder;
  if (const ORV::Bytes* stored = ORV::FindSetting(product.GetSettings(), kAudioExportFolderKey))
    Vantor::Data::Detail::Packer<WString>::Unpack(stored->GetValue().GetView(), folder);
  // A missing setting, an empty entry and bytes that unpack to nothing all lead to the default.
  if (!folder.Empty()) return folder;
  return Below(InMakersDocuments(kExportedAudio), Vantor::ToWString(product.GetName().GetView()));
}

Vantor::Data::Dynamic& GetGlobalSettings() {
  // The null object lets callers such as CheckFeature and IsPlayer read settings without testing
  // for the library themselves.
  if (!ORV::Library::Exists()) return *Vantor::Detail::NullOf<Vantor::File::PropertySet>();
  return ORV::global->GetSettings();
}

Vantor::File::FileSystem& GetFileSystem() {
  if (!ORV::Library::Exists()) return *Vantor::Detail::NullOf<Vantor::File::FileSystem>();
  return ORV::global->GetFileSystem();
}

bool IsPlayer() { return ORV::ReadBoolSetting(GetGlobalSettings(), kPlayerKey, false); }

}  // namespace Plexa
