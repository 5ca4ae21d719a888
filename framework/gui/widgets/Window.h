#pragma once

#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/tree/Window.h"

namespace Vantor::GLX {

/// The GUI toolkit's top-level window: a core window whose root is always
/// a Window::Container. The container holds the content, which the
/// application places with SetContent, under the foreground, an always
/// present layer above it for menus, popups and in-window dialogs.
class Window : public Core::Window {
  VANTOR_OBJECT_CLASS(Window, Core::Window, "GLX::Window")
 public:
  class Container;

  /// The null window: no platform window behind it, an empty container.
  Window();
  /// The window of platform; owner is kept with it.
  Window(System::Window& platform, Vantor::Object& owner);
  /// Lets the container's children go and releases the container.
  ~Window() override;

  /// Runs content's pending passes, then places it in the container, under
  /// the foreground; the previous content is let go. The null object is
  /// never placed: it empties the slot.
  void SetContent(GLX::Object& content);
  /// The object in the content slot; the null object before SetContent.
  GLX::Object& GetContent() const noexcept;
  GLX::Object& GetForeground() noexcept;
  /// Runs the content's pending passes now, so that its measured size is
  /// current; nothing while the slot is empty.
  void MeasureContent();
  /// Sizes the window to its content's measured size, keeping its position;
  /// a call from inside its own passes returns at once.
  void AutoFit();

  /// The content's measured size (whole points, cut toward zero) is the
  /// least; an axis whose resize flag (kResizeX, kResizeY) the content holds
  /// may grow to 32767, the others stay at the least.
  void OnClipSize(System::Size<int>& minimum, System::Size<int>& maximum) override;
  void OnRefresh() override {}
  // The close request becomes a message to the content once the toolkit has messages.
  void OnClose() override {}
  /// What the window shows: the container's content.
  Core::Object& OnGetContent() override { return GetContent(); }

 private:
  Container* mContainer;
};

/// The window's root: the content slot, then the foreground above it.
class Window::Container : public GLX::Object {
  VANTOR_OBJECT_CLASS(Container, GLX::Object, "GLX::Window::Container")
 public:
  Container();

  GLX::Object& GetContent() const noexcept { return *mContent; }
  GLX::Object& GetForeground() noexcept { return mForeground; }
  /// Lets every child go and makes content the only one under the
  /// foreground; with the null object the foreground is alone.
  void Place(GLX::Object& content);

 private:
  GLX::Object* mContent;
  /// Never takes the pointer itself; its children do.
  GLX::Object mForeground;
};

/// The null window: a top-level window with nothing of its own, made by
/// the library after the null object and destroyed before it.
class Library::Window final : public GLX::Window {};

}  // namespace Vantor::GLX
