/*
 * Fills the editor's template menu and carries out its three commands, which clear the manager's
 * assignments, read them from a file or write them to one. A click on a menu item reaches its
 * command through a table of member pointers. Each command works through a short-lived
 * ControllerTemplates over the manager, which also supplies and remembers the template's path.
 * None of them touches the tree: they call Update and leave the rows to OnUpdate.
 */
#include "framework/core/WeakReference.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "instrument/ui/AssignmentEditorImpl.h"
#include "instrument/ui/ControllerTemplates.h"
#include "shell/Graphics.h"
#include "shell/Notifications.h"

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;

/// The caller's key of the notification a failed save raises.
constexpr Vantor::Key32 kTemplateNotSaved{"TemplateNotSaved"};
// The length is given by hand and counts the characters without the terminator, so it must change
// with the text.
constexpr Vantor::WStringView kNotSavedText{L"The template could not be saved", 31};

using Action = void (AssignmentEditorImpl::*)();
struct MenuEntry {
  const wchar_t* text;
  Action action;
};
// The menu shows the entries in this order; a new command needs only a row here and a member
// function that takes no arguments.
constexpr MenuEntry kMenuEntries[] = {
    {L"New", &AssignmentEditorImpl::ClearCCS},
    {L"Open", &AssignmentEditorImpl::OpenCCS},
    {L"Save", &AssignmentEditorImpl::SaveCCS},
};

Vantor::Array<Vantor::WString> Filter() {
  Vantor::Array<Vantor::WString> extensions;
  extensions.Append(Vantor::WString(ControllerTemplates::kExtension));
  return extensions;
}

/// Tells the user through the view that hosts notifications, or over the
/// editor itself when none above it takes them.
void Notify(GLX::Object& editor, Vantor::WStringView text) {
  if (ORV::EmitNotification(editor, text, kTemplateNotSaved)) return;
  const Vantor::Reference<ORV::Graphics, false> graphics(&ORV::Graphics::Aquire());
  ORV::ShowNotification(editor, text, *graphics->sheet);
}

}  // namespace

// Returns false for a message that carries no popup menu, so the caller can go on handling it.
bool AssignmentEditorImpl::OnTemplateMenu(GLX::Msg& msg) {
  GLX::Menu* menu = GLX::GetPopupMenu(msg);
  if (!menu) return false;
  // The menu may outlive the editor it opened from.
  const Vantor::Detail::WeakReference<GLX::Core::Object> self(*this);
  for (const MenuEntry& entry : kMenuEntries) {
    const Action action = entry.action;
    GLX::SetEventHandler(menu->AddItem(entry.text, GLX::Text::kClipNone), GLX::MsgID::kMouseDown,
                         [self, action](GLX::Object&, GLX::Msg&) {
                           GLX::Core::Object* editor = self.Get();
                           // The weak handle is typed as the base object, so the class is checked
                           // before the downcast that the member pointer call needs.
                           if (editor->IsA<AssignmentEditorImpl>()) (static_cast<AssignmentEditorImpl*>(editor)->*action)();
                           return true;
                         });
  }
  return true;
}

void AssignmentEditorImpl::ClearCCS() {
  ControllerTemplates(*mManager).Clear();
  Update();
}

void AssignmentEditorImpl::OpenCCS() {
  ControllerTemplates templates(*mManager);
  const Vantor::WString stored = templates.GetPath();
  const Vantor::WStringView folder = Vantor::File::SplitFilename(stored.GetView()).Get<0>();
  const Vantor::Array<Vantor::WString> extensions = Filter();
  const Vantor::WString chosen = GLX::ShowFileDialog(false, L"Open Template", extensions.GetView(), folder);
  if (chosen.Empty()) return;
  // A file that can't be read as a template ends the command here, so the remembered path stays
  // with the last template that did load.
  if (!templates.Read(Vantor::File::Open(chosen.GetView()).GetView())) return;
  templates.Remember(chosen.GetView());
  Update();
}

void AssignmentEditorImpl::SaveCCS() {
  Update();
  ControllerTemplates templates(*mManager);
  const Vantor::Array<Vantor::WString> extensions = Filter();
  const Vantor::WString chosen =
      GLX::ShowFileDialog(true, L"Save Template", extensions.GetView(), templates.GetPath().GetView());
  if (chosen.Empty()) return;
  // The extension is settled before writing, so the path written and the path remembered are the
  // same one, even if the user typed another ending.
  const Vantor::WString path = Vantor::File::CorrectExtension(chosen.GetView(), ControllerTemplates::kExtension);
  // Kept as it was: a clean name for a file that was never written would
  // tell the user the bindings are safe.
  if (!Vantor::File::Save(path.GetView(), templates.Write().GetView())) return Notify(*this, kNotSavedText);
  templates.Remember(path.GetView());
  Update();
}

}  // namespace Plexa
