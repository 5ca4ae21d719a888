#pragma once

#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/ClockListener.h"
#include "framework/gui/widgets/MenuImpl.h"

namespace Vantor::GLX {

/// The one context menu: made by OpenContextMenu for the window current at
/// the call, it opens itself at the next frame, once its creator filled it,
/// and is dropped unseen when it is still empty then. The null object's bag
/// keeps it alive under kContextMenu until the next OpenContextMenu,
/// CloseContextMenu or the end of a window. Main thread only.
class ContextMenu final : public MenuImpl {
  VANTOR_OBJECT_CLASS(ContextMenu, MenuImpl, "GLX::ContextMenu")
 public:
  /// Waits for the next frame to open in window at position.
  ContextMenu(Core::Window& window, const Point& position);
  /// No longer the current one.
  ~ContextMenu() override;

  /// The open or waiting context menu; null when none.
  static ContextMenu* st_self;

  Core::Window& GetTargetWindow() const noexcept { return *mWindow; }
  const Point& GetTargetPosition() const noexcept { return mPosition; }

 private:
  /// The next frame: leaves the clock and opens, or drops an empty menu.
  void OnInit(float seconds);

  Vantor::Detail::WeakReference<Core::Window> mWindow;
  Point mPosition;
  Detail::ClockListener mStart;
};

/// Closes the context menu there is, then makes a new one in style for the
/// current window at position (window coordinates) and returns it to be
/// filled; it opens at the next frame. Its MenuClose goes no further.
ContextMenu& OpenContextMenu(const Point& position, const Style& style);
/// The same at the current window's last mouse position.
ContextMenu& OpenContextMenu(const Style& style);

}  // namespace Vantor::GLX
