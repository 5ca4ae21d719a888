#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/AbstractViewBar.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ViewPortView.h"

namespace Vantor::GLX {

class Style;

/// The toolkit's scrolling and zooming container: a window onto one content
/// object that may be larger than the view port. The scroll position and
/// zoom live in its view (ViewPort::View, zoomable or plain, chosen at
/// construction), which layers of its descendants follow through
/// GetContainingView; up to two view bars, one per axis, show and change it.
/// The content sits in a body, a child that clips it and holds the bar that
/// floats over it. The wheel, the Home, End and page keys, "Jump" and a bar's
/// "Transaction" scroll it; other keys reach the content. The view is also
/// kept in the view port's own property bag, under the view's type and the
/// empty key. Main thread only.
class ViewPort : public Object {
  VANTOR_OBJECT_CLASS(ViewPort, Object, "GLX::ViewPort")
 public:
  using View = ViewPortView;
  class CStyle;
  struct Private;
  /// Makes a bar for the view port; the null bar means none on that axis.
  using BarFactory = Reference<AbstractViewBar> (*)(ViewPort& viewPort);

  /// By axis (0 x, 1 y): start the smooth scroll of that axis towards an
  /// offset, replacing the one running on it; stop it where it is.
  using ScrollFn = void (*)(ViewPort& viewPort, float offset);
  using StopScrollFn = void (*)(ViewPort& viewPort);
  static const ScrollFn kScrollTo[2];
  static const StopScrollFn kStopScrollTo[2];

  /// The stock factories: a Range that sizes itself from its style, two
  /// page arrows, none.
  static const BarFactory kCreateScrollBar;
  static const BarFactory kCreatePaginator;
  static const BarFactory kCreateNullBar;

  /// The style keys that enable the x bar and the y bar (a byte: 0 off).
  static constexpr Key32 kEnableViewBarX{0x47B5E274u};
  static constexpr Key32 kEnableViewBarY{0x47B5E275u};
  /// The style key whose object value becomes the content.
  static constexpr Key32 kSetContent = Key32("SetContent");

  ViewPort(bool zoomable, bool invertX, bool invertY);
  /// A plain view port showing through view, which it retains.
  explicit ViewPort(View& view);
  ~ViewPort() override;

  View& GetView() const noexcept { return *mView; }
  Object& GetContent() const noexcept { return *mContent; }
  Object& GetBody() const noexcept;
  AbstractViewBar& GetBar(bool y) const noexcept { return *mBars[y]; }
  bool IsZoomable() const noexcept { return (mModeFlags & kModeZoomable) != 0; }

  /// Makes content the scrolled object, below any floating bar, and sends it
  /// the key messages that reach the view port unhandled.
  void SetContent(Object& content);
  void EnableBodyAutoFit(bool x, bool y);
  /// Replaces the factories; fillX and fillY stretch a bar over the body
  /// (or the view port) instead of along its edge. An axis without a
  /// factory has no bar.
  void SetViewBarCtrs(BarFactory x, BarFactory y, bool fillX, bool fillY);
  void EnableViewBars(bool x, bool y);
  std::pair<bool, bool> ViewBarsEnabled() const noexcept {
    return {(mBarFlags & kBarX) != 0, (mBarFlags & kBarY) != 0};
  }
  void EnableClip(bool x, bool y);
  /// Swaps the axis the wheel and the keys scroll.
  void FlipScrollAxis(bool flip) noexcept { mFlipScrollAxis = flip; }

  /// The smooth scroll of an axis towards offset (kScrollTo), and its stop.
  void StartScroll(bool axis, float offset);
  void StopScroll(bool axis);
  /// Scrolls so that [start, start + length) shows, margin (content units)
  /// inside the edge it comes in at; smoothly when animate, also when it
  /// shows already (which stops a scroll running elsewhere).
  void Reveal(bool axis, float start, float length, float margin, bool animate);
  /// While on, every drag and drop on the desktop auto-scrolls the view
  /// port by half its range a step.
  void EnableDragDropAutoScroll(bool enable);

  Vantor::Object& operator()(Key32 key, Vantor::Object& value) override;
  void OnStoreObject(Address address, Reference<Vantor::Object>& object) override;
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  void OnFocus() override;
  bool OnMessage(Object& source, Msg& msg) override;
  void OnSetStyle(const Style& style) override;

  /// Keeps the edge auto-scroll in the bag under (its type, the empty key),
  /// replacing one there: while the pointer rests near an edge it is to
  /// scroll step (a share of the view range) at a time; always also while
  /// the pointer is outside. The dragged object being inside the view port
  /// counts as always.
  void StartAutoScroll(float step, bool always);
  /// Lets the edge auto-scroll go.
  void StopAutoScroll();

 protected:
  /// The shared stand-in's form: no body, content or bars of its own, so
  /// nothing of the tree is touched when the null instances are made.
  struct Bodiless {};
  ViewPort(View& view, Bodiless);

 private:
  enum : unsigned char { kModeZoomable = 0x02, kModeInvertX = 0x04, kModeInvertY = 0x08 };
  enum : unsigned char { kBarX = 0x04, kBarY = 0x08 };
  enum : unsigned char { kClipX = 0x01, kClipY = 0x02 };
  static constexpr signed char kNoBar = -1;

  ViewPort(View& view, unsigned char modeFlags);
  void DropBars();
  void DropBar(bool y);
  /// The axis the wheel and the keys scroll.
  unsigned int ScrollAxis() const;
  bool OnWheel(const Point& delta);
  bool OnKey(System::KeyCode key);
  bool OnBarTransaction(Object& bar, Msg& msg);

  Reference<View> mView;
  Reference<const CStyle> mCStyle;
  unsigned char mModeFlags;
  unsigned char mBarFlags = kBarX | kBarY;
  signed char mBarState[2] = {kNoBar, kNoBar};
  Reference<Object> mBody;
  Reference<Object> mContent;
  LayoutFn mAlignFunction;
  BarFactory mFactories[2];
  Reference<AbstractViewBar> mBars[2];
  bool mFill[2] = {false, false};
  unsigned char mClipFlags = kClipX | kClipY;
  bool mFlipScrollAxis = false;
};

/// The compiled form of a view port's style: the child styles it gives its
/// body, content and bars, and which bars float over the body (bit 0 x,
/// bit 1 y: "float: true" in the "x" or "y" child style; y floats unless it
/// says otherwise). Cached in the style and shared by its view ports.
class ViewPort::CStyle final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(CStyle, Vantor::Object, "GLX::ViewPort::CStyle")
 public:
  explicit CStyle(Style& style);
  /// The compiled form cached in style, made and cached when absent.
  static Reference<const CStyle> Of(Style& style);

  Reference<Style> body;
  Reference<Style> content;
  Reference<Style> x;
  Reference<Style> y;
  unsigned char floatFlags = 2;
};

/// The nearest view port from object up through its parents (object itself
/// when it is one); the null view port, which keeps nothing, when there is none.
ViewPort& GetContainingViewPort(const Core::Object& object) noexcept;

/// The view of the nearest view port from object up through its parents
/// (object itself when it is one); the null view when there is none.
ViewPort::View& GetContainingView(const Core::Object& object) noexcept;

/// Styles the view port, then its content with the style's "content" child.
void SetStyle(ViewPort& viewPort, const Style& style);

}  // namespace Vantor::GLX
