/*
 * Answers the messages a control receives: a right press opens a context menu, a drag passing over
 * is accepted or refused, and a drop is announced with the ids of both sides. Menu commands run
 * after the function that added them has returned, so they capture references that keep their
 * objects alive, or copies. Value changes go through the control's BeginEdit, open transaction and
 * EndEdit, while assignments go through the main view's AssignmentEditor and its manager.
 */
#include "instrument/ui/ControlMenu.h"

#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/FindAncestor.h"
#include "framework/system/Platform.h"
#include "instrument/engine/Module.h"
#include "instrument/ui/AssignmentEditor.h"
#include "instrument/ui/DragManager.h"
#include "instrument/ui/FrameworkStyle.h"
#include "instrument/ui/MainView.h"
#include "instrument/ui/ModulationDrag.h"
#include "instrument/ui/OpenContextMenu.h"
#include "instrument/ui/SetValueBox.h"
#include "instrument/ui/ValueDisplay.h"
#include "shell/Highlight.h"

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
using Manager = Engine::AssignmentManager;

constexpr Vantor::Key32 kValueEdit{"ValueEdit"};
constexpr Vantor::Key32 kDragOver{"DragOver"};
constexpr float kHighlightSeconds = 1.0f;

/// The assignment rows of the menu, by type.
struct AssignmentRow {
  // Shown while the parameter has no assignment of this type.
  const wchar_t* entry;
  // Follows "Unassign " and precedes the source's number.
  const wchar_t* assigned;
};
// The position in this table doubles as the Manager::Type value passed to GetSource and Assign,
// and RowCount drops rows from the end, so the automation row has to stay last.
constexpr AssignmentRow kRows[2] = {{L"Start MIDI Learn", L"MIDI CC"}, {L"Assign Automation ID", L"Automation ID P"}};

/// Host automation exists only inside a plug-in host.
unsigned int RowCount() { return Vantor::System::kApplicationType == 0 ? 1u : 2u; }

// Serves as the "not found" answer of the style query in AcceptsDrag, compared by address.
GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

void SetCommand(GLX::Object& item, const Vantor::FnOfType<void()>& run) {
  GLX::SetEventHandlerVoid(item, GLX::MsgID::kMouseDown, run);
}

// The menu's lookup and the editor's Select both build their address here, so they name the same
// parameter.
Vantor::Reference<Engine::ParamAddress> AddressOf(Manager& manager, const Control& control) {
  return Engine::ParamAddress::Create(manager.GetModule(), control.GetComponent(), control.GetIndex());
}

// BeginEdit fills the edit, so with a selection the reset reaches each module it opened, not just
// this control's.
void SetToDefault(Control& control) {
  control.BeginEdit();
  control.RetrieveEdit().Reset();
  control.EndEdit();
}

void Apply(Vantor::WStringView text, Control& control, const Nodal::Param::Properties& description) {
  // The text is parsed with the description captured when the box opened, not with the one the
  // control may be bound to by now.
  const DSP::Integral32 value = description.FromValueLabel(text);
  control.BeginEdit();
  PerformEdit(control, value);
  control.EndEdit();
  // The display is skipped when the control no longer sits under a main view.
  if (MainView* view = GLX::Core::FindAncestor<MainView>(control)) view->GetValueDisplay().Display(description, value);
}

void StartSetValue(Control& control) {
  // Tested again although the menu item is only added while connected, since the control may be
  // disconnected before the item is pressed.
  if (!control.IsConnected()) return;
  const Nodal::Param::Allocation& allocation = control.GetComponent().GetAllocation();
  const Vantor::Reference<Nodal::Param::Properties> description(allocation.GetDescription(control.GetIndex()));
  const Vantor::WString text = description->GetValueLabel(allocation.GetValue(control.GetIndex()));
  // The box calls back after this function has returned, so control and description are both held
  // by the callback.
  const Vantor::Reference<Control> held(control);
  BeginSetValue(Detail::FrameworkStyle(kValueEdit), control, description->GetName(), text,
                [held, description](Vantor::WStringView entered) { Apply(entered, *held, *description); });
}

// The final call takes no parameter address, so the editor must have its view set and the address
// selected before it.
void Assign(MainView& view, Control& control, Manager::Type type) {
  AssignmentEditor& editor = view.GetAssignmentEditor();
  editor.SetView(type);
  view.ShowSidePane(editor);
  editor.Select(AddressOf(editor.GetManager(), control));
  if (type == Manager::kHostAutomation)
    editor.AssignAutomationID(false);
  else
    editor.StartMidiLearn(false);
}

// A MIDI source numbered 7 gives "Unassign MIDI CC7".
Vantor::WString UnassignText(const AssignmentRow& row, Manager::Source source) {
  Vantor::WString text(L"Unassign ");
  text.Append(Vantor::WStringView(row.assigned));
  text.Append(Vantor::ToWString(source.GetNumber()).GetView());
  return text;
}

void AddAssignmentRows(GLX::Menu& menu, MainView& view, Control& control) {
  menu.AddSeparator();
  const Vantor::Reference<Manager> manager(view.GetAssignmentEditor().GetManager());
  const Vantor::Reference<Engine::ParamAddress> address = AddressOf(*manager, control);
  const Vantor::Reference<MainView> heldView(view);
  const Vantor::Reference<Control> held(control);
  for (unsigned int type = 0; type < RowCount(); ++type) {
    const AssignmentRow& row = kRows[type];
    if (const Manager::Source* source = manager->GetSource(type, *address)) {
      // The pointer leads into the manager's data, which may change before the item is pressed, so
      // the command captures a copy.
      const Manager::Source assigned = *source;
      SetCommand(menu.AddItem(UnassignText(row, assigned).GetView(), GLX::Text::kClipNone),
                 [manager, assigned] { manager->Unassign(assigned); });
      continue;
    }
    SetCommand(menu.AddItem(Vantor::WStringView(row.entry), GLX::Text::kClipNone), [heldView, held, type] {
      Assign(*heldView, *held, static_cast<Manager::Type>(type));
    });
  }
}

void AddOwnItems(GLX::Menu& menu, MainView& view, Control& control) {
  if (!control.IsConnected()) return;
  const Vantor::Reference<Control> held(control);
  SetCommand(menu.AddItem(L"Reset", GLX::Text::kClipNone), [held] { SetToDefault(*held); });
  SetCommand(menu.AddItem(L"Set Value", GLX::Text::kClipNone), [held] { StartSetValue(*held); });
  const Nodal::Module& module = control.GetComponent().GetModule();
  // Only parameters of the very module the view shows can be assigned; a control on another
  // module's component gets just Reset and Set Value.
  if (module.IsA<Engine::Module>() && &module == &view.GetModule()) AddAssignmentRows(menu, view, control);
}

/// The parents' entries, set apart from the control's own by a separator.
void AddParentItems(GLX::Menu& menu, Control& control) {
  // Noted before the parents add their entries, as it marks the border. The separator is created
  // afterwards and moved there, and is left out when Emit returns false or the menu was empty.
  GLX::Core::Object* last = menu.GetContent().GetFirst();
  if (!ControlMenuMsg::Emit(control, control, menu) || !last) return;
  menu.AddSeparator().InsertAfter(*last);
}

// Returns true even without a main view, so a right press never goes on to the base handler.
bool OpenMenu(Control& control) {
  MainView* view = GLX::Core::FindAncestor<MainView>(control);
  if (!view) return true;
  GLX::ContextMenu& menu = OpenContextMenu();
  AddOwnItems(menu, *view, control);
  AddParentItems(menu, control);
  return true;
}

bool AcceptsDrag(Control& control, GLX::Object& dragged) {
  GLX::Style& highlight = control.GetAppliedStyle().QueryChildByID(kDragOver, NullStyle());
  // A style without a "DragOver" child sets no visualisation; acceptance is decided separately
  // below.
  if (&highlight != &NullStyle()) {
    const Vantor::Reference<GLX::Style> style(highlight);
    // Weak, so that the stored visualisation does not keep its own control alive.
    const Vantor::Detail::WeakReference<GLX::Core::Object> target(static_cast<GLX::Core::Object&>(control));
    DragManager::SetDragOverVisualisation(control, [style, target]() -> GLX::Animation& {
      return ORV::CreateHighlight(static_cast<GLX::Object&>(*target), *style, kHighlightSeconds);
    });
  }
  const Control::DragSource* source = Sampler::GetModulationSource(dragged);
  // Accepts only a modulation source whose component is this control's own, compared by address,
  // and only if the control has a drag-drop id.
  return source && !control.GetDragDropID().IsEmpty() && &source->GetComponent() == &control.GetComponent();
}

// Changes nothing in the control itself: it emits the source's id, then its own, and leaves the
// assignment to whoever handles the message.
bool TakeDrop(Control& control, GLX::Object& dropped) {
  const Control::DragSource* source = Sampler::GetModulationSource(dropped);
  if (!source) return false;
  ControlDropMsg::Emit(control, source->GetDragDropID(), control.GetDragDropID());
  return true;
}

}  // namespace

// The right press, bit 1 of the click mask, is tested first; each branch returns its own answer,
// and the base sees only what is left.
bool Control::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  const unsigned char click = GLX::IsClick(msg);
  if ((click & 2u) != 0) return OpenMenu(*this);
  if (GLX::Object* dragged = GLX::IsDragDrop(msg, GLX::MsgID::kDragOver)) return AcceptsDrag(*this, *dragged);
  if (GLX::Object* dropped = GLX::IsDragDrop(msg, GLX::MsgID::kDragDrop)) return TakeDrop(*this, *dropped);
  return GLX::Object::OnMessage(source, msg);
}

// The name is appended directly, so any space between the two has to come from the kEnable text.
Vantor::WString GetBoolTransactionString(Vantor::WStringView name, bool enable) {
  Vantor::WString text(kEnable[enable ? 1 : 0]);
  text.Append(name);
  return text;
}

}  // namespace Plexa
