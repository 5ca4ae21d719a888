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

  /// A view port showing through view, which it retains.
  explicit ViewPort(View& view);

  View& GetView() const noexcept { return *mView; }

 private:
  Reference<View> mView;
};

/// The view of the nearest view port from object up through its parents
/// (object itself when it is one); the null view when there is none.
ViewPort::View& GetContainingView(const Core::Object& object) noexcept;

}  // namespace Vantor::GLX
