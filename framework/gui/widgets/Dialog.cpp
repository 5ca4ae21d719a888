#include "framework/gui/widgets/Dialog.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Services.h"

#include <cmath>

namespace Vantor::GLX {

namespace {

/// Titled and resizable.
constexpr unsigned int kPlatformStyle = System::kWindowStyleTitled | System::kWindowStyleResizable;

constexpr Key32 kHeaderStyle{"header"};
constexpr Key32 kBodyStyle{"body"};
constexpr Key32 kFooterStyle{"footer"};

/// Whether object is ancestor or lies below it.
bool Contains(const Core::Object& ancestor, const Core::Object& object) noexcept {
  for (const Core::Object* at = &object; !IsNull(*at); at = &at->GetParent())
    if (at == &ancestor) return true;
  return false;
}

const Style& ChildStyle(const Style& style, Key32 id) {
  return const_cast<Style&>(style).QueryChildByID(id, *Vantor::Detail::NullInstance<Style>::instance);
}

/// The toolkit window a window dialog keeps in its bag.
Window* StoredWindow(const Dialog& dialog) {
  return Data::Detail::Setter<Window>::Get(const_cast<Dialog&>(dialog), Key32());
}

}  // namespace

Dialog::Dialog(Object& host, WStringView title) : mHost(static_cast<Core::Object&>(host)) {
  EnableMove(true, true);
  EnableResize(true, true);
  SetMouseCursor(System::kMouseCursorMove);
  Init(title);
}

Dialog::Dialog(WStringView title) : mPlatform(System::Window::Create(kPlatformStyle, true)) {
  mPlatform->SetTitle(title);
  // The window holds the dialog as its content, the dialog the window in its bag.
  Window& window = *new (Heap{}) Window(*mPlatform, *library);
  Data::Detail::Setter<Window>::Set(*this, Key32(), window);
  window.SetContent(*this);
  mPlatform->SetClient(window);
  Init(title);
}

Dialog::~Dialog() {
  // The toolkit window goes before the platform window it is the client of.
  OnRemoveObject(Data::Detail::Setter<Window>::AddressOf(Key32()));
  mPlatform = Reference<System::Window>();
  // The embedded parts must not stay children of a node that is going.
  for (Object* part : {&mFooter, &mBody, &mHeader})
    if (&part->GetParent() == this) part->Detach();
}

void Dialog::Init(WStringView title) {
  mHeader.EnableMouse(false, false);
  SetText(mHeader, WString(title), Key32());
  mBody.SetFlow(1);
  mBody.EnableClip(true);
  SetFlow(1);
  mHeader.SetAlignment(kPositioningInline, kOrientationNear, kOrientationFit);
  mBody.SetAlignment(kPositioningInline, kOrientationFit, kOrientationFit);
  mFooter.SetAlignment(kPositioningInline, kOrientationNear, kOrientationFit);
  mHeader.SetParent(*this);
  mBody.SetParent(*this);
  mFooter.SetParent(*this);
}

bool Dialog::IsOverlay() const noexcept {
  return mPlatform.Get() == Vantor::Detail::NullInstance<System::Window>::instance;
}

void Dialog::Show() {
  if (!IsOverlay()) {
    Window& window = *StoredWindow(*this);
    window.MeasureContent();
    const Size& size = GetLayoutData().measured_size;
    const System::Rect<int> screen = System::GetScreen(0);
    const float x = std::rint((static_cast<float>(screen.width) - size.width) * 0.5f);
    const float y = std::rint((static_cast<float>(screen.height) - size.height) * 0.5f);
    window.SetRect({x, y, size.width, size.height});
    window.SetDisplayMode(System::kWindowNormal);
    TakeFocus();
    return;
  }
  Core::Object& host = *mHost.Get();
  if (IsNull(host)) return;
  EnableOnAttachDetachWindow(true);
  SetAlignment(kPositioningFloat, kOrientationCenter, kOrientationCenter);
  SetParent(host);
  if (&Core::desktop->GetFocus().GetWindow() == &host.GetWindow()) TakeFocus();
}

void Dialog::TakeFocus() {
  if (!Contains(*this, Core::desktop->GetFocus())) Core::desktop->SetFocus(*this);
}

void Dialog::Hide() {
  if (!IsOverlay()) return mPlatform->SetDisplayMode(System::kWindowMinimised);
  Core::Object& host = *mHost.Get();
  if (!IsNull(host)) Core::desktop->SetFocus(host);
  if (!IsNull(GetParent())) Detach();
}

void Dialog::Toggle() {
  if (IsVisible())
    Hide();
  else
    Show();
}

bool Dialog::IsVisible() const {
  if (!IsOverlay()) return StoredWindow(*this)->GetDisplayMode() != System::kWindowMinimised;
  return !IsNull(GetParent());
}

void Dialog::OnSetStyle(const Style& style) {
  mHeader.SetStyle(ChildStyle(style, kHeaderStyle));
  mBody.SetStyle(ChildStyle(style, kBodyStyle));
  mFooter.SetStyle(ChildStyle(style, kFooterStyle));
}

void Dialog::OnAttachWindow() {
  EnableOnClock(true);
  EnableOnAttachDetachWindow(false);
  mCentrePending = true;
}

void Dialog::OnClock(float) {
  Core::Object& host = *mHost.Get();
  const Size& area = host.GetSize();
  if (!mCentrePending || area.width * area.height <= 1) return;
  mCentrePending = false;
  EnableOnClock(false);
  Detail::BringUpToDate(host);
  Detail::BringUpToDate(*this);
  const Size measured = GetLayoutData().measured_size;
  const Size& within = host.GetSize();
  SetRect({std::floor((within.width - measured.width) * 0.5f + 0.0001f),
           std::floor((within.height - measured.height) * 0.5f + 0.0001f), measured.width, measured.height});
  SetAlignment(kPositioningAbsolute, kOrientationFit, kOrientationFit);
  Realign();
}

void Dialog::OnFocusNotification(Core::Object& object) {
  const Core::Object& focus = Core::desktop->GetFocus();
  if (&focus != &object && Contains(object, focus)) object.SendTop();
}

}  // namespace Vantor::GLX
