/*
 * Draws another object a second time through that object's own renderer. The view holds its source
 * weakly and checks for its death at each use. Every clock tick refreshes the source, then either
 * measures again or just redraws; Measure also sets the zoom that Draw applies, so a changed style
 * scale has to go through a new measure.
 */
#include "framework/gui/library/CloneView.h"

#include "framework/core/WeakReference.h"
#include "framework/gui/library/WeakObject.h"
#include "framework/gui/library/SelfDrawnRenderer.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"

#include <bit>
#include <cmath>

namespace Vantor::GLX::Detail {

namespace {

float StyleScale(const Object& object) noexcept { return object.GetLayoutData().cstyle->GetBlock().scale; }

// Compares bits, not values: a NaN equals itself here, so it cannot force a new measure on every
// tick.
bool SameBits(float a, float b) noexcept { return std::bit_cast<unsigned int>(a) == std::bit_cast<unsigned int>(b); }

class CloneView final : public Object {
  VANTOR_OBJECT_CLASS(CloneView, Object, "GLX::Detail::CloneView")
 public:
  explicit CloneView(Object& source) : mSource(source) { EnableOnClock(true); }

  void OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) override {
    accommodate = &Measure;
    align = &Core::Object::Internal::OnAlignNull;
    ApplyStyle();
    Object* source = mSource.Get();
    if (source) Core::Object::Internal::Refresh(*source);
    // Read after the refresh so that it is current. The cast brings back negative values: a stored
    // 255 becomes -1.
    const signed char zIndex = source ? static_cast<signed char>(source->GetLayoutData().cstyle->GetBlock().zIndex) : 0;
    SetRenderer(st_renderer, zIndex);
  }

  void OnClock(float) override {
    Object* source = mSource.Get();
    if (!source) return;
    Core::Object::Internal::Refresh(*source);
    const Size& size = source->GetLayoutData().measured_size;
    const float scale = StyleScale(*source);
    const bool resized = !SameBits(size.width, mSize.width) || !SameBits(size.height, mSize.height);
    const bool rescaled = !SameBits(scale, mScale);
    mSize = size;
    mScale = scale;
    if (resized || rescaled) return Accommodate();
    Redraw();
  }

  using Renderer = SelfDrawnRenderer<CloneView>;
  friend Renderer;
  static Renderer st_renderer;

 private:
  static void Measure(Core::Object& node, Vantor::Object& layoutData) {
    CloneView& view = static_cast<CloneView&>(node);
    Object* source = view.mSource.Get();
    // With the source gone, the measured size is left as it was.
    if (!source) return;
    Core::Object::Internal::Refresh(*source);
    const float g = StyleScale(*source);
    view.mZoom = {g, g};
    const float l = StyleScale(view);
    const Size& measured = source->GetLayoutData().measured_size;
    // A source 101 wide at style scale 2, in a view at scale 1, gives 101 * 1 * 0.5 = 50.5,
    // rounded up to 51.
    static_cast<LayoutData&>(layoutData).measured_size = {std::ceil(measured.width * l * (1 / g)),
                                                          std::ceil(measured.height * l * (1 / g))};
  }

  void Draw(Core::Matrix& matrix) const {
    Object* source = mSource.Get();
    if (!source) return;
    // The matrix belongs to the caller, so both values are put back after drawing. With offset
    // 100, scale 2 and the source at x 30, the source is drawn from 100 - 30 * 2 = 40.
    const Point offset = matrix.offset;
    const Scale scale = matrix.scale;
    // The source's own position is taken out: it lands at the parent's origin.
    matrix.offset = {offset.x - source->GetPosition().x * scale.x, offset.y - source->GetPosition().y * scale.y};
    matrix.scale = {scale.x * mZoom.x, scale.y * mZoom.y};
    // The changed flag is passed on before ClearChanged resets it.
    source->GetRenderer().OnDraw(matrix, *source, (source->GetDisplayFlags() & kDisplayChanged) != 0);
    source->ClearChanged();
    matrix.offset = offset;
    matrix.scale = scale;
  }

  WeakObject mSource;
  Size mSize{0, 0};
  float mScale = 1;
  Scale mZoom{1, 1};
};

// One renderer serves all clone views, so whatever differs between them has to stay in the view.
CloneView::Renderer CloneView::st_renderer;

}  // namespace

Object& CreateCloneView(Object& source) { return *new (Vantor::Heap{}) CloneView(source); }

}  // namespace Vantor::GLX::Detail
