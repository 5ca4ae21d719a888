#include "framework/core/Dynamic.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/widgets/Menu.h"
#include "instrument/ui/Editor.h"
#include "instrument/ui/EditorPrivate.h"
#include "instrument/ui/RecentFiles.h"

// The File menu of an editor page:
//
//   Reset
//   Open >              Browse, a separator, the recent files newest first
//                       (not the module's own), else "No History" disabled
//   Save                always asks for a name
//   Save with Samples > Embed, Collate (only when the module refers to files)
//
// Without a file extension the module has no files: "Reset" alone.

namespace Plexa {

namespace {

using Vantor::GLX::Menu;
using Vantor::GLX::Object;
using Vantor::GLX::Text;

/// An entry that runs command when chosen.
Object& AddCommand(Menu& menu, Vantor::WStringView text, const Vantor::FnOfType<void()>& command) {
  Object& item = menu.AddItem(text, Text::kClipNone);
  Vantor::GLX::SetEventHandlerVoid(item, Vantor::GLX::MsgID::kMouseDown, command);
  return item;
}

void AddRecentFiles(Menu& open, const Vantor::Reference<Editor>& editor) {
  const Vantor::WString& current = editor->GetModule().GetFileName();
  const Vantor::Array<Vantor::WString> recent =
      RecentFiles::Read(RecentFiles::GetSettings(), editor->GetModule().OnGetClassID());
  bool added = false;
  for (unsigned int i = recent.GetSize(); i-- > 0;) {
    const Vantor::WString& path = recent[i];
    if (path == current) continue;
    AddCommand(open, Vantor::File::SplitFilename(path.GetView()).Get<1>(), [editor, path] { editor->Open(path.GetView()); });
    added = true;
  }
  if (!added) Vantor::GLX::Enable(open.AddItem(L"No History", Text::kClipNone), false);
}

}  // namespace

void Editor::PopulateFileMenu(Menu& menu) {
  const Vantor::Reference<Editor> editor(*this);
  AddCommand(menu, L"Reset", [editor] { editor->Reset(); });
  if (mModule->OnGetFileExtension().Empty()) return;
  Menu& open = menu.AddSubMenu(L"Open", Text::kClipNone);
  AddCommand(open, L"Browse", [editor] { editor->Open(); });
  open.AddSeparator();
  AddRecentFiles(open, editor);
  AddCommand(menu, L"Save", [editor] { editor->SaveAs(kPlain); });
  Nodal::Module::ResourceMap resources;
  mModule->CollectResources(resources);
  if (resources.Empty()) return;
  Menu& samples = menu.AddSubMenu(L"Save with Samples", Text::kClipNone);
  AddCommand(samples, L"Embed", [editor] { editor->SaveAs(kEmbed); });
  AddCommand(samples, L"Collate", [editor] { editor->SaveAs(kCollate); });
}

bool Editor::Private::PopulateMenu(Editor& editor, Vantor::GLX::Msg& msg) {
  using KeySetter = Vantor::Data::Detail::Setter<Vantor::Key32>;
  if (KeySetter::Get(msg, kContext, Vantor::Key32()) != kFileContext) return false;
  // The menu travels as an object, as popups hand theirs on.
  Object* menu = Vantor::Data::Detail::Setter<Object>::Get(msg, Vantor::GLX::Property::kMenu);
  if (menu && menu->IsA<Menu>()) editor.PopulateFileMenu(static_cast<Menu&>(*menu));
  return true;
}

void Editor::Private::StoreRecent(Nodal::Module& module, Vantor::WStringView path) {
  RecentFiles::Store(RecentFiles::GetSettings(), module.OnGetClassID(), path);
}

}  // namespace Plexa
