/*
 * Mirrors the focus group's auxiliary sends in two strips and writes edits to the selected groups.
 * OnUpdate carries state from the focus group to the widgets once the watch reports a move. Edits
 * go the other way: a strip's OnMessage turns a click or menu choice into ToggleEnable or
 * SelectOutput, and neither touches a widget, so the result shows at a later refresh. Each edit
 * takes its new value from the focus group or the menu, opens a transaction, then loops over the
 * groups.
 */
#include "instrument/ui/VoiceFxViewSends.h"

#include "audio/network/Transaction.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Group.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/SetOnMenuSelect.h"
#include "instrument/ui/ControlMenu.h"
#include "instrument/ui/ModulationEdits.h"

namespace Sampler {

namespace {

using Private = VoiceFxViewPrivate;

namespace GLX = Vantor::GLX;
using Vantor::Key32;

/// A send's on flag in the low byte, its bus in the high one.
constexpr std::uint16_t kOnMask = 0x00FF;
constexpr unsigned int kBusShift = 8;

// Any non-zero low byte counts as on: 0x0301 is on with bus 3, while 0x0300 is off and still
// remembers bus 3.
bool SendOn(const Group& group, std::uint8_t send) { return (group.GetAux(send) & kOnMask) != 0; }
std::uint8_t SendBus(const Group& group, std::uint8_t send) {
  return static_cast<std::uint8_t>(group.GetAux(send) >> kBusShift);
}

/// prefix and the send's number: "Send 1", "SEND 2".
Vantor::WString Numbered(const wchar_t* prefix, std::uint8_t send) {
  Vantor::WString name(prefix);
  // Adds a single character, so the number is right only for indexes 0 to 8; index 1 gives "2".
  name.Append(static_cast<wchar_t>(L'1' + send));
  return name;
}
Vantor::WString SendName(std::uint8_t send) { return Numbered(L"Send ", send); }

}  // namespace

// The strips become children here, but mPower gets no parent; GetPowerButton hands it out.
VoiceFxView::Sends::Sends(ModuleSelection& selection) : mSelection(&selection), mPower(Private::Make<GLX::Button>()) {
  SetFlow(GLX::kFlowX);
  for (unsigned int i = 0; i < kStrips; ++i) {
    mStrips[i] = Private::Make<Strip>(selection, static_cast<std::uint8_t>(i));
    mStrips[i]->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
    mStrips[i]->SetParent(*this);
  }
  mStrips[kStrips - 1]->SetState(Strip::kLastState);
}

void VoiceFxView::Sends::Arm() {
  if (const Group* focus = GetFocusGroup(*mSelection)) mWatch.Arm(focus->GetSettings(), focus->GetSettings());
}

// The focus group's state is read once, before the loop, so a mixed selection ends up uniform:
// with the focus on and another group off, both go off.
void VoiceFxView::Sends::ToggleBypass() {
  const Group* focus = GetFocusGroup(*mSelection);
  if (!focus) return;
  const bool enabled = focus->AuxesEnabled();
  const Vantor::WString title = Plexa::GetBoolTransactionString(L"Aux", !enabled);
  // Has to stay in scope until the loop is done, so that the change to every group falls inside
  // it.
  const Nodal::Module::Transaction transaction(focus->GetSettings().GetModule(), title.GetView());
  Private::ForEachGroup(*mSelection, [&](Group& group) { group.EnableAuxes(!enabled); });
}

void VoiceFxView::Sends::ApplyStyle(const Private::CStyle& style) {
  mPower->SetStyle(*style.power);
  for (const Vantor::Reference<Strip>& strip : mStrips) strip->ApplyStyle(style);
}

void VoiceFxView::Sends::OnUpdate() {
  // Comes before the watch is asked, so the level controls are released even when no settings
  // moved.
  if (!*mSelection) {
    for (const Vantor::Reference<Strip>& strip : mStrips) strip->Disconnect();
    return;
  }
  if (!mWatch.Moved()) return;
  Group* focus = GetFocusGroup(*mSelection);
  if (!focus) return;
  const bool sendsOn = focus->AuxesEnabled();
  mPower->Select(sendsOn);
  for (const Vantor::Reference<Strip>& strip : mStrips) strip->Connect(*mSelection, *focus, sendsOn);
}

VoiceFxView::Sends::Strip::Strip(ModuleSelection& selection, std::uint8_t send)
    : mSelection(&selection),
      mSend(send),
      mLabel(Private::Make<GLX::Label>(Numbered(L"SEND ", send), GLX::Text::kClipNone)),
      mLevelBox(Private::Make<GLX::Object>()),
      mLevel(Private::Make<Plexa::Control>()),
      mBottom(Private::Make<GLX::Object>()),
      mEnable(Private::Make<GLX::Button>()),
      mOutput(Private::Make<GLX::Popup>()) {
  SetFlow(GLX::kFlowY);
  mLabel->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mLabel->SetParent(*this);
  mLevelBox->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mLevelBox->SetParent(*this);
  // Floats centred within mLevelBox, while the label, the box and the bottom row stack inline.
  mLevel->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationCenter, GLX::kOrientationCenter);
  mLevel->SetParent(*mLevelBox);
  mBottom->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mBottom->SetParent(*this);
  mEnable->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mEnable->SetParent(*mBottom);
  mOutput->EnableAutoFit(false, true, true);
  mOutput->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mOutput->SetParent(*mBottom);
}

// The button shows the send's own flag; the rest also needs the group's switch. With the flag on
// and sendsOn false, the button stays selected while level, output and label go inactive.
void VoiceFxView::Sends::Strip::Connect(ModuleSelection& selection, Group& group, bool sendsOn) {
  const bool on = SendOn(group, mSend);
  const bool live = on && sendsOn;
  mEnable->Select(on);
  // Send 0 binds parameter 4 and send 1 parameter 5.
  mLevel->Connect(group.GetParameters(), kLevelParameter + mSend, selection);
  mLevel->Enable(live);
  mOutput->Activate(live);
  mLabel->Activate(live);
  GLX::SetText(*mOutput, Vantor::WString(GetOutputLabel(SendBus(group, mSend))), Key32());
}

// Only the level holds a binding to a group's parameters; the other widgets keep what they last
// showed.
void VoiceFxView::Sends::Strip::Disconnect() { mLevel->Disconnect(); }

void VoiceFxView::Sends::Strip::ToggleEnable(ModuleSelection& selection, Group& group) {
  const bool on = SendOn(group, mSend);
  const Vantor::WString title = Plexa::GetBoolTransactionString(SendName(mSend).GetView(), !on);
  const Nodal::Module::Transaction transaction(group.GetSettings().GetModule(), title.GetView());
  // The flag comes from the focus group but the bus from each target, since SetAux takes both.
  // Switching on 0x0300 and 0x0100 together leaves them on buses 3 and 1.
  Private::ForEachGroup(selection, [&](Group& target) { target.SetAux(mSend, !on, SendBus(target, mSend)); });
}

void VoiceFxView::Sends::Strip::SelectOutput(ModuleSelection& selection, unsigned int bus) {
  const Group* focus = GetFocusGroup(selection);
  if (!focus) return;
  Vantor::WString title(L"Set ");
  title.Append(SendName(mSend).GetView());
  title.Append(L" Output ");
  title.Append(GetOutputLabel(bus));
  const Nodal::Module::Transaction transaction(focus->GetSettings().GetModule(), title.GetView());
  // The bus has only the high byte of the 16-bit word, hence the narrowing.
  const auto output = static_cast<std::uint8_t>(bus);
  // Reads the flag per target, so choosing an output never switches a send on.
  Private::ForEachGroup(selection, [&](Group& target) { target.SetAux(mSend, SendOn(target, mSend), output); });
}

void VoiceFxView::Sends::Strip::ApplyStyle(const Private::CStyle& style) {
  SetStyle(*style.send);
  mLabel->SetStyle(*style.sendLabel);
  mLevel->SetStyle(*style.control);
  mBottom->SetStyle(*style.footer);
  mEnable->SetStyle(*style.enable);
  mOutput->SetStyle(*style.pulldown);
}

bool VoiceFxView::Sends::Strip::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  Group* focus = GetFocusGroup(*mSelection);
  if (!*mSelection || !focus) return false;
  // Bit 2 marks a right press. Any other click returns true whatever its source, though only the
  // enable button acts on it.
  if (const unsigned char click = GLX::IsClick(msg); click && !(click & 2u)) {
    if (&source == mEnable.Get()) ToggleEnable(*mSelection, *focus);
    return true;
  }
  if (&source != mOutput.Get() || msg.GetID() != GLX::MsgID::kMenuOpen) return false;
  GLX::Menu* menu = GLX::GetPopupMenu(msg);
  if (!menu) return true;
  // Items are added in bus order from 0, so the index the menu reports is the bus number itself.
  for (unsigned int bus = 0; bus < focus->GetComponent().GetNumOutput(); ++bus)
    menu->AddItem(GetOutputLabel(bus), GLX::Text::kClipNone);
  // The callback runs after this method has returned, so it holds a counted reference to keep the
  // strip alive. It captures no group: SelectOutput looks up the focus again, which may have
  // changed while the menu was open.
  const Vantor::Reference<Strip> self(this);
  GLX::SetOnMenuSelect(*menu, [self](GLX::Object&, unsigned int index) { self->SelectOutput(*self->mSelection, index); });
  return true;
}

}  // namespace Sampler
