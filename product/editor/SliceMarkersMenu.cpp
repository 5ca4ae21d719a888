#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/widgets/Menu.h"
#include "instrument/ui/OpenContextMenu.h"
#include "product/editor/SliceDisplay.h"
#include "product/editor/SliceMarkers.h"

// The slice menu of a right press in a slice's body:
//
//   entry             kind                            action
//   ----------------  ------------------------------  ------------------------------
//   "Select All"      item                            every slice, the focus kept
//   "Select None"     item                            the focus alone
//   "Link Length"     option, on without own length   ToggleLength
//   "Enable Loop"     option, on while it loops       ToggleLoopFlag, loop on
//   "Reset"           item                            SliceMarkersPrivate::Reset
//   "Copy Settings"   item                            Copy of this slice
//   "Paste Settings"  item, off without slice bytes   Paste
//   "Zoom Slice"      item                            the view on this slice
//   "Zoom Out"        item                            the whole sample
//   "Open Sample"     item                            the sample view's file dialog
//
// with separators after the second, fourth, seventh and ninth. Each acts on
// the press.

namespace Kerf {

namespace GLX = Vantor::GLX;

void SliceMarkers::OpenMenu(Sampler::Group& group) {
  mDisplay.SetFocus(group);
  const Engine::Slice* slice = GetSlice(mEngine->GetSlices(), group);
  const std::uint32_t flags = slice != nullptr ? slice->flags : 0;
  GLX::ContextMenu& menu = Plexa::OpenContextMenu();
  const Vantor::Reference<SliceMarkers> held(*this);
  const Vantor::Reference<Sampler::Group> slot(group);
  const auto add = [](GLX::Object& item, const Vantor::FnOfType<void()>& action) {
    GLX::SetEventHandlerVoid(item, GLX::MsgID::kMouseDown, action);
    return &item;
  };
  const auto item = [&menu, &add](const wchar_t* text, const Vantor::FnOfType<void()>& action) {
    return add(menu.AddItem(text, GLX::Text::kClipNone), action);
  };
  item(L"Select All", [held] { held->GetDisplay().SelectAll(); });
  item(L"Select None", [held] { held->GetDisplay().SelectNone(); });
  menu.AddSeparator();
  add(GLX::AddMenuOption(menu, L"Link Length", (flags & Engine::Slice::kOwnLength) == 0),
      [held] { ToggleLength(held->GetSelection()); });
  add(GLX::AddMenuOption(menu, L"Enable Loop", (flags & Engine::Slice::kLoop) != 0),
      [held] { ToggleLoopFlag(held->GetSelection(), Engine::kLoopEnabled); });
  menu.AddSeparator();
  item(L"Reset", [held] { SliceMarkersPrivate::Reset(held->GetSelection()); });
  item(L"Copy Settings", [slot] { Copy(*slot); });
  GLX::Enable(*item(L"Paste Settings", [held] { Paste(held->GetSelection()); }), CanPaste());
  menu.AddSeparator();
  item(L"Zoom Slice", [held, slot] { held->GetDisplay().ZoomSlice(*slot); });
  item(L"Zoom Out", [held] { held->GetSampleView().ZoomOut(); });
  menu.AddSeparator();
  item(L"Open Sample", [held] { held->GetSampleView().OpenSample(); });
}

}  // namespace Kerf
