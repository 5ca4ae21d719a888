// What the area does with presses, tab changes, drags and drops.

#include "audio/sampler/Group.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Selector.h"
#include "instrument/ui/ControlMenu.h"
#include "instrument/ui/ModulationDrag.h"
#include "instrument/ui/ModulationEdits.h"
#include "product/editor/Editor.h"
#include "product/editor/EnvDisplay.h"
#include "product/editor/ParamArea.h"
#include "product/engine/Engine.h"

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;

// Returns true for what the area has dealt with and false for what should travel on. Clicks are
// tested first, so a click never reaches the tab, drag or drop branches.
bool ParamArea::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (GLX::IsClick(msg)) {
    Sampler::Group* focus = Sampler::GetFocusGroup(mSelection);
    return focus && OnPress(source, *focus);
  }
  if (&source == &mTabs) {
    const unsigned int tab = GLX::GetEventIndex(msg, GLX::MsgID::kSelect);
    // Messages from the tabs that select nothing give kNone and leave the state alone.
    if (tab != GLX::Selector::kNone) OnTabSelected(tab);
    // The page and the frame above see the tab change too.
    return false;
  }
  if (const GLX::Point* moved = GLX::IsDrag(msg)) {
    OnDrag(source, *moved);
    // Drags end here even when OnDrag starts nothing, for example below the threshold.
    return true;
  }
  if (msg.IsA<Plexa::ControlDropMsg>()) {
    const auto& drop = static_cast<const Plexa::ControlDropMsg&>(msg);
    // Works on the whole selection, so no focus group is looked up first.
    Sampler::AddModulator(mSelection, drop.GetSource(), drop.GetDestination());
    return true;
  }
  return false;
}

bool ParamArea::OnPress(GLX::Object& source, Sampler::Group& focus) {
  if (&source == &mAmpButton) return ToggleAmpEnv(focus), true;
  if (&source == &mEnable) return ToggleEnabled(focus), true;
  const int k = IndexOf(source);
  // Clicks from other controls, such as the pitch buttons, are left to travel on.
  if (k < 0) return false;
  // The Amp tab has one envelope and no index of its own.
  if (mTab != kAmpTab) mIndex[mTab] = static_cast<std::uint8_t>(k);
  // Reconnects the views to the new index. On the LFO tab, pressing "2" stores 1 in that tab's
  // entry, and the update connects the LFO view to 1 and selects "2".
  Update();
  return true;
}

void ParamArea::OnTabSelected(unsigned int tab) {
  // mTab indexes mIndex, so a position outside the three tabs must not be stored.
  if (tab >= kTabs) return;
  mTab = static_cast<std::uint8_t>(tab);
  // All three buttons come out before the new tab's go in, so the result does not depend on which
  // tab was shown before.
  mAmpButton.Detach();
  for (GLX::Button& button : mIndexButtons) button.Detach();
  GLX::Object& holder = GetHeaderHolder();
  const auto attach = [&holder](GLX::Object& button) {
    // Replaces the floating, far alignment the Amp button was built with.
    button.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationCenter);
    button.SetParent(holder);
  };
  if (mTab == kAmpTab) {
    attach(mAmpButton);
  } else {
    for (GLX::Button& button : mIndexButtons) attach(button);
  }
  Update();
}

void ParamArea::OnDrag(GLX::Object& source, const GLX::Point& moved) {
  const int k = IndexOf(source);
  Sampler::Group* focus = Sampler::GetFocusGroup(mSelection);
  // The Amp tab has no index buttons to drag from, and a small movement remains a plain press.
  if (k < 0 || !focus || mTab == kAmpTab || !GLX::IsInitiatingDrag(moved, kDragThreshold)) return;
  if (mTab == kModTab)
    Sampler::StartModulationDrag(*focus, Sampler::kSrcModEnv[k], *mModView);
  else
    Sampler::StartModulationDrag(*focus, Sampler::kSrcLfo[k], mLfoView);
}

void ParamArea::ToggleAmpEnv(Sampler::Group& focus) {
  // The named local keeps the transaction open until the function returns, so the edits of all
  // selected groups fall inside it.
  const Engine::Transaction transaction(mPage.GetEngine(), L"Toggle Amp Env");
  // Read once from the focus before the loop, so mixed states end up equal: with the focus off and
  // another group on, both become on.
  const bool on = !focus.AmpEnvEnabled();
  ForEachSelectedGroup(mSelection, [on](Sampler::Group& group) { group.EnableAmpEnv(on); });
}

void ParamArea::ToggleEnabled(Sampler::Group& focus) {
  Engine& engine = mPage.GetEngine();
  const Engine::Transaction transaction(engine, L"Enable Slice");
  const Engine::Slice* slice = GetSlice(engine.GetSlices(), focus);
  // A focus without a slice counts as off, so the press asks for on.
  const bool on = !(slice && (slice->flags & Engine::Slice::kEnabled) != 0);
  ForEachSelectedGroup(mSelection, [&engine, on](Sampler::Group& group) { engine.Enable(group, on); });
}

int ParamArea::IndexOf(const GLX::Object& source) const noexcept {
  for (int k = 0; k < 2; ++k)
    if (&source == &mIndexButtons[k]) return k;
  return -1;
}

}  // namespace Kerf::Editor
