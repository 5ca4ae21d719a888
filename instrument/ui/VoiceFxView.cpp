/*
 * Shows the voice effects and the aux sends of a sampler selection as two tabs, and keeps the
 * chosen tab and effect slot in a small state that can be saved and restored. Changes of the
 * selection or engine just request an update, which sets the page from the state and refreshes
 * both pages. A tab selection travels the other way, through OnMessage into PlacePowerButton,
 * which records the tab.
 */
#include "instrument/ui/VoiceFxView.h"

#include "audio/sampler/Engine.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/widgets/StyleRecord.h"
#include "instrument/ui/SamplerSelection.h"
#include "instrument/ui/VoiceFxViewEffects.h"
#include "instrument/ui/VoiceFxViewSends.h"

namespace Sampler {

namespace GLX = Vantor::GLX;

VoiceFxView::VoiceFxView(Selection& selection, const Plexa::HintFile& hints)
    : mSelection(&selection),
      mSelectionListener(selection.GetSignal(), [this](Plexa::AbstractSelection::ChangeFlags) { Update(); }),
      mEngineListener(selection.GetEngine().GetChangeSignal(), [this](unsigned int) { Update(); }),
      mHints(&hints),
      mEffects(new (Vantor::Heap{}) VoiceFx(selection, mState[kSlotByte], hints)),
      mSends(new (Vantor::Heap{}) Sends(selection)) {
  mSelectionWatch.Arm(selection, selection);
  AddItem_(GetTabStyle(), L"FX", *mEffects);
  AddItem_(GetTabStyle(), L"Aux", *mSends);
  Update();
}

VoiceFxView::~VoiceFxView() = default;

void VoiceFxView::Reset() {
  for (std::uint8_t& byte : mState) byte = 0;
  Update();
}

void VoiceFxView::Encode(Vantor::Data::Encoder& encoder) const { Vantor::Data::Encode(encoder, GetState()); }

void VoiceFxView::Decode(Vantor::Data::Decoder& decoder) {
  const unsigned char* bytes = decoder.Take(kStateSize);
  // On short or failed input the current state stays as it is, because nothing has been written
  // yet.
  if (!bytes || decoder.IsFailed()) return;
  // A host's project is outside data: a slot past the fourth would make the
  // next effect choice grow every selected group that far.
  mState[kTabByte] = bytes[kTabByte] <= kSendsTab ? bytes[kTabByte] : std::uint8_t{kEffectsTab};
  mState[kSlotByte] = bytes[kSlotByte] < VoiceFx::kSlots ? bytes[kSlotByte] : 0;
  mState[2] = 0;
  mState[3] = 0;
  Update();
}

std::uint32_t VoiceFxView::GetState() const noexcept {
  // The tab takes the low byte and the slot the next: tab 1 with slot 3 gives 0x0301. The upper
  // two bytes are zero.
  return static_cast<std::uint32_t>(mState[kTabByte]) | static_cast<std::uint32_t>(mState[kSlotByte]) << 8;
}

void VoiceFxView::OnUpdate() {
  GetPages().SetIndex(mState[kTabByte]);
  // The pages are armed again only when the watch reports a move, and before they refresh, so that
  // the updates below work on the new selection.
  if (*mSelection && mSelectionWatch.Moved()) {
    mEffects->Arm();
    mSends->Arm();
  }
  mEffects->Update();
  mSends->Update();
}

bool VoiceFxView::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  // The power buttons sit in the tab bar, whose presses the tab group takes for its tabs.
  if (GLX::IsClick(msg)) {
    if (&source == &mEffects->GetPowerButton()) return mEffects->ToggleBypass(), true;
    if (&source == &mSends->GetPowerButton()) return mSends->ToggleBypass(), true;
  }
  if (&source == this && msg.GetID() == GLX::MsgID::kSelect) PlacePowerButton(GLX::GetEventIndex(msg, GLX::MsgID::kSelect));
  return TabGroup::OnMessage(source, msg);
}

// Just one power button sits in the tab bar at a time, so the other page's is detached first. An
// index past the sends tab changes nothing, which keeps the stored tab within the range Decode
// accepts.
void VoiceFxView::PlacePowerButton(unsigned int tab) {
  if (tab > kSendsTab) return;
  GLX::Button& shown = tab == kEffectsTab ? mEffects->GetPowerButton() : mSends->GetPowerButton();
  GLX::Button& hidden = tab == kEffectsTab ? mSends->GetPowerButton() : mEffects->GetPowerButton();
  hidden.Detach();
  shown.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationFit);
  shown.SetParent(GetTabBar());
  mState[kTabByte] = static_cast<std::uint8_t>(tab);
}

void VoiceFxView::OnSetStyle(const GLX::Style& style) {
  // The base class takes the style first; both pages then share the one compiled record made from
  // it.
  TabGroup::OnSetStyle(style);
  const Private::CStyle& compiled = GLX::Detail::StyleRecordOf<Private::CStyle>(const_cast<GLX::Style&>(style));
  mEffects->ApplyStyle(compiled);
  mSends->ApplyStyle(compiled);
}

}  // namespace Sampler
