/*
 * Two signals drive the pane: the desktop's mouse-over, which can change the hint, and the
 * settings signal, which can change the on/off state too. Both handlers look the hint up with
 * HintUnder, keep it through Show and end in Update; OnUpdate then refills and fades in the box or
 * fades it out.
 */
#include "instrument/ui/HintPane.h"

#include "framework/gui/library/Animation.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/TransferFunctions.h"
#include "framework/gui/tree/Desktop.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/Styles.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

#include <utility>

namespace Plexa {

namespace {

Vantor::Data::Dynamic& Settings() { return ORV::global->GetSettings(); }

}  // namespace

HintPane::HintPane()
    : mMouseOverListener(mDisconnected, [this](Vantor::GLX::Core::Object& object) { OnMouseOverEvent(object); }),
      mSettingsListener(ORV::global->GetSettings(), [this](unsigned int notification) { OnUpdateHint(notification); }) {
  EnableMouse(false, false);
  SetAxis(true, false, false, false);
  SetStyle(styles->Get(StyleID::kHints));
  Vantor::GLX::SetOpacity(*this, Vantor::Key32(), 0.0f, Vantor::GLX::Detail::CStyle::kRenderAuto);
  mEnabled = ORV::ReadBoolSetting(Settings(), kShowHints, mEnabled);
  Update();
}

HintPane::~HintPane() = default;

void HintPane::Enable(bool on) {
  ORV::StoreSetting(Settings(), kShowHints, Vantor::Array<unsigned char>{static_cast<unsigned char>(on ? 1 : 0)});
}

void HintPane::OnUpdate() {
  // Adding moves the listener from wherever it is, so either call may repeat.
  if (!mEnabled) {
    mDisconnected.Add(mMouseOverListener);
    FadeOut();
    return;
  }
  Vantor::GLX::Core::desktop->ConnectOnMouseOver(mMouseOverListener);
  if (mHint) {
    Detail::MakeHint(*this, *mHint, kOpacity);
    return;
  }
  FadeOut();
}

const HintFile::Entry* HintPane::HintUnder(Vantor::GLX::Core::Object& object, Vantor::Reference<HintFile>& file) {
  // The signal comes from the desktop, so object may lie in another window, whose hints are not
  // for this pane.
  if (&object.GetWindow() != &GetWindow()) return nullptr;
  for (Vantor::GLX::Core::Object* at = &object; !Vantor::GLX::Core::IsNull(*at); at = &at->GetParent()) {
    if (!at->IsA<Vantor::GLX::Object>()) continue;
    auto& hinted = static_cast<Vantor::GLX::Object&>(*at);
    if (const HintFile::Entry* hint = GetHint(hinted)) {
      file = &GetHintFile(hinted);
      return hint;
    }
  }
  return nullptr;
}

bool HintPane::Show(const HintFile::Entry* hint, Vantor::Reference<HintFile>& file) {
  // Entries are compared by address. mHint leaves the old entry before the move lets go of the old
  // file; a null hint comes with an empty reference, so no file is kept for it.
  if (hint == mHint) return false;
  mHint = hint;
  mHintFile = std::move(file);
  return true;
}

void HintPane::OnMouseOverEvent(Vantor::GLX::Core::Object& object) {
  Vantor::Reference<HintFile> file;
  if (Show(HintUnder(object, file), file)) Update();
}

void HintPane::OnUpdateHint(unsigned int) {
  if (ORV::FindSetting(Settings(), kShowHints)) mEnabled = ORV::ReadBoolSetting(Settings(), kShowHints, mEnabled);
  Vantor::Reference<HintFile> file;
  // The result is ignored because mEnabled may have changed while the hint has not. The lookup
  // itself matters when the pane is switched on: while disabled it heard no mouse-over, so mHint
  // may be out of date.
  Show(HintUnder(Vantor::GLX::Core::desktop->GetMouseOver(), file), file);
  Update();
}

void HintPane::FadeOut() {
  // Starting from the present opacity avoids a jump: a box caught at 0.4 while fading in goes from
  // 0.4 to 0.
  Vantor::GLX::Play(*this, Vantor::Key32(),
                    Vantor::GLX::CreateFade(*this, Vantor::Key32(), Vantor::GLX::GetOpacity(*this, Vantor::Key32()),
                                            0.0f, Detail::kHintFadeSeconds, Vantor::GLX::kLinear));
}

}  // namespace Plexa
