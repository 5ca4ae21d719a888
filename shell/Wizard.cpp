#include "shell/Wizard.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/FocusHighlight.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Overlay.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/SetContent.h"
#include "framework/gui/widgets/WindowHelpers.h"
#include "shell/DialogButton.h"
#include "shell/DialogTexts.h"
#include "shell/Graphics.h"
#include "shell/Highlight.h"
#include "shell/Progress.h"
#include "shell/ShellOverlay.h"

namespace ORV {

using namespace Vantor;
using Data::Detail::Setter;
using GLX::Object;

namespace {

constexpr float kHighlightSeconds = 1.0f;

Object* FindWizard(Object& overlay) {
  for (GLX::Core::Object* child = overlay.GetLast(); child; child = child->GetPrevious())
    if (child->IsA<Wizard>()) return static_cast<Object*>(child);
  return nullptr;
}

GLX::Button& StoredButton(Object& page, Key32 key) {
  if (GLX::Button* stored = Setter<GLX::Button>::Get(page, key)) return *stored;
  GLX::Button& made = *new (Heap{}) GLX::Button();
  Setter<GLX::Button>::Set(page, key, made);
  return made;
}

/// Whether object is page or lies inside it.
bool IsInside(const GLX::Core::Object& object, const Object& page) {
  const GLX::Core::Object* none = Vantor::Detail::NullInstance<GLX::Core::Object>::instance;
  for (const GLX::Core::Object* at = &object; at != none; at = &at->GetParent())
    if (at == &page) return true;
  return false;
}

}  // namespace

Wizard& Wizard::Aquire(Object& owner, WStringView title, bool modal, const GLX::Style& overlayStyle) {
  Object& overlay = AquireOverlay(owner, modal, kOverlayID, overlayStyle);
  if (Object* found = FindWizard(overlay)) return static_cast<Wizard&>(*found);
  Wizard& made = *new (Heap{}) Wizard(owner, title);
  made.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationCenter, GLX::kOrientationCenter);
  made.SetParent(overlay);
  return made;
}

Wizard::Wizard(Object& owner, WStringView title) : Dialog(owner, title) {
  Init();
  Object& body = GetBody();
  GLX::EnableFocusHighlight(body);
  GLX::SetFocusHighlight(body, [](Object& focused) -> GLX::Animation& {
    return CreateHighlight(focused, graphics->dragOver, kHighlightSeconds);
  });
}

Wizard::Wizard(WStringView title) : Dialog(title) { Init(); }

Wizard::~Wizard() = default;

void Wizard::Init() {
  SetStyle(graphics->wizard);
  Object& body = GetBody();
  body.SetAxis(false, false, false, false);
  body.EnableAutoFit(false, false, true);
  GLX::Detail::EnableFocusCycle(*this);
  EnableOnClock(true);
}

Object& Wizard::GetOwner() const noexcept { return static_cast<Object&>(GetParent().GetParent()); }

Object& Wizard::SetContent(Object& page, bool forward) {
  PlaceButtons(page);
  mPage = Reference<Object>(page);
  ShowInBody(page, forward);
  GLX::Detail::BeginForwarding(*this, page, GLX::MsgID::kKeyDown);
  FocusPage(page);
  return page;
}

void Wizard::PlaceButtons(Object& page) {
  Object& footer = GetFooter();
  footer.Clear();
  GLX::SetText(mCancel, WString(kCancel), Key32());
  GLX::SetEventHandlerVoid(mCancel, GLX::MsgID::kMouseDown, [this] { Close(); });
  GLX::Button* left = Setter<GLX::Button>::Get(page, kPrev);
  if (!left) left = &mCancel;
  left->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  left->SetParent(footer);
  left->SetStyle(graphics->dialogButton);
  GLX::Button& right = StoredButton(page, kNext);
  right.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationCenter);
  right.SetParent(footer);
  right.SetStyle(graphics->dialogButton);
}

void Wizard::ShowInBody(Object& page, bool forward) {
  Object& body = GetBody();
  if (GLX::g_canrendertotexture) {
    GLX::Detail::SetContent(body, page, forward);
    return;
  }
  body.Clear();
  page.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  page.SetParent(body);
}

void Wizard::FocusPage(Object& page) {
  if (!IsInside(GLX::Core::desktop->GetFocus(), page)) page.Focus();
}

void Wizard::SetModal(bool modal) { AquireOverlay(GetOwner(), modal, kOverlayID, graphics->overlay); }

void Wizard::Close() {
  AquireOverlay(GetOwner(), false, kOverlayID, graphics->overlay);
  Data::Dynamic properties;
  Setter<Key32>::Set(properties, GLX::kOverlayID, kOverlayID);
  GLX::Event::Emit(*this, GLX::kDiscardOverlay, std::move(properties));
}

bool Wizard::OnMessage(Object& source, GLX::Msg& msg) {
  if (msg.GetID() == GLX::MsgID::kMouseDown) return true;
  return Dialog::OnMessage(source, msg);
}

void Wizard::OnClock(float seconds) {
  Dialog::OnClock(seconds);
  Object& body = GetBody();
  GLX::Core::Object::Internal::Refresh(body);
  // Before any page there is only the body to measure.
  if (mPage.Get() != Vantor::Detail::NullInstance<Object>::instance) GLX::Core::Object::Internal::Refresh(*mPage);
  const GLX::Margin& padding = body.GetLayoutData().cstyle->GetBlock().padding;
  const auto& page = mPage->GetLayoutData();
  const GLX::Margin& margin = page.cstyle->GetBlock().margin;
  const GLX::Size minimum{padding.left + padding.right + page.measured_size.width + margin.left + margin.right,
                          padding.top + padding.bottom + page.measured_size.height + margin.top + margin.bottom};
  GLX::SetBounds(body, Key32(), minimum, GLX::kLarge);
  EnableOnClock(false);
}

void ShowPage(Wizard& wizard, const PageFunction& page, bool forward) { wizard.SetContent(page(wizard), forward); }

FnOfType<void()> BindPage(Wizard& wizard, const PageFunction& page, bool forward) {
  if (!page) return {};
  Wizard* target = &wizard;
  return [target, page, forward] { ShowPage(*target, page, forward); };
}

GLX::Button& SetWizardButton(Object& page, bool next, WStringView label, const FnOfType<void()>& action) {
  GLX::Button& button = StoredButton(page, next ? Wizard::kNext : Wizard::kPrev);
  button.SetStyle(graphics->dialogButton);
  if (action)
    EnableButton(button, label, action);
  else
    DisableButton(button, label);
  return button;
}

GLX::Button& SetWizardButton(Wizard& wizard, Object& page, bool next, WStringView label, const PageFunction& function,
                             unsigned char direction) {
  const bool forward = direction == 255 ? next : direction != 0;
  return SetWizardButton(page, next, label, BindPage(wizard, function, forward));
}

Object& CreateProgressPage(Wizard&, WStringView text) {
  Object& page = *new (Heap{}) Object();
  DisableButton(StoredButton(page, Wizard::kPrev), kBack);
  DisableButton(StoredButton(page, Wizard::kNext), kNext);
  ShowProgressOverlay(page, text, graphics->busy, kOverlayID);
  return page;
}

}  // namespace ORV
