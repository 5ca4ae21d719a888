#include "framework/gui/widgets/Window.h"

#include "framework/core/AutoNull.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/gui/tree/ObjectInternal.h"

namespace Vantor::GLX {

namespace {

// The null window is the widgets': it serves the tree's slot and the top-level window's.
Vantor::Detail::AutoNullInPlace<kLibraryKey, Library::Window, Window, Core::Window> gNullWindow(kNullRankWindow);

GLX::Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<GLX::Object>::instance; }

/// The largest side an axis with its resize flag may grow to.
constexpr int kMaxClipSize = 32767;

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
  mContainer->Clear();
  Core::Window::SetContent(NullObject());
}

void Window::SetContent(GLX::Object& content) {
  // Before the content shows.
  RunPasses(content);
  mContainer->Place(content);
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

void Window::OnClipSize(System::Size<int>& minimum, System::Size<int>& maximum) {
  MeasureContent();
  const GLX::Object& content = GetContent();
  const Size& measured = content.GetSize();
  minimum = {static_cast<int>(measured.width), static_cast<int>(measured.height)};
  maximum = {GetFlag(content, kResizeX, false) ? kMaxClipSize : minimum.width,
             GetFlag(content, kResizeY, false) ? kMaxClipSize : minimum.height};
}

GLX::Object& Window::GetContent() const noexcept { return mContainer->GetContent(); }

GLX::Object& Window::GetForeground() noexcept { return mContainer->GetForeground(); }

Window::Container::Container() : mContent(&NullObject()) {
  mForeground.EnableMouse(false, false);
  mForeground.SetParent(*this);
}

void Window::Container::Place(GLX::Object& content) {
  // Held: the content may be the child the container lets go below.
  const Reference<GLX::Object> held(content);
  mContent = &content;
  Clear();
  // The shared null object would get a parent and a window.
  if (&content != &NullObject()) content.SetParent(*this);
  mForeground.SetParent(*this);
}

}  // namespace Vantor::GLX
