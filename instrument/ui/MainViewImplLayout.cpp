#include "framework/core/Dynamic.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Window.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/MainViewImpl.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

// The three layouts: the browser pane shown left of the editor (the first),
// the editor alone with the browser button in its header, and the player
// view, in which the content pane's big view stands in for the editor.

namespace Plexa {

namespace {

using Vantor::GLX::Object;
namespace GLX = Vantor::GLX;

using ButtonSetter = Vantor::Data::Detail::Setter<GLX::Button>;
using NameSetter = Vantor::Data::Detail::Setter<Vantor::CString>;

constexpr Vantor::Key32 kPlayer{"Player"};
constexpr Vantor::Key32 kSpecialState{"special"};
constexpr Vantor::CStringView kBrowserState{"Browser", 7};
/// The browser pane's entry animation: it slides in along its own axis.
constexpr unsigned char kEnterMode = 3;

void PlaceInline(Object& object, GLX::Orientation x) {
  object.SetAlignment(GLX::kPositioningInline, x, GLX::kOrientationFit);
}

/// The button stored on object under key, made plain and stored when absent.
GLX::Button& AquireButton(Object& object, Vantor::Key32 key) {
  if (GLX::Button* button = ButtonSetter::Get(object, key)) return *button;
  GLX::Button& button = *new (Vantor::Heap{}) GLX::Button();
  ButtonSetter::Set(object, key, button);
  return button;
}

bool AnimationsAllowed() { return ORV::ReadBoolSetting(ORV::global->GetSettings(), ORV::kAnimations, true); }

}  // namespace

Vantor::CString& MainViewImpl::GetPaneName(Object& pane) {
  if (!NameSetter::Find(pane, NameSetter::AddressOf(Vantor::Key32())))
    NameSetter::Set(pane, Vantor::Key32(), Vantor::CString());
  return NameSetter::Find(pane, NameSetter::AddressOf(Vantor::Key32()))->GetValue();
}

void MainViewImpl::SelectSidePane(unsigned int index) {
  const unsigned int count = mPaneSelector.GetItemCount();
  if (mPaneSelector.GetIndex() < count)
    AquireButton(mPaneSelector.GetItem(mPaneSelector.GetIndex()), Vantor::Key32()).Select(false);
  mSelectedPane = static_cast<std::uint8_t>(index);
  if (index >= count) return;
  mPaneSelector.SetIndex(index);
  Object& pane = mPaneSelector.GetItem(index);
  mModule->SetAnalyticsState(kBrowserState, GetPaneName(pane).GetView());
  AquireButton(pane, Vantor::Key32()).Select(true);
  pane.Focus();
}

void MainViewImpl::ShowSidePane(Object& pane) {
  for (unsigned int i = 0; i < mPaneSelector.GetItemCount(); ++i) {
    if (&mPaneSelector.GetItem(i) != &pane) continue;
    SelectSidePane(i);
    const GLX::AnimationScope animations(AnimationsAllowed() && mResizable);
    mLayoutFlags = static_cast<std::uint8_t>((mLayoutFlags & ~(kBrowserShown | kPlayerView)) | kBrowserShown);
    BuildLayout();
    return;
  }
}

void MainViewImpl::ToggleBrowserPane() {
  const GLX::AnimationScope animations(AnimationsAllowed() && mResizable);
  mLayoutFlags ^= kBrowserShown;
  BuildLayout();
}

GLX::Button& MainViewImpl::GetPlayerButton() { return AquireButton(*this, kPlayer); }

void MainViewImpl::BuildLayout() {
  GLX::Button& player = GetPlayerButton();
  player.Select((mLayoutFlags & kPlayerView) != 0);
  // In a window taller than it can grow, the editor stands in the window's middle, across its whole width; the
  // player view fills it.
  const bool fills = mResizable || (mLayoutFlags & kPlayerView) != 0;
  SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, fills ? GLX::kOrientationFit : GLX::kOrientationCenter);
  if (mLayoutFlags & kPlayerView)
    BuildPlayerView(player);
  else
    BuildNormalView(player);
}

void MainViewImpl::BuildPlayerView(GLX::Button& player) {
  // The big view floats and measures nothing: the view holds the size the
  // normal view measured as its least, or a window fitted to it would shrink
  // to a pixel and Ctrl+W would find no size of its own.
  GLX::SetBounds(*this, kPlayer, GetLayoutData().measured_size, GLX::kLarge);
  mNimbus->EnableBigView(true);
  mNimbus->SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  mNimbus->SetParent(*this);
  mEditor->Detach();
  // Over the big view's header at its far end, not in it: signed out, the
  // store view's overlay covers its header and took the button's clicks, so
  // the player view could not be left.
  player.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationNear);
  player.SetParent(*this);
  mHintPane.SendTop();
}

void MainViewImpl::BuildNormalView(GLX::Button& player) {
  // After the start's layout, a window not at the view's size has one the user gave it.
  const bool keepsSize = mWindowSized && !WindowHasOwnSize();
  mWindowSized = true;
  GLX::ClearBounds(*this, kPlayer);
  EnableAutoFit(true, true);
  mNimbus->Detach();
  mNimbus->EnableBigView(false);
  mPaneSelector.Clear();
  mTabBar.Clear();
  for (const Vantor::Reference<Object>& pane : mPanes) {
    GLX::Button& tab = AquireButton(*pane, Vantor::Key32());
    tab.Select(false);
    PlaceInline(tab, GLX::kOrientationNear);
    tab.SetParent(mTabBar);
    mPaneSelector.AddItem(*pane);
  }
  const unsigned int count = mPaneSelector.GetItemCount();
  SelectSidePane(mSelectedPane < count ? mSelectedPane : count - 1);
  Object& header = mEditor->EnableHeader();
  if (mLayoutFlags & kBrowserShown)
    ShowBrowserPane();
  else
    HideBrowserPane(header);
  mPaneBrowserButton.Select((mLayoutFlags & kBrowserShown) != 0);
  PlaceInline(player, GLX::kOrientationNear);
  player.SetParent(header);
  mEditor->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mEditor->SetParent(*this);
  mHintPane.SendTop();
  if (!mResizable) FollowLayout(keepsSize);
}

void MainViewImpl::FollowLayout(bool keepsSize) {
  // Both for the window's next frame: a fit from inside the passes that
  // attach the view (its first layout) would be none, and the editor is
  // measured once it is back in the view.
  if (!keepsSize) {
    GLX::Event::Emit(*this, GLX::MsgID::kRequestAutoFit, Vantor::Data::Dynamic());
    return;
  }
  // The size a user gave the window is theirs: a pane shown or hidden, or the
  // player view left, would otherwise fit the window to the editor and lose it.
  mWindowGrowPending = true;
  EnableOnClock(true);
}

void MainViewImpl::HideBrowserPane(Object& header) {
  mModule->ClearAnalyticsState(kBrowserState);
  PlaceInline(mHeaderBrowserButton, GLX::kOrientationNear);
  mHeaderBrowserButton.SetParent(header);
  mHeaderBrowserButton.SendBottom();
  mPaneSeparator.InsertAfter(mHeaderBrowserButton);
  mPaneSeparator.SetState(kSpecialState, 0);
  mEditor->Focus();
  GLX::Exit(mBrowserPane, true);
}

void MainViewImpl::ShowBrowserPane() {
  mPaneSeparator.InsertAfter(mPaneBrowserButton);
  mPaneSeparator.ClearState(kSpecialState);
  mHeaderBrowserButton.Detach();
  PlaceInline(mBrowserPane, GLX::kOrientationNear);
  mBrowserPane.SetParent(*this);
  mBrowserPane.SendBottom();
  if (mSelectedPane < mPaneSelector.GetItemCount()) {
    mPaneSelector.SetIndex(mSelectedPane);
    Object& shown = mPaneSelector.GetItem(mSelectedPane);
    mModule->SetAnalyticsState(kBrowserState, GetPaneName(shown).GetView());
    shown.Focus();
  }
  GLX::Enter(mBrowserPane, kEnterMode);
}

}  // namespace Plexa
