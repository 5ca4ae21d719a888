/*
 * Lays out a view port in two passes: its own align decides which bars exist and, for a plain one,
 * how much of the content shows, then the body's align places the content and the main bar from
 * those figures. OnSetLayout picks the specialised functions from the style, mode and bar flags,
 * so a change to one of these calls for the layout to be rebuilt. The passes share the view, the
 * two bar slots and the flow bit in the view port's layout flags.
 */
#include "framework/core/TBinder.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/ViewPortPrivate.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"

#include <algorithm>
#include <cmath>

// The view port's align family (16) and its body's measure and align
// families (32 each).
//
// The main bar is the bar of the flow axis: a child of the body over the
// content, taking no room. The ortho bar, of the other axis, is a child of the
// view port after the body and takes room of its own. A plain view port shows
// an enabled bar while the content overflows its axis by more than 0.999; a
// zoomable one shows enabled bars always. Changing bars and flow is the view
// port's (OnSetLayout drops both bars when the flow turns).
//
//   view port align   bit 0 flow y, 1 zoomable, 2 x bar enabled, 3 y bar enabled
//   body measure      bit 0 wrap or flow y (nothing), 1 fit width, 2 fit height,
//                     3 padding (nothing), 4 maximum size
//   body align        bit 0 flow y, 1 zoomable, 2 x inverted, 3 y inverted
//                     (zoomable only), 4 the main bar fills the body

namespace Vantor::GLX {

namespace {

// Just under a whole unit, so remainders of fractional sizes bring up no bar: content of 300.5 in
// a view of 300 shows none, content of 301 does.
constexpr float kOverflow = 0.999f;

void BringUpToDate(Core::Object& node) { Core::Object::Internal::Refresh(node); }

// The cast is unchecked, so the node has to be one whose layout record is a Detail::LayoutData.
Detail::LayoutData& RecordOf(Core::Object& node) { return static_cast<Detail::LayoutData&>(node.GetLayoutData()); }
const Detail::CStyle::Block& StyleOf(Core::Object& node) { return RecordOf(node).cstyle->GetBlock(); }

// Axis 0 reads the left and right margins, axis 1 the top and bottom.
float NearSide(const Margin& margin, unsigned int axis) noexcept { return axis ? margin.top : margin.left; }
float FarSide(const Margin& margin, unsigned int axis) noexcept { return axis ? margin.bottom : margin.right; }
float BothSides(const Margin& margin, unsigned int axis) noexcept {
  return NearSide(margin, axis) + FarSide(margin, axis);
}

/// Along axis: the object's near margin, measured size and far margin.
float GetInlineSize(Core::Object& object, unsigned int axis) {
  // The refresh comes before the reads, since a stale node would give the style and size of an
  // earlier layout.
  BringUpToDate(object);
  const Margin& margin = StyleOf(object).margin;
  return NearSide(margin, axis) + Detail::OnAxis(RecordOf(object).measured_size, axis) + FarSide(margin, axis);
}

/// Where a length starts when centred in a whole one, to a whole pixel.
float Centred(float whole, float length) noexcept { return std::floor((whole - length) * 0.5f + 0.0001f); }

// Compares addresses: the null bar is one shared instance and not a null pointer, so calls such as
// SetRange go through without a test, while the code that styles, parents or places a bar asks
// here first.
bool IsNullBar(const AbstractViewBar& bar) noexcept {
  return &bar == Vantor::Detail::NullInstance<AbstractViewBar>::instance;
}

// The template flags of the three binders stand in the order of the index bits listed above. A
// flag that is added or moved needs the same change in the index built by the matching
// OnSetLayout.
struct AlignBinder {
  using Function = Core::Object::LayoutFn;
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &ViewPort::Private::OnAlign<kFlags...>;
  }
};
struct AccommodateBodyBinder {
  using Function = Core::Object::LayoutFn;
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &ViewPort::Private::OnAccommodateBody<kFlags...>;
  }
};
struct AlignBodyBinder {
  using Function = Core::Object::LayoutFn;
  template <bool... kFlags>
  static constexpr Function Bind() noexcept {
    return &ViewPort::Private::OnAlignBody<kFlags...>;
  }
};

}  // namespace

const Core::Object::LayoutFn* const ViewPort::Private::kAlignTable =
    Vantor::Detail::TBinder<AlignBinder, 4>::kFunctions;
const Core::Object::LayoutFn* const ViewPort::Private::kAccommodateBodyTable =
    Vantor::Detail::TBinder<AccommodateBodyBinder, 5>::kFunctions;
const Core::Object::LayoutFn* const ViewPort::Private::kAlignBodyTable =
    Vantor::Detail::TBinder<AlignBodyBinder, 5>::kFunctions;

// The flow is x only when the x bar alone is both enabled and floating. With both bars enabled and
// float flags of 2, 3 & 2 gives 2 and the flow is y; with just the x bar enabled, 1 & 2 gives 0,
// so the flow is still y and the x bar is the ortho bar.
void ViewPort::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  Detail::LayoutData& record = GetLayoutData();
  const unsigned int floating = (mBarFlags >> 2) & mCStyle->floatFlags;
  const unsigned char flow = floating == 1 ? kFlowX : kFlowY;
  const bool turned = (record.layout_flags & kFlowY) != flow;
  record.layout_flags = static_cast<unsigned char>((record.layout_flags & ~(kFlowY | kFlowCenter | kFlowWrap)) | flow);
  // A turned flow swaps the roles of the bars and with them their parents. EnsureBar leaves an
  // existing bar as it is, so both have to go before they can be made under the right parent.
  if (turned) DropBars();
  // The bars are placed to whole pixels whatever the object's provider.
  mAlignFunction = Detail::GetStandardLayout(static_cast<unsigned char>(ApplyStyle())).align;
  accommodate = &Private::OnAccommodate;
  // Flow y, zoomable and both bars enabled give 1 | 2 | 4 | 8 = 15, the last entry.
  const unsigned int index = flow | (mModeFlags & kModeZoomable) | (mBarFlags & (kBarX | kBarY));
  align = Private::kAlignTable[index];
  // The body reads the flow stored above when it picks its own functions, so its rebuild has to
  // follow.
  mBody->RebuildLayout(mBody->GetLayoutData().propagate);
}

void ViewPort::Private::OnAccommodate(Core::Object& node, Vantor::Object& layoutData) {
  auto& viewPort = static_cast<ViewPort&>(node);
  Detail::GetStandardLayout(static_cast<unsigned char>(viewPort.ApplyStyle())).accommodate(node, layoutData);
}

void ViewPort::Private::Body::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  const unsigned int axis = mViewPort.GetLayoutData().layout_flags & kFlowY;
  accommodate = kAccommodateBodyTable[((ApplyStyle() & 0xFFu) >> 3) | axis];
  // A zoomable view port inverted in y, with flow y and a filling main bar, gives 2 | 8 | 1 | 16 =
  // 27.
  align = kAlignBodyTable[(mViewPort.mModeFlags & 0x1Fu) | axis | (mViewPort.mFill[axis] ? 0x10u : 0u)];
}

Reference<AbstractViewBar> ViewPort::Private::CreateZoomBar(ViewPort& viewPort) { return st_barmakers[2](viewPort); }

void ViewPort::Private::EnsureBar(ViewPort& viewPort, bool y, Object& parent) {
  // The state records that the factory was asked, not that a bar exists: an axis whose factory
  // returns the null bar is marked too, so the next align does not ask again.
  if (viewPort.mBarState[y] != kNoBar) return;
  viewPort.mBarState[y] = static_cast<signed char>(y);
  Reference<AbstractViewBar> bar = viewPort.mFactories[y](viewPort);
  viewPort.mBars[y] = bar;
  if (IsNullBar(*bar)) return;
  bar->SetID(y ? Key32("y") : Key32("x"));
  bar->SetStyle(y ? *viewPort.mCStyle->y : *viewPort.mCStyle->x);
  bar->SetParent(parent);
  if (viewPort.mFill[y])
    bar->SetAlignment(kPositioningFloat, kOrientationFit, kOrientationFit);
  else
    bar->SetAlignment(kPositioningInline, kOrientationNear, kOrientationFit);
  const unsigned int invert = y ? kModeInvertY : kModeInvertX;
  // Inversion counts only when zoomable; the bar then starts at its far end, to match the content
  // that OnAlignBody mirrors.
  const bool farStart = viewPort.IsZoomable() && (viewPort.mModeFlags & invert) != 0;
  Detail::LayoutData& record = bar->GetLayoutData();
  // Replaces the lower four bits and keeps the rest. The flow bit is also what OnMessage reads to
  // tell which axis a bar's message is about.
  record.layout_flags =
      static_cast<unsigned char>((record.layout_flags & 0xF0u) | (y ? kFlowY : kFlowX) | (farStart ? kFlowInvert : 0));
  bar->RebuildLayout(record.propagate);
}

// Makes or drops the ortho bar and returns the room it takes along the flow axis, 0 without one.
// It also takes the padding and the body's margin off viewSize along the ortho axis, which the
// caller goes on to use.
template <bool kOrthoX, bool kZoomable>
float ViewPort::Private::DisplayOrthoBar(ViewPort& viewPort, const Detail::CStyle& own, const Detail::CStyle& body,
                                         const Size& contentSize, Size& viewSize) {
  constexpr unsigned int kOrtho = kOrthoX ? 0 : 1;
  Detail::OnAxis(viewSize, kOrtho) -= BothSides(own.GetBlock().padding, kOrtho) + BothSides(body.GetBlock().margin, kOrtho);
  if (!kZoomable && !(Detail::OnAxis(contentSize, kOrtho) - Detail::OnAxis(viewSize, kOrtho) > kOverflow)) {
    viewPort.DropBar(kOrtho);
    return 0;
  }
  EnsureBar(viewPort, kOrtho, viewPort);
  AbstractViewBar& bar = *viewPort.mBars[kOrtho];
  // A bar's thickness lies across its own axis: an x bar costs height, a y bar width.
  return IsNullBar(bar) ? 0.0f : GetInlineSize(bar, 1 - kOrtho);
}

// The ortho bar is settled first, because its thickness shortens the view along the flow and can
// itself make the main bar necessary. Without padding or margins, a height of 200 less an x bar of
// 12 leaves 188, so content 195 high overflows by 7 and gets its y bar. One round is enough, as
// the main bar floats and takes no room from the ortho axis.
template <bool kFlowY, bool kZoomable, bool kEnabledX, bool kEnabledY>
void ViewPort::Private::OnAlign(Core::Object& node, Vantor::Object& layoutData) {
  constexpr unsigned int kFlow = kFlowY ? 1 : 0, kOrtho = 1 - kFlow;
  constexpr bool kOrthoEnabled = kFlowY ? kEnabledX : kEnabledY;
  constexpr bool kFlowEnabled = kFlowY ? kEnabledY : kEnabledX;
  auto& viewPort = static_cast<ViewPort&>(node);
  Object& body = *viewPort.mBody;
  BringUpToDate(body);
  BringUpToDate(*viewPort.mContent);
  const Detail::CStyle& own = *viewPort.GetLayoutData().cstyle;
  const Detail::CStyle& bodyStyle = *body.GetLayoutData().cstyle;
  const Size content = viewPort.mContent->GetLayoutData().measured_size;
  Size viewSize = viewPort.GetSize();
  if constexpr (kOrthoEnabled) {
    const float thickness = DisplayOrthoBar<kOrtho == 0, kZoomable>(viewPort, own, bodyStyle, content, viewSize);
    if constexpr (!kZoomable) Detail::OnAxis(viewSize, kFlow) -= thickness;
    // The main bar is left out of the sum, being a child of the body.
    viewPort.GetLayoutData().flow_sum = GetInlineSize(body, kFlow) + thickness;
  } else {
    viewPort.DropBar(kOrtho);
  }
  if constexpr (!kZoomable) {
    Detail::OnAxis(viewSize, kFlow) -=
        BothSides(own.GetBlock().padding, kFlow) + BothSides(bodyStyle.GetBlock().margin, kFlow);
    if (kFlowEnabled && Detail::OnAxis(content, kFlow) - Detail::OnAxis(viewSize, kFlow) > kOverflow)
      EnsureBar(viewPort, kFlow, body);
    else
      viewPort.DropBar(kFlow);
    View& view = *viewPort.mView;
    // In a plain view port the size and the range are equal. The offset is handed back last, once
    // the view knows its new extents. A zoomable view gets its size in OnAlignBody instead.
    view.SetViewSize(viewSize);
    view.SetViewRange(viewSize);
    view.SetOffset(view.GetOffset());
  } else if constexpr (kFlowEnabled) {
    EnsureBar(viewPort, kFlow, body);
  } else {
    viewPort.DropBar(kFlow);
  }
  // Comes last because OnAlignBody works from the bars and the view settled above.
  viewPort.mAlignFunction(node, layoutData);
}

// An axis that does not fit the content measures 1 before the renderer and the limits have their
// turn. The maximum is applied after the minimum and so wins when they cross: minimum 50 and
// maximum 30 give 30.
template <bool kWrapOrFlowY, bool kFitX, bool kFitY, bool kPadding, bool kMaximum>
void ViewPort::Private::OnAccommodateBody(Core::Object& node, Vantor::Object& layoutData) {
  auto& body = static_cast<Body&>(node);
  Object& content = body.GetViewPort().GetContent();
  BringUpToDate(content);
  auto& record = static_cast<Detail::LayoutData&>(layoutData);
  const Detail::LayoutData& its = content.GetLayoutData();
  record.measured_size = {kFitX ? its.measured_size.width : 1.0f, kFitY ? its.measured_size.height : 1.0f};
  node.GetRenderer().OnAccommodate(node, record);
  const Detail::CStyle::Block& style = record.cstyle->GetBlock();
  Size& size = record.measured_size;
  size = {std::max(size.width, style.minimum.width), std::max(size.height, style.minimum.height)};
  if constexpr (kMaximum)
    size = {std::min(size.width, style.maximum.width), std::min(size.height, style.maximum.height)};
  record.reflow = its.reflow;
}

template <bool kFlowY, bool kZoomable, bool kInvertX, bool kInvertY, bool kFill>
void ViewPort::Private::OnAlignBody(Core::Object& node, Vantor::Object& layoutData) {
  auto& body = static_cast<Body&>(node);
  ViewPort& viewPort = body.GetViewPort();
  View& view = *viewPort.mView;
  const Size max = view.GetMaxRange();
  const Point offset = view.GetOffset();
  const Size range = view.GetViewRange();
  viewPort.mBars[0]->SetRange(max.width, offset.x, range.width);
  viewPort.mBars[1]->SetRange(max.height, offset.y, range.height);
  Object& content = *viewPort.mContent;
  const Size size = body.GetSize();
  if constexpr (kZoomable) {
    // Set before the pixel scale and view size are read, so that both belong to this layout.
    view.SetViewSize(size);
    const Size s = view.GetPixelScale();
    const Size v = view.GetViewSize();
    const Scale scale{kInvertX ? -s.width : s.width, kInvertY ? -s.height : s.height};
    // An inverted axis has a negative scale, so its origin moves to the far side. With 2 pixels a
    // unit, a view of 100 and an offset of 10, the plain position is -20, which puts unit 10 at 0;
    // the inverted one is 120, which puts unit 10 at 120 - 20 = 100, the far edge.
    const Point position{kInvertX ? offset.x * s.width + v.width : -offset.x * s.width,
                         kInvertY ? offset.y * s.height + v.height : -offset.y * s.height};
    content.SetScale(scale);
    content.SetRect({position.x, position.y, max.width, max.height});
    Core::RealignBranch(content);
  } else {
    // Content smaller than the body is stretched to cover it: 200 wide in a body of 300 becomes
    // 300.
    content.SetRect({-offset.x, -offset.y, std::max(size.width, max.width), std::max(size.height, max.height)});
    content.Realign();
  }
  AbstractViewBar& bar = *viewPort.mBars[kFlowY ? 1 : 0];
  if (!IsNullBar(bar)) {
    BringUpToDate(bar);
    const Detail::CStyle::Block& style = StyleOf(bar);
    const Margin& m = style.margin;
    const Size n = bar.GetLayoutData().measured_size;
    const float k = style.scale;
    Rect place;
    if constexpr (kFill) {
      // The position is in the body's units but the size in the bar's own, so the size is divided
      // by the bar's scale: 280 at scale 2 is stored as 140.
      place = {m.left, m.top, (size.width - m.left - m.right) / k, (size.height - m.top - m.bottom) / k};
    } else if constexpr (kFlowY) {
      const float length = std::min(size.height - m.top - m.bottom, style.maximum.height);
      // Stands against the right edge: in a body 300 wide, a bar measuring 12 with a right margin
      // of 2 starts at 286.
      place = {size.width - (n.width + m.right), Centred(size.height, length / k) + (m.top - m.bottom), n.width / k,
               length / k};
    } else {
      const float length = std::min(size.width - m.left - m.right, style.maximum.width);
      place = {Centred(size.width, length / k) + (m.left - m.right), size.height - (n.height + m.bottom), length / k,
               n.height / k};
    }
    // A bar already in place is left alone, which saves realigning it.
    if (place != Rect{bar.GetPosition().x, bar.GetPosition().y, bar.GetSize().width, bar.GetSize().height}) {
      bar.SetRect(place);
      bar.Realign();
    }
  }
  node.GetRenderer().OnAlign(node, layoutData);
}

}  // namespace Vantor::GLX
