#include "shell/PrefsDialog.h"

#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Selector.h"
#include "framework/gui/widgets/WindowHelpers.h"
#include "framework/system/Platform.h"
#include "framework/system/Services.h"
#include "shell/DialogTexts.h"
#include "shell/Graphics.h"
#include "shell/Instance.h"
#include "shell/Library.h"

namespace ORV {

using namespace Vantor;
using GLX::Object;

namespace {

constexpr WStringView kTitle{L"Setup", 5};

/// Where the first-frame listener waits until the desktop's clock takes it.
Signal<float>& Unconnected() {
  static Signal<float> signal;
  return signal;
}

}  // namespace

PrefsDialog::Page::Page(PrefsDialog& owner, WStringView title) : mOwner(&owner) {
  SetAxis(true, false, false, false);
  GLX::TabGroup& tabs = owner.GetTabs();
  tabs.AddItem_(tabs.GetTabStyle(), title, *this);
  EnableOnAttachDetachWindow(true);
}

PrefsDialog::Page::~Page() = default;

PrefsDialog::PrefsDialog(Object& parent, Instance& instance)
    : Dialog(parent, WStringView()),
      mGraphics(Graphics::Aquire()),
      mInstance(&instance),
      mParent(&parent),
      mVisible(System::kApplicationType == System::kApplicationStandalone),
      mInit(Unconnected(), [this](float seconds) { OnInit(seconds); }),
      mSettingsChanged(global->GetSettings(), [this](unsigned int) { Update(); }),
      mInstanceChanged(instance, [this](Key32) { Update(); }),
      mInstanceSettingsChanged(instance.GetSettings(), [this](unsigned int) { Update(); }) {
  GLX::Core::desktop->ConnectOnClock(mInit);
  GLX::Detail::BeginForwarding(*this, mTabs, GLX::MsgID::kKeyDown);
  SetStyle(mGraphics->largeDialog);
  mTabs.SetStyle(mGraphics->prefs);
  mOK.SetStyle(mGraphics->dialogButton);
  GLX::SetText(GetHeader(), WString(kTitle), Key32());
  GLX::SetText(mOK, WString(kOK), Key32());
  mTabs.GetPages().EnableAutoSize(true, true);
  mTabs.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mTabs.SetParent(GetBody());
  mOK.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mOK.SetParent(GetFooter());
  Update();
}

PrefsDialog::~PrefsDialog() = default;

void PrefsDialog::SetIndex(unsigned int index) {
  mTabs.GetPages().SetIndex(index);
  mPageIndex = static_cast<unsigned char>(index);
}

void PrefsDialog::Encode(Data::Encoder& encoder) const {
  // Once the window went, the dialog is no longer in it but was not closed: it keeps what the
  // window's end found.
  if (!mLeftWithWindow) TakeVisibility();
  const unsigned char bytes[2] = {Data::kBool_2_Char[mVisible ? 1 : 0], mPageIndex};
  encoder.Write(bytes, sizeof bytes);
}

void PrefsDialog::TakeVisibility() const {
  // Until it was seen open (never, in a start without a screen) it keeps what it is to show, so
  // that Setup still comes at the next start with one.
  if (IsOnScreen()) mShown = true;
  if (mShown) mVisible = IsVisible();
}

void PrefsDialog::Decode(Data::Decoder& decoder) {
  unsigned char bytes[2];
  if (!decoder.Read(bytes, sizeof bytes)) return;
  mVisible = (bytes[0] & 1) != 0;
  mPageIndex = bytes[1];
}

void PrefsDialog::OnInit(float) {
  if (auto* clock = mInit.GetList()) clock->Remove(mInit);
  // No pages yet: nothing to choose, and no count to wrap by.
  if (const unsigned int count = mTabs.GetPages().GetItemCount()) {
    mPageIndex = static_cast<unsigned char>(mPageIndex % count);
    mTabs.GetPages().SetIndex(mPageIndex);
  }
  if (mVisible) Show();
  mShown = IsOnScreen();
}

void PrefsDialog::OnAttachWindow() {
  Dialog::OnAttachWindow();
  // Kept on, so that the window's end is seen as well as a close.
  EnableOnAttachDetachWindow(true);
  mLeftWithWindow = false;
}

void PrefsDialog::OnDetachWindow() {
  Dialog::OnDetachWindow();
  // A close takes the dialog out of its parent, which stays in the window; the window's end takes
  // the parent out with the dialog still in it, open.
  if (GetParent().HasWindow()) return;
  TakeVisibility();
  mLeftWithWindow = true;
}

bool PrefsDialog::IsOnScreen() const { return IsVisible() && System::GetNumScreen() > 0; }

void PrefsDialog::OnUpdate() {
  GLX::Selector& pages = mTabs.GetPages();
  for (unsigned int i = 0; i < pages.GetItemCount(); ++i) pages.GetItem(i).Update();
}

bool PrefsDialog::OnMessage(Object& source, GLX::Msg& msg) {
  if (&source == &mTabs && msg.GetID() == GLX::MsgID::kSelect) {
    const unsigned int index = GLX::GetEventIndex(msg, GLX::MsgID::kSelect);
    if (index != GLX::Selector::kNone) {
      mPageIndex = static_cast<unsigned char>(index);
      return true;
    }
  }
  if (&source == &mOK) {
    if (const unsigned char click = GLX::IsClick(msg); click && !(click & 2u)) {
      Toggle();
      return true;
    }
  }
  const System::KeyCode key = GLX::IsKey(msg, GLX::MsgID::kKeyDown);
  if (key == System::kKeyReturn || key == System::kKeyEscape) {
    Toggle();
    return true;
  }
  return Dialog::OnMessage(source, msg);
}

GLX::Core::Return PrefsDialog::OnMouseOver(GLX::Core::MouseOver reason, unsigned char buttons) {
  if (reason == GLX::Core::kMouseOverDrop) return GLX::Core::kReturnTransparent;
  return Dialog::OnMouseOver(reason, buttons);
}

}  // namespace ORV
