/*
 * Shows one LFO of the focused group and writes sync choices back to the selection. The
 * constructor builds the widgets without binding them; OnUpdate then points the display and
 * controls at that LFO's floats in the group's parameter block or, without a focused group, calls
 * Unbind. A popup message from the sync control reaches OnMessage, whose menu entries lead to
 * SetSyncMode. That method changes the groups only; the popup's text is set in OnUpdate.
 */
#include "instrument/ui/LfoView.h"

#include "audio/network/Transaction.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Group.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/SetOnMenuSelect.h"
#include "instrument/ui/Hint.h"

namespace Sampler {

namespace {

namespace GLX = Vantor::GLX;

constexpr Vantor::Key32 kParamStyle{"Param"};
constexpr Vantor::Key32 kSyncHint{"LfoSync"};
// In the order of the LFO page's floats: OnUpdate connects control i to parameter start + i, so a
// changed order here would put hints on the wrong controls.
constexpr Vantor::Key32 kControlHints[LfoView::kControlCount] = {Vantor::Key32("LfoShp"), Vantor::Key32("LfoPhs"),
                                                                 Vantor::Key32("LfoSpd"), Vantor::Key32("LfoDiv")};

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

void PlaceParam(GLX::Object& child, GLX::Object& row, GLX::Style& style, const Plexa::HintFile& hints,
                Vantor::Key32 hint) {
  child.SetStyle(style);
  child.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  Plexa::SetHint(child, hints, hint);
  child.SetParent(row);
}

}  // namespace

LfoView::LfoView(Selection& selection, const Plexa::HintFile& hints, GLX::Style& style)
    : ModulatorView(selection, style),
      mLfoDisplay(Plexa::LfoDisplay::Create(Plexa::LfoDisplay::kParameterSet)),
      mSync(new (Vantor::Heap{}) Detail::GenericControl<GLX::Popup>(Vantor::WString(L"Sync"))) {
  GetDisplay().SetContent(*mLfoDisplay);
  GLX::Style& param = style.QueryChildByID(kParamStyle, NullStyle());
  PlaceParam(*mSync, GetParameters(), param, hints, kSyncHint);
  for (unsigned int i = 0; i < kControlCount; ++i) {
    mControls[i] = new (Vantor::Heap{}) Plexa::Control();
    PlaceParam(*mControls[i], GetParameters(), param, hints, kControlHints[i]);
  }
}

LfoView::~LfoView() { Unbind(); }

void LfoView::OnUpdate() {
  ModulatorView::OnUpdate();
  Vantor::Object* focus = GetSelection().GetFocus();
  if (!focus || !focus->IsA<Group>()) {
    Unbind();
    return;
  }
  const Group& group = static_cast<Group&>(*focus);
  const std::uint32_t lfo = GetIndex();
  // The modulo keeps the index inside kSyncModes: a mode of 4 would show entry 1, "Sync".
  GLX::SetText(mSync->GetWidget(), Vantor::WString(kSyncModes[group.GetLfoSyncMode(lfo) % 3]), Vantor::Key32());
  GLX::EnableBranch(*mSync, true);
  Nodal::Param::Component& parameters = group.GetParameters();
  // The page's distance from the first value becomes a parameter index: a page 12 floats in gives
  // start 12, and the four controls take 12 to 15.
  const auto start = static_cast<unsigned int>(group.GetLfoPage(lfo).GetData() - parameters.GetAllocation().GetValues());
  mLfoDisplay->Connect(parameters, start);
  for (unsigned int i = 0; i < kControlCount; ++i) mControls[i]->Connect(parameters, start + i, GetSelection());
}

bool LfoView::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  GLX::Menu* menu = GLX::GetPopupMenu(msg);
  if (!menu || &source != &mSync->GetWidget()) return ModulatorView::OnMessage(source, msg);
  // Entries go in by mode number, so the index the menu reports is the mode itself: "Lock" passes
  // 2.
  for (const wchar_t* mode : kSyncModes) menu->AddItem(mode, GLX::Text::kClipNone);
  // The menu may outlive the view it opened from.
  const Vantor::Detail::WeakReference<GLX::Core::Object> self(this);
  // The type test must stay ahead of the cast: a choice acts only while the weak reference still
  // yields an LfoView.
  GLX::SetOnMenuSelect(*menu, [self](GLX::Object&, unsigned int index) {
    if ((*self).IsA<LfoView>()) static_cast<LfoView&>(*self).SetSyncMode(index);
  });
  return true;
}

void LfoView::SetSyncMode(unsigned int mode) {
  Selection& selection = GetSelection();
  if (!selection) return;
  // Lives until the method returns, so the changes to all selected groups fall into one
  // transaction. Selected objects that are not groups are skipped.
  const Nodal::Module::Transaction transaction(selection.GetEngine(), L"Set Lfo Sync");
  for (const Vantor::Reference<Vantor::Object>& object : selection.GetSelection())
    if (object->IsA<Group>()) static_cast<Group&>(*object).SetLfoSyncMode(GetIndex(), mode);
}

void LfoView::Unbind() {
  mLfoDisplay->Disconnect();
  for (const Vantor::Reference<Plexa::Control>& control : mControls) control->Disconnect();
  GLX::EnableBranch(*mSync, false);
}

}  // namespace Sampler
