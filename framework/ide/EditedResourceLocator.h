#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/file/FileSystem.h"
#include "framework/gui/widgets/FilePanel.h"

// Resources edited inside the running program live in the shell's global
// settings, three byte arrays per resource name N, each under the key of a
// prefix followed by N (djb2 over the 32-bit characters):
//
//   prefix               value
//   -------------------  -------------------------------------------------------
//   "IDE/Resource/Data"  the edited content, byte for byte
//   "IDE/Resource/Time"  the 64-bit time of the last edit in nanoseconds since
//                        1970, as file stamps count, little-endian; its first
//                        8 bytes count, a shorter entry reads as 0
//   "IDE/Resource/Path"  a local file linked to the resource: one 16-bit unit per
//                        character, no count, no terminator
//
// The entries outlast the process with the settings, and an edited copy
// stays in force until it is discarded, whether the IDE is on or not. The
// save dialog remembers its folder beside them, under "IDE/Resource/Folder"
// followed by N, in the same 16-bit packing as the link.

namespace Vantor::IDE::Detail {

/// The locator that serves edited resources in place of their normal
/// sources. The shell attaches it last, so the file system asks it first;
/// its key is that of "IDE".
class EditedResourceLocator final : public File::FileSystem::Locator {
  VANTOR_OBJECT_CLASS(EditedResourceLocator, File::FileSystem::Locator, "IDE::Detail::EditedResourceLocator")

  /// Over settings, which outlive the locator (the shell's global settings).
  explicit EditedResourceLocator(Data::Dynamic& settings) noexcept;

  /// An edited copy wins: it is served from memory with its Time entry (0
  /// without one), under the linked path when there is a link. Without a
  /// copy, a link whose file exists serves that file under the name asked
  /// for. Anything else is left to the next locator.
  bool OnOpen(WString& path, File::InStream& stream, std::uint64_t& time) const override;
  /// The wide-string-view property with the empty key: "IDE".
  void OnGetProperty2(Address address, void* value) override;

 private:
  Data::Dynamic& mSettings;
};

/// A new edited-resource locator over settings, detached; the caller takes
/// the first reference.
Reference<File::FileSystem::Locator> CreateEditedResourceLocator(Data::Dynamic& settings);

}  // namespace Vantor::IDE::Detail

namespace Vantor::IDE {

// What the Builder does with edited resources, on the settings of the IDE's
// Global; while the IDE is off there is nothing edited to act on. Main thread.

/// Whether name has an edited copy of at least one byte. An empty copy is
/// still served, as an empty resource.
bool HasEditedResource(WStringView name);
/// The local file linked to name, or name itself without a link.
WString GetResourceLocalPath(WStringView name);
/// Removes name's edited copy, its time and its link, and asks for a reload
/// pass: the pool then finds the resource at its normal source.
void DiscardEditedResource(WStringView name);
/// Links name to the local file at path: the locator serves that file for
/// name from then on, here and at the next start (an edited copy still
/// wins), and the next tick runs a reload pass.
void LinkResource(WStringView name, WStringView path);
/// Writes bytes to a file the user chooses in a save dialog titled "Save"
/// for the type of name's extension, name being the suggested file name,
/// and links name to that file in place of an edited copy, so the program
/// reads it where it went. The dialog starts in the folder of the last save
/// of name and remembers the new one. A dismissed dialog, or a file that
/// cannot be written, changes nothing.
void SaveResource(WStringView name, ArrayViewOfType<const unsigned char> bytes,
                  GLX::FilePanel& panel = GLX::GetSystemFilePanel());

/// text as the IDE's entries keep a path: one little-endian 16-bit unit per
/// character (its low 16 bits), no count, no terminator.
Array<unsigned char> PackUnits(WStringView text);

}  // namespace Vantor::IDE
