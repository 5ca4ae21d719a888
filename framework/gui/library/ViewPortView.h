#pragma once

#include "framework/core/ObjectOf.h"
#include "framework/core/Signal.h"
#include "framework/gui/tree/Geometry.h"

namespace Vantor::GLX {

class Object;

/// The coordinates of a scrolling view, in content units: what part of the
/// content shows (offset and view range), how large the content is (max
/// range) and the view in pixels (view size), with the pixel scale between
/// them. View ports own one (ViewPort::View is this class) and layers of
/// their descendants read it; it is itself a signal, notified on every
/// change. The null view (NullCoordinates) answers an unbounded view at the
/// origin.
class ViewPortView : public ObjectOf<Signal<>> {
  VANTOR_OBJECT_CLASS(ViewPortView, ObjectOf<Signal<>>, "GLX::ViewPort::View")
 public:
  struct Inversion {
    bool x = false;
    bool y = false;
  };

  virtual void SetMinRange(const Size& range) = 0;
  virtual const Size& GetMinRange() const = 0;
  /// The content's measured size; brings the content up to date first.
  virtual const Size& GetMaxRange() = 0;
  /// Offset and view range together, with one notification.
  virtual void SetView(const Point& offset, const Size& range) = 0;
  virtual void SetOffset(const Point& offset) = 0;
  /// The first visible content position.
  virtual const Point& GetOffset() const = 0;
  virtual void SetViewRange(const Size& range) = 0;
  /// The visible extent.
  virtual const Size& GetViewRange() const = 0;
  virtual void SetViewSize(const Size& size) = 0;
  /// The visible extent in pixels.
  virtual const Size& GetViewSize() const = 0;
  virtual const Inversion& GetInversion() const = 0;
  /// Pixels per content unit.
  virtual const Size& GetPixelScale() const = 0;
  /// One screen pixel in content units.
  virtual const Size& GetPixelSize() const = 0;
  virtual void SetOrigin(const Point& origin) = 0;
  virtual const Point& GetOrigin() const = 0;
  /// Follows content's measured size from now on; views that measure no
  /// content ignore it.
  virtual void SetContent(GLX::Object&) {}
};

}  // namespace Vantor::GLX
