#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/FocusHighlight.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/tree/Window.h"

namespace Vantor::GLX {

namespace MsgID {
/// From the content when the platform asks to close the window; no fields.
inline constexpr Key32 kClose{"Close"};
/// Asks the window to fit its content at the next frame; no fields. The
/// requests of one frame give one fit.
inline constexpr Key32 kRequestAutoFit{"RequestAutoFit"};
}  // namespace MsgID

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
  /// Closes the context menu (in whatever window it is), lets the
  /// container's children go and releases the container.
  ~Window() override;

  /// Runs content's pending passes, takes its style's background colour,
  /// places it in the container under the foreground (the previous content
  /// is let go), forwards the key presses nobody took to it and fits the
  /// window to it. The null object is never placed: it empties the slot.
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
  /// Moves the window, keeping its size; the platform gets whole points,
  /// halves rounded to even.
  void SetPosition(const Point& position);

  /// The content's measured size, rounded as AutoFit rounds it, is the
  /// least; an axis whose resize flag (kResizeX, kResizeY) the content holds
  /// may grow to 32767, the others stay at the least.
  void OnClipSize(System::Size<int>& minimum, System::Size<int>& maximum) override;
  void OnRefresh() override {}
  /// Emits Close from the content; whoever takes it decides what closing means.
  void OnClose() override;
  /// Runs the hot keys of code (WindowHelpers.h), then delivers the press.
  bool OnKeyPress(System::KeyCode code, bool repeat) override;
  /// What the window shows: the container's content.
  Core::Object& OnGetContent() override { return GetContent(); }

 private:
  Container* mContainer;
};

/// The window's root: the content slot, then the foreground above it, each
/// afloat over the whole container. It fits the window on RequestAutoFit
/// and highlights the WantsFocus object a key press gave the focus to,
/// with the nearest highlight factory (SetFocusHighlight).
class Window::Container : public GLX::Object {
  VANTOR_OBJECT_CLASS(Container, GLX::Object, "GLX::Window::Container")
 public:
  Container();
  ~Container() override;

  GLX::Object& GetContent() const noexcept { return *mContent; }
  GLX::Object& GetForeground() noexcept { return mForeground; }
  /// The object the focus highlight is on; the null object when none.
  Core::Object& GetHighlightTarget() const noexcept { return *mHighlight.Get<0>(); }
  /// Lets every child go, newest first, and makes content the only one
  /// under the foreground; with the null object the foreground is alone.
  void Place(GLX::Object& content);

  bool OnMessage(GLX::Object& source, Msg& msg) override;
  /// The frame after a RequestAutoFit: fits the window once.
  void OnClock(float seconds) override;
  /// Updating the container updates the content too.
  void OnUpdate() override;

 private:
  Reference<GLX::Object> mContent;
  /// Never takes the pointer itself, nor a size of its own; its children do.
  GLX::Object mForeground;
  FocusHighlightTarget mHighlight;
};

/// The null window: a top-level window with nothing of its own, made by
/// the library after the null object and destroyed before it.
class Library::Window final : public GLX::Window {};

}  // namespace Vantor::GLX
