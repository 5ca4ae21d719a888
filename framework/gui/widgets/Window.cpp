#include "framework/gui/widgets/Window.h"

#include "framework/core/AutoNull.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/gui/tree/ObjectInternal.h"

namespace Vantor::GLX {

namespace {

// The null window is the widgets': it serves the tree's slot and the top-level window's.
Vantor::Detail::AutoNullInPlace<kLibraryKey, Window, Core::Window> gNullWindow(kNullRankWindow);

GLX::Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<GLX::Object>::instance; }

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
  {
    // Measuring may make textures; the style is compiled and the size known before the content shows.
    Core::Context scope;
    Core::Object::Internal::Visit(content);
  }
  mContainer->Place(content);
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
  content.SetParent(*this);
  mForeground.SetParent(*this);
}

}  // namespace Vantor::GLX
