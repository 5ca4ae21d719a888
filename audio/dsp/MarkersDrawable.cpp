#include "audio/dsp/Markers.h"
#include "audio/dsp/MarkersCStyle.h"
#include "audio/dsp/SampleDisplay.h"

#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/SharedPrimitives.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"

// The sixteen marker drawables, one per combination of the optional pieces.
// Each draws, in this order, over the layer's full height H (content units):
//
//   piece    flag      from                    to                          colour
//   -------  --------  ----------------------  --------------------------  -------------------
//   fill     kFill     (ts, li)                (te, H - li)                fillColour
//   cursor   kCursor   (cx, ci)                (cx + cw, H - ci)           cursorColour
//   exclude  kExclude  (vo, 0), (te, 0)        (ts, H), (vo + vr, H)       the gradient, white
//   loop     kLoop     (ls, li)                (le, H - li)                loopFillColour
//                      (ls, li), (le - lw, li) (ls + lw, H - li), (le, H)  loopColour
//   trim     always    (ts, ti), (te - tw, ti) (ts + tw, H - ti), (te, ..) trimColour
//
// ts, te, ls, le are the layer's edges and cx its cursor x; vo and vr the
// view's first visible frame and visible frames. Widths (cw, lw, tw) are
// style pixels times the pixel width, insets (ci, li, ti) style pixels times
// the pixel height, so lines keep their screen size at every zoom and lie
// inside their range. A cursor out of view and an exclude region of no
// width in view are not drawn: the view hides them, and drawn they would
// widen what the layer's next change draws again.

namespace DSP {

namespace {

namespace GLX = Vantor::GLX;
using GLX::Core::Matrix;

/// The layer's pieces drawn through one draw matrix.
class MarkerPen {
 public:
  MarkerPen(const Matrix& matrix, float height) noexcept : mMatrix(matrix), mHeight(height) {}

  /// The unit square stretched from (x0, inset) to (x1, height - inset).
  void Rectangle(float x0, float x1, float inset, const GLX::Colour& colour) const {
    Shade(*GLX::Detail::kSolidRectangle, x0, x1, inset, colour);
  }

  void Shade(const Vantor::System::Graphic& graphic, float x0, float x1, float inset,
             const GLX::Colour& colour) const {
    graphic.Render(GLX::Detail::StretchedTransform(mMatrix, x0, inset, x1 - x0, mHeight - 2 * inset), colour);
  }

 private:
  const Matrix& mMatrix;
  float mHeight;
};

template <bool kFill, bool kCursor, bool kExclude, bool kLoop>
void DrawMarkers(Matrix& matrix, SampleDisplay::Markers& layer) {
  const float opacity = matrix.opacity;
  matrix.opacity *= layer.GetLayoutData().cstyle->GetBlock().opacity;
  const GLX::ViewPort::View& view = GLX::GetContainingView(layer);
  const float px = view.GetPixelSize().width, py = view.GetPixelSize().height;
  // The frame's layout has run: a refresh from here would open a graphics
  // access of its own, which moves the renderer off the canvas being drawn.
  const MarkerPen pen(matrix, layer.GetParent().GetSize().height);
  const MarkersCStyle& style = layer.GetStyle();
  const float(&edges)[4] = layer.GetEdges();
  const float ts = edges[0], te = edges[1], ls = edges[2], le = edges[3];
  const float loopInset = style.loopIndent * py;
  if constexpr (kFill) pen.Rectangle(ts, te, loopInset, style.fillColour);
  const float vo = view.GetOffset().x, vr = view.GetViewRange().width;
  if constexpr (kCursor) {
    const float cx = layer.GetCursorX(), cw = style.cursorWidth * px;
    if (cx + cw > vo && cx < vo + vr) pen.Rectangle(cx, cx + cw, style.cursorIndent * py, style.cursorColour);
  }
  if constexpr (kExclude) {
    if (ts > vo) pen.Shade(*style.excludeGraphic, vo, ts, 0, GLX::kWhite);
    if (te < vo + vr) pen.Shade(*style.excludeGraphic, te, vo + vr, 0, GLX::kWhite);
  }
  if constexpr (kLoop) {
    const float lw = style.loopWidth * px;
    pen.Rectangle(ls, le, loopInset, style.loopFillColour);
    pen.Rectangle(ls, ls + lw, loopInset, style.loopColour);
    pen.Rectangle(le - lw, le, loopInset, style.loopColour);
  }
  const float tw = style.trimWidth * px, trimInset = style.trimIndent * py;
  pen.Rectangle(ts, ts + tw, trimInset, style.trimColour);
  pen.Rectangle(te - tw, te, trimInset, style.trimColour);
  matrix.opacity = opacity;
}

}  // namespace

template <bool kFill, bool kCursor, bool kExclude, bool kLoop>
GLX::Core::Renderer& MarkersCStyle::GetDrawable() {
  /// Keeps nothing: everything it draws comes from the layer.
  class Drawable final : public GLX::Core::Renderer {
   public:
    GLX::Core::BackgroundColour GetBackgroundColour() const override { return {}; }
    void OnAccommodate(GLX::Core::Object&, Vantor::Object&) override {}
    void OnAlign(GLX::Core::Object&, Vantor::Object&) override {}
    void OnDraw(Matrix& matrix, GLX::Core::Object& node, bool) override {
      DrawMarkers<kFill, kCursor, kExclude, kLoop>(matrix, static_cast<SampleDisplay::Markers&>(node));
    }
  };
  static Drawable drawable;
  return drawable;
}

template GLX::Core::Renderer& MarkersCStyle::GetDrawable<false, false, false, false>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<true, false, false, false>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<false, true, false, false>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<true, true, false, false>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<false, false, true, false>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<true, false, true, false>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<false, true, true, false>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<true, true, true, false>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<false, false, false, true>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<true, false, false, true>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<false, true, false, true>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<true, true, false, true>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<false, false, true, true>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<true, false, true, true>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<false, true, true, true>();
template GLX::Core::Renderer& MarkersCStyle::GetDrawable<true, true, true, true>();

}  // namespace DSP
