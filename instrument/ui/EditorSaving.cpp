#include "framework/core/Dynamic.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/Path.h"
#include "framework/system/Files.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "instrument/app/Folders.h"
#include "instrument/engine/Label.h"
#include "instrument/ui/Editor.h"
#include "instrument/ui/EditorPrivate.h"
#include "instrument/ui/ExportAs.h"
#include "services/nimbus/ModuleMetaData.h"

// Saving an editor's module. The modes, the title after "Save " + noun, and
// what writes the file:
//
//   mode     title                                         writer
//   -------  --------------------------------------------  ----------------------------
//   plain    (nothing)                                     Module::Save, embedding off
//   embed    " with Samples Embedded: the samples go       Module::Save, embedding on
//             inside the file"
//   collate  " with Samples Collated: the samples are      Module::CollectAndSave
//             copied to a Samples folder beside it"
//
// The two modes with samples open the same dialog: its title is all that
// tells the user which one runs.
//
// A file is saved over in place only when it exists, has the module's
// extension and lies outside factory content, so a factory preset is never
// overwritten. Every path written becomes the newest recent file.

namespace Plexa {

namespace {

using Vantor::WString;
using Vantor::WStringView;

/// What follows "Save " + noun in the dialog's title, by mode.
constexpr WStringView kTitleEnds[] = {
    WStringView(),
    WStringView(L" with Samples Embedded: the samples go inside the file", 54),
    WStringView(L" with Samples Collated: the samples are copied to a Samples folder beside it", 76),
};

/// The folder part of path.
WStringView FolderOf(WStringView path) { return Vantor::File::SplitFilename(path).Get<0>(); }

bool MaySaveInPlace(const Engine::Module& module) {
  const WString& file = module.GetFileName();
  return Vantor::System::Exists(file.GetView()) &&
         Vantor::File::CheckExtension(file.GetView(), module.OnGetFileExtension()) &&
         !IsFactoryFolder(FolderOf(file.GetView()));
}

SaveFunction MakeWriter(Engine::Module& module, Editor::SaveMode mode) {
  const Vantor::Reference<Engine::Module> held(module);
  switch (mode) {
    case Editor::kPlain:
      return [held](WStringView path) { return held->Save(path, false); };
    case Editor::kEmbed:
      return [held](WStringView path) { return held->Save(path, true); };
    case Editor::kCollate:
      return [held](WStringView path) { return held->CollectAndSave(path); };
  }
  return SaveFunction();
}

}  // namespace

WString Editor::Private::GetPresetFolder(Engine::Module& module) {
  using Setter = Vantor::Data::Detail::Setter<PresetFolder, true>;
  if (PresetFolder* folder = Setter::Get(module, Vantor::Key32())) {
    if (folder->GetValue().IsSet()) return folder->GetValue()(module);
  }
  return GetUserPresetsFolder(*Nimbus::GetMetaData(module));
}

void Editor::Save() {
  if (MaySaveInPlace(*mModule)) {
    // Copied: saving makes the path the module's file name anew.
    const WString file(mModule->GetFileName());
    if (mModule->Save(file.GetView(), mModule->IsMonolith())) {
      Private::StoreRecent(*mModule, file.GetView());
      return;
    }
  }
  SaveAs(kPlain);
}

void Editor::Save(WStringView path) {
  if (!mModule->Save(path, mModule->IsMonolith())) {
    SaveAs(kPlain);
    return;
  }
  Private::StoreRecent(*mModule, path);
}

void Editor::SavePreset() { SaveAs(mModule->IsMonolith() ? kEmbed : kPlain); }

void Editor::SaveAs(SaveMode mode) {
  const SaveFunction writer = MakeWriter(*mModule, mode);
  if (!writer.IsSet()) return;
  WString title = MakeTitle(L"Save ");
  title.Append(kTitleEnds[mode]);
  const WString path = ExportAs(*mModule, title.GetView(), mModule->OnGetFileExtension(), writer);
  Private::StoreRecent(*mModule, path.GetView());
}

WString ExportAs(Engine::Module& module, WStringView title, WStringView extension, const SaveFunction& save) {
  const WString label = GetLabel(module, WStringView());
  const WString& file = module.GetFileName();
  const auto parts = Vantor::File::SplitFilename(file.GetView());
  const WStringView folder = parts.Get<0>();
  const WStringView name = parts.Get<1>();
  const WStringView shownName = name.Empty() ? label.GetView() : name;
  WString proposed;
  if (!Vantor::File::CheckExtension(file.GetView(), extension) || folder.Empty() || IsFactoryFolder(folder)) {
    proposed = Editor::Private::GetPresetFolder(module);
    Vantor::File::CreatePath(proposed.GetView());
    proposed.Append(shownName);
  } else {
    proposed = file;
  }
  const Vantor::Array<WString> types{WString(extension)};
  const WString path = Vantor::GLX::ShowFileDialog(true, title, types.GetView(), proposed.GetView());
  if (path.Empty() || !save(path.GetView())) return WString();
  return path;
}

}  // namespace Plexa
