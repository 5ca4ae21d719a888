/*
 * Fills the editor's context menu and ties each entry to a command. Insert reads the mouse
 * position back from the property bag when it is pressed, while Jump, Ramp and Clear capture their
 * step as the menu is built. Each handler holds a reference, so the editor lives as long as the
 * handlers do. Without structure editing the menu has just Copy, Paste and Randomise.
 */
#include "instrument/ui/TableEditorImpl.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/Menu.h"
#include "instrument/ui/OpenContextMenu.h"
#include "shell/Clipboard.h"

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
using PointSetter = Vantor::Data::Detail::Setter<GLX::Point>;

/// The entry runs command when it is pressed.
void SetCommand(GLX::Object& entry, const Vantor::FnOfType<void()>& command) {
  GLX::SetEventHandlerVoid(entry, GLX::MsgID::kMouseDown, command);
}

}  // namespace

void TableEditorImpl::OpenMenu(const GLX::Point& mouse) {
  PointSetter::Set(*this, kMousePosition, mouse);
  GLX::ContextMenu& menu = OpenContextMenu();
  const Vantor::Reference<TableEditorImpl> held(*this);
  if (IsStructureEditing()) {
    SetCommand(menu.AddItem(L"Insert", GLX::Text::kClipNone), [held] {
      held->Insert(PointSetter::Get(*held, kMousePosition, {0, 0}));
    });
    menu.AddSeparator();
    SetCommand(menu.AddItem(L"Select All", GLX::Text::kClipNone), [held] {
      held->SetSelection({0, held->GetShown().GetLength()});
      held->Realign();
    });
    SetCommand(menu.AddItem(L"Select None", GLX::Text::kClipNone), [held] {
      held->ClearSelection();
      held->Realign();
    });
    menu.AddSeparator();
    const int step = Snap(mouse.x);
    // Commands prefer a selection to the step pressed, so one that does not hold the step must go
    // first. A selection of 8 steps from 8 covers 8 to 15: a press at 16 gives 16 - 8 >= 8 and
    // clears it.
    if (const DSP::Table::Range* selection = GetSelection();
        selection && (step < selection->first || step - selection->first >= selection->second))
      ClearSelection();
    // Moved back to the start of its step, where the breakpoint that Find looks up sits.
    const int position = mTable->GetBounds(step).first;
    const bool ramp = mTable->Find(position)->ramp != 0;
    SetCommand(GLX::AddMenuOption(menu, L"Jump", !ramp), [held, position] { held->Flag(position, false); });
    SetCommand(GLX::AddMenuOption(menu, L"Ramp", ramp), [held, position] { held->Flag(position, true); });
    menu.AddSeparator();
    SetCommand(menu.AddItem(L"Clear", GLX::Text::kClipNone), [held, position] { held->Clear(position); });
    SetCommand(menu.AddItem(L"Slice", GLX::Text::kClipNone), [held] { held->Slice(); });
  }
  SetCommand(menu.AddItem(L"Copy", GLX::Text::kClipNone), [held] { held->Copy(); });
  GLX::Object& paste = menu.AddItem(L"Paste", GLX::Text::kClipNone);
  SetCommand(paste, [held] { held->Paste(); });
  // Tested once, as the menu is built.
  if (ORV::GetClipboard(kClipboardKey).GetSize() == 0) GLX::Enable(paste, false);
  SetCommand(menu.AddItem(L"Randomise", GLX::Text::kClipNone), [held] { held->Randomise(); });
}

}  // namespace Plexa
