/*
 * Draws an overlay of filled rectangles over the spans of selected groups and, when built with
 * gaps, over the parts that shortened slices leave unused. Select and Clear change the list of
 * groups and ask for a new alignment. OnAlign then rebuilds the rectangles from the current groups
 * and slices, sets them as the fill and passes on to the standard alignment. The pixel size comes
 * from the containing view, which is known once the overlay is attached to a window.
 */
#include "product/editor/Selection.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/render/Fill.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/system/Graphic.h"
#include "product/engine/Engine.h"

#include <cmath>

namespace Kerf {

namespace GLX = Vantor::GLX;

namespace {

using GraphicSetter = Vantor::Data::Detail::Setter<Vantor::System::Graphic>;

GLX::ViewPort::View& NullView() noexcept { return *Vantor::Detail::NullInstance<GLX::ViewPort::View>::instance; }

Vantor::System::Graphic& NullGraphic() noexcept {
  return *Vantor::Detail::NullInstance<Vantor::System::Graphic>::instance;
}

/// frames from to to, widened outwards to whole pixels.
void AddSpan(Vantor::Array<GLX::Point>& out, double from, double to, float pixelSize, float height) {
  // With pixels of 0.5, a span from 1.2 to 1.3 becomes 1.0 to 1.5, so a span narrower than a pixel
  // still covers a whole one. The rounding is done in double and only its result is narrowed to
  // float.
  const double px = pixelSize;
  const float x0 = static_cast<float>(std::floor(from / px) * px);
  const float x1 = static_cast<float>(std::ceil(to / px) * px);
  GLX::Detail::AddRectFill(out, GLX::Rect{x0, 0.0f, x1 - x0, height});
}

}  // namespace

// mView starts as the null view, so the pointer can be followed before OnAttachWindow replaces it.
// The attach notification is enabled here for that reason.
Selection::Selection(const Engine& engine, bool gaps)
    : mEngine(engine),
      mGaps(gaps),
      mDrawing(gaps),
      mView(&NullView()),
      mStandardAlign(&GLX::Core::Object::Internal::OnAlignNull) {
  EnableOnAttachDetachWindow(true);
}

Selection::~Selection() = default;

void Selection::Clear() {
  mGroups.Clear();
  // An overlay with gaps goes on drawing them with no group selected; one without has nothing left
  // to draw.
  mDrawing = mGaps;
  Realign();
}

void Selection::Select(const Sampler::Group& group) {
  // Groups are appended without a check for duplicates, so one selected twice yields its rectangle
  // twice.
  mGroups.Append(Vantor::Reference<const Sampler::Group>(&group));
  mDrawing = true;
  Realign();
}

void Selection::AddRectangles(Vantor::Array<GLX::Point>& out, float pixelSize, float height) const {
  AddRectangles(out, pixelSize, height, mGaps);
}

void Selection::AddRectangles(Vantor::Array<GLX::Point>& out, float pixelSize, float height, bool gaps) const {
  // Written as a negated comparison so that a pixel size that is not a number is refused along
  // with 0 and below; AddSpan divides by it.
  if (!mDrawing || !(pixelSize > 0.0f)) return;
  for (const Vantor::Reference<const Sampler::Group>& group : mGroups) {
    const auto bounds = CalculateBounds(*group);
    const double start = bounds.Get<0>();
    AddSpan(out, start, start + bounds.Get<2>(), pixelSize, height);
  }
  if (!gaps) return;
  constexpr std::uint32_t kShortened = Engine::Slice::kEnabled | Engine::Slice::kOwnLength;
  for (const auto& entry : mEngine.GetSlices().slices) {
    const Engine::Slice& slice = entry.value;
    // Both flags must be set: a disabled slice, or one without a length of its own, shows no gap.
    if ((slice.flags & kShortened) != kShortened) continue;
    const double start = slice.start;
    // The gap runs from the slice's own end to the end of what is available: start 100, length 30
    // and available 50 fill 130 to 150.
    AddSpan(out, start + slice.length, start + slice.available, pixelSize, height);
  }
}

void Selection::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  const GLX::Detail::LayoutPair standard = GLX::Detail::GetStandardLayout(static_cast<unsigned char>(ApplyStyle()));
  accommodate = standard.accommodate;
  // The standard align function is kept because OnAlign takes its place in the layout and has to
  // call it at the end.
  mStandardAlign = standard.align;
  align = mGaps ? &OnAlign<true> : &OnAlign<false>;
}

void Selection::OnAttachWindow() { mView = &GLX::GetContainingView(*this); }

// Runs as a plain layout function, so the overlay is recovered from the node. The gap choice is
// fixed by the template argument that OnSetLayout picked from mGaps.
template <bool kGaps>
void Selection::OnAlign(GLX::Core::Object& node, Vantor::Object& layoutData) {
  Selection& overlay = static_cast<Selection&>(node);
  Vantor::Array<GLX::Point>& points = GLX::Detail::TakePointWorkspace();
  overlay.AddRectangles(points, overlay.mView->GetPixelSize().width, overlay.GetSize().height, kGaps);
  // Nothing to fill is the null graphic, which a style's masked gradient does not draw through.
  Vantor::System::Graphic& fill =
      points.GetSize() == 0 ? NullGraphic()
                            : GLX::Detail::GetGeometryRenderer().CreatePrimitives(Vantor::System::kPrimitiveTriangles,
                                                                                  points.GetView(), 0, 1.0f);
  GraphicSetter::Set(overlay, Vantor::Key32(), fill);
  overlay.mStandardAlign(node, layoutData);
}

// Instantiates both forms here, where the template's body is visible, so that code seeing only the
// declaration can link to them.
template void Selection::OnAlign<true>(GLX::Core::Object&, Vantor::Object&);
template void Selection::OnAlign<false>(GLX::Core::Object&, Vantor::Object&);

}  // namespace Kerf
