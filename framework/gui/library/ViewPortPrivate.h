#pragma once

#include "framework/gui/library/ViewPort.h"

namespace Vantor::GLX {

/// The view port's inner parts: its body, its animation and clock objects
/// (each in a file of its own) and the layout families of the view port and
/// of the body (ViewPortLayout.cpp).
struct ViewPort::Private {
  class Body;
  class AutoScroll;
  template <class Axis>
  class ScrollTo;
  /// The stock bars the widgets make (framework/gui/widgets).
  class Paginator;
  class ZoomBar;

  /// The zoom bar's factory, the default of zoomable view ports.
  static Reference<AbstractViewBar> CreateZoomBar(ViewPort& viewPort);
  /// What kCreateScrollBar, kCreatePaginator and CreateZoomBar call, in that
  /// order. The bars are widgets, above this unit: the widgets install their
  /// makers at program start; until then each makes the null bar.
  static BarFactory st_barmakers[3];

  /// The view port's measure: its style again, then the standard measure.
  static void OnAccommodate(Core::Object& node, Vantor::Object& layoutData);
  /// The view port's align families, by flow y, zoomable, x bar enabled and
  /// y bar enabled (bits 0-3 of the index).
  static const Core::Object::LayoutFn* const kAlignTable;
  /// The body's measure by bit 0 wrap or flow y, bit 1 fit width, bit 2 fit
  /// height, bit 3 padding, bit 4 maximum size.
  static const Core::Object::LayoutFn* const kAccommodateBodyTable;
  /// The body's align by bit 0 flow y, bit 1 zoomable, bit 2 x inverted,
  /// bit 3 y inverted, bit 4 the main bar fills the body.
  static const Core::Object::LayoutFn* const kAlignBodyTable;

  template <bool kFlowY, bool kZoomable, bool kEnabledX, bool kEnabledY>
  static void OnAlign(Core::Object& node, Vantor::Object& layoutData);
  template <bool kOrthoX, bool kZoomable>
  static float DisplayOrthoBar(ViewPort& viewPort, const Detail::CStyle& own, const Detail::CStyle& body,
                               const Size& contentSize, Size& viewSize);
  template <bool kWrapOrFlowY, bool kFitX, bool kFitY, bool kPadding, bool kMaximum>
  static void OnAccommodateBody(Core::Object& node, Vantor::Object& layoutData);
  template <bool kFlowY, bool kZoomable, bool kInvertX, bool kInvertY, bool kFill>
  static void OnAlignBody(Core::Object& node, Vantor::Object& layoutData);

  /// The bar of an axis under parent, made through the factory when the
  /// axis shows none yet.
  static void EnsureBar(ViewPort& viewPort, bool y, Object& parent);
  static void DropBar(ViewPort& viewPort, bool y) { viewPort.DropBar(y); }
};

/// The child that carries the content and the bar that floats over it.
class ViewPort::Private::Body final : public Object {
  VANTOR_OBJECT_CLASS(Body, Object, "GLX::ViewPort::Private::Body")
 public:
  explicit Body(ViewPort& viewPort) noexcept : mViewPort(viewPort) {}
  ViewPort& GetViewPort() const noexcept { return mViewPort; }
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;

 private:
  ViewPort& mViewPort;
};

}  // namespace Vantor::GLX
