#include "framework/gui/widgets/FileDialogs.h"

#include "framework/core/Decoder.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/Path.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/system/Files.h"
#include "framework/system/Library.h"
#include "framework/system/Renderer.h"

namespace Vantor::GLX {

namespace {

using Places = Data::Detail::Setter<Array<unsigned char>>;

/// Where a chooser opens, and the name it suggests.
struct Start {
  WString folder;
  WString name;
};

WString Desktop() { return WString(System::GetPath(System::kFolderDesktop)); }

Start StartOf(WStringView path) {
  if (System::IsFolder(path)) return {WString(path), WString()};
  const auto parts = File::SplitFilename(path);
  const WStringView folder = parts.Get<0>();
  return {folder.Empty() ? Desktop() : File::GetNearestFolder(folder), WString(parts.Get<1>())};
}

/// On Linux x.WAV and x.wav are two files, so a case-blind match keeps the
/// user's spelling rather than naming another file.
bool IsListed(WStringView extension, ArrayViewOfType<const WString> extensions) {
  for (const WString& listed : extensions)
    if (listed.GetSize() == extension.GetSize() && EndsWith<AsciiCaseless>(listed.GetView(), extension)) return true;
  return false;
}

WString Save(FilePanel& panel, WStringView title, ArrayViewOfType<const WString> extensions, Start start) {
  const WStringView type = extensions.Empty() ? WStringView() : extensions[0].GetView();
  for (;;) {
    WString chosen = panel.ChooseSave(title, type, start.folder, start.name);
    if (!chosen || extensions.Empty() || IsListed(File::GetExtension(chosen), extensions)) return chosen;
    WString corrected = File::CorrectExtension(chosen, type);
    // The chooser asked only about the name as typed.
    if (!System::Exists(corrected) || panel.MayReplace(title, corrected)) return corrected;
    const auto parts = File::SplitFilename(corrected);
    start = {WString(parts.Get<0>()), WString(parts.Get<1>())};
  }
}

/// The chooser ran a modal loop of its own, which took the graphics context.
void ResumeGraphics() {
  if (Core::Desktop::Exists()) Core::desktop->GetRenderer().BeginAccess();
}

/// The place remembered under key; empty when there is none.
WString Remembered(Data::Dynamic& places, Key32 key) {
  WString place;
  if (const auto* stored = Places::Find(places, Places::AddressOf(key)))
    Data::Detail::Packer<WString>::Unpack(stored->GetValue(), place);
  return place;
}

void Remember(Data::Dynamic& places, Key32 key, WStringView place) {
  Array<unsigned char> bytes;
  if (Data::Detail::Packer<WString>::Pack(place, bytes)) Places::Set(places, key, bytes);
}

}  // namespace

WString ShowFileDialog(bool save, WStringView title, ArrayViewOfType<const WString> extensions, WStringView path,
                       FilePanel& panel) {
  Start start = StartOf(path);
  if (start.name && !extensions.Empty()) start.name = File::CorrectExtension(start.name, extensions[0]);
  WString chosen = save ? Save(panel, title, extensions, std::move(start))
                        : panel.ChooseOpen(title, extensions, start.folder, start.name);
  ResumeGraphics();
  return chosen;
}

WString ShowFileDialog(Data::Dynamic& places, Key32 key, bool save, WStringView title,
                       ArrayViewOfType<const WString> extensions, WStringView name, FilePanel& panel) {
  const auto parts = File::SplitFilename(name);
  WString path(parts.Get<0>());
  if (!path) path = Remembered(places, key);
  if (!path) path = Desktop();
  path.Append(parts.Get<1>());
  WString chosen = ShowFileDialog(save, title, extensions, path, panel);
  if (chosen) Remember(places, key, File::SplitFilename(chosen).Get<0>());
  return chosen;
}

WString ShowFolderDialog(WStringView title, WStringView path, FilePanel& panel) {
  WString chosen = panel.ChooseFolder(title, File::GetNearestFolder(path));
  ResumeGraphics();
  return chosen;
}

WString ShowFolderDialog(Data::Dynamic& places, Key32 key, WStringView title, WStringView path, FilePanel& panel) {
  WString start = Remembered(places, key);
  if (!start) start = WString(path);
  WString chosen = ShowFolderDialog(title, start, panel);
  if (chosen) Remember(places, key, chosen);
  return chosen;
}

}  // namespace Vantor::GLX
