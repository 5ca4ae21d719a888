#include "framework/gui/widgets/Window.h"

#include "framework/core/AutoNull.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/WindowHelpers.h"

#include <cmath>

namespace Vantor::GLX {

namespace {

// The null window is the widgets': it serves the tree's slot and the top-level window's.
Vantor::Detail::AutoNullInPlace<kLibraryKey, Library::Window, Window, Core::Window> gNullWindow(kNullRankWindow);

GLX::Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<GLX::Object>::instance; }

/// The largest side an axis with its resize flag may grow to.
constexpr int kMaxClipSize = 32767;

/// As the core window rounds the rectangle it gives the platform: to the
/// nearest whole point, halves to even.
int Round(float value) noexcept { return static_cast<int>(std::nearbyint(value)); }

/// Afloat over the whole container, out of any flow.
void FillContainer(GLX::Object& child) { child.SetAlignment(kPositioningFloat, kOrientationFit, kOrientationFit); }

/// Runs object's pending update and refresh passes, as the frame would, so
/// that its style is compiled and its size measured; measuring may make
/// textures, hence the graphics access. The null object is left alone.
void RunPasses(GLX::Object& object) {
  if (&object == &NullObject()) return;
  Core::Context scope;
  Core::Object::Internal::Visit(object);
}

/// A style sheet read again sizes the toolkit's windows to their content.
void FitAfterReload(Core::Window& window) {
  if (window.IsA<Window>()) static_cast<Window&>(window).AutoFit();
}
[[maybe_unused]] const bool gFitsAfterReload = (Detail::st_fitwindow = &FitAfterReload, true);

}  // namespace

Window::Window() : mContainer(new (Heap{}) Container()) { Core::Window::SetContent(*mContainer); }

Window::Window(System::Window& platform, Vantor::Object& owner)
    : Core::Window(platform, owner), mContainer(new (Heap{}) Container()) {
  Core::Window::SetContent(*mContainer);
}

Window::~Window() {
  // A menu open in any window would outlive the tree it was placed in.
  CloseContextMenu();
  mContainer->Clear();
  Core::Window::SetContent(NullObject());
}

void Window::SetContent(GLX::Object& content) {
  // Before the content shows.
  RunPasses(content);
  SetBackgroundColour(content.GetLayoutData().cstyle->GetBlock().colour);
  mContainer->Place(content);
  // Stored under the message id, so the next content's forwarding replaces this one.
  Detail::BeginForwarding(*mContainer, content, MsgID::kKeyDown);
  AutoFit();
}

bool Window::OnKeyPress(System::KeyCode code, bool repeat) {
  Detail::RunHotKeys(*this, code);
  return Core::Window::OnKeyPress(code, repeat);
}

void Window::MeasureContent() { RunPasses(GetContent()); }

void Window::AutoFit() {
  using Guard = Data::Detail::Setter<unsigned int>;
  if (Guard::Get(*mContainer, Key32(), 0) != 0) return;
  Guard::Set(*mContainer, Key32(), 1);
  // Put back also when a handler of the passes throws.
  struct Release {
    Container& container;
    ~Release() { Guard::Set(container, Key32(), Guard::Get(container, Key32(), 1) - 1); }
  } release{*mContainer};
  GLX::Object& content = GetContent();
  RunPasses(content);
  const Size& measured = content.GetLayoutData().measured_size;
  const Rect& rect = GetRect();
  SetRect({rect.x, rect.y, measured.width, measured.height});
}

void Window::SetPosition(const Point& position) {
  const Rect& rect = GetRect();
  SetRect({position.x, position.y, rect.width, rect.height});
}

void Window::OnClipSize(System::Size<int>& minimum, System::Size<int>& maximum) {
  MeasureContent();
  GLX::Object& content = GetContent();
  // Rounded as AutoFit rounds the window's own size: cut toward zero, the
  // least would forbid the size the window fits itself to.
  const Size& measured = content.GetLayoutData().measured_size;
  minimum = {Round(measured.width), Round(measured.height)};
  maximum = {GetFlag(content, kResizeX, false) ? kMaxClipSize : minimum.width,
             GetFlag(content, kResizeY, false) ? kMaxClipSize : minimum.height};
}

void Window::OnClose() { Event::Emit(GetContent(), MsgID::kClose, Data::Dynamic()); }

GLX::Object& Window::GetContent() const noexcept { return mContainer->GetContent(); }

GLX::Object& Window::GetForeground() noexcept { return mContainer->GetForeground(); }

Window::Container::Container() : mContent(&NullObject()) {
  mForeground.EnableMouse(false, false);
  mForeground.EnableAutoFit(false, false);
  FillContainer(mForeground);
  mForeground.SetParent(*this);
}

Window::Container::~Container() {
  // The embedded foreground must not stay a child of a container that is going.
  if (&mForeground.GetParent() == this) mForeground.Detach();
}

void Window::Container::Place(GLX::Object& content) {
  // Held by the slot first: content may be the child Clear lets go.
  mContent = &content;
  Clear();
  // The shared null object would get a parent and a window.
  if (&content != &NullObject()) {
    FillContainer(content);
    content.SetParent(*this);
  }
  FillContainer(mForeground);
  mForeground.SetParent(*this);
}

bool Window::Container::OnMessage(GLX::Object& source, Msg& msg) {
  if (msg.GetID() == MsgID::kRequestAutoFit) {
    EnableOnClock(true);
    return true;
  }
  return TrackFocusHighlight(mHighlight, source, msg);
}

void Window::Container::OnClock(float) {
  EnableOnClock(false);
  if (GetWindow().IsA<Window>()) static_cast<Window&>(GetWindow()).AutoFit();
}

void Window::Container::OnUpdate() {
  if (mContent.Get() != &NullObject()) mContent->Update();
}

}  // namespace Vantor::GLX
