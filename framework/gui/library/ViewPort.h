#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ViewPortView.h"

namespace Vantor::GLX {

/// The toolkit's scrolling and zooming container, as far as the objects
/// inside it see it: a styled object that owns the view (ViewPort::View)
/// whose coordinates the layers of its descendants follow. Find the view of
/// an object's nearest view port with GetContainingView. The view is also
/// kept in the view port's own property bag, under the view's type and the
/// empty key. Main thread only.
class ViewPort : public Object {
  VANTOR_OBJECT_CLASS(ViewPort, Object, "GLX::ViewPort")
 public:
  using View = ViewPortView;
  struct Private;

  /// By axis (0 x, 1 y): start the smooth scroll of that axis towards an
  /// offset, replacing the one running on it; stop it where it is.
  using ScrollFn = void (*)(ViewPort& viewPort, float offset);
  using StopScrollFn = void (*)(ViewPort& viewPort);
  static const ScrollFn kScrollTo[2];
  static const StopScrollFn kStopScrollTo[2];

  /// A view port showing through view, which it retains.
  explicit ViewPort(View& view);

  View& GetView() const noexcept { return *mView; }

  /// Keeps the edge auto-scroll in the bag under (its type, the empty key),
  /// replacing one there: while the pointer rests near an edge it is to
  /// scroll step (a share of the view range) at a time; always also while
  /// the pointer is outside. The dragged object being inside the view port
  /// counts as always.
  void StartAutoScroll(float step, bool always);
  /// Lets the edge auto-scroll go.
  void StopAutoScroll();

 private:
  Reference<View> mView;
};

/// The nearest view port from object up through its parents (object itself
/// when it is one); the null view port, which keeps nothing, when there is none.
ViewPort& GetContainingViewPort(const Core::Object& object) noexcept;

/// The view of the nearest view port from object up through its parents
/// (object itself when it is one); the null view when there is none.
ViewPort::View& GetContainingView(const Core::Object& object) noexcept;

}  // namespace Vantor::GLX
