/*
 * Draws an object's subtree once into a bitmap and then shows the result as an object of its own.
 * Capture refreshes the source, fixes mCaptured and, where the renderer can, has Render fill
 * mBitmap and make mGraphic from it. Layout and drawing then work from these alone: Measure
 * derives mScale and the measured size, Align takes the opacity, and Draw places mGraphic with
 * them.
 */
#include "framework/gui/library/Snapshot.h"

#include "framework/gui/library/Library.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/library/SelfDrawnRenderer.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/system/Renderer.h"
#include "framework/system/Services.h"

#include <algorithm>
#include <cmath>

namespace Vantor::GLX::Detail {

namespace {

/// Keeps a side a rounding error short of a whole pixel on that pixel.
constexpr float kPixelEpsilon = 0.0001f;
/// Keeps a scaled size a rounding error short of a whole unit on that unit.
constexpr float kMeasureEpsilon = 0.0002f;

class Snapshot final : public Object {
  VANTOR_OBJECT_CLASS(Snapshot, Object, "GLX::Detail::Snapshot")
 public:
  explicit Snapshot(bool mipmap) : mBitmap(&Core::desktop->GetRenderer().CreateBitmap(true, mipmap)) {}

  void OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) override {
    accommodate = &Measure;
    align = &Align;
    ApplyStyle();
    SetRenderer(st_renderer, 0);
  }

  void Capture(Object& source);

  using Renderer = SelfDrawnRenderer<Snapshot>;
  // The renderer calls Draw, which is private here.
  friend Renderer;
  static Renderer st_renderer;

 private:
  static void Measure(Core::Object& node, Vantor::Object& layoutData) {
    Snapshot& snapshot = static_cast<Snapshot&>(node);
    const float s = snapshot.GetLayoutData().cstyle->GetBlock().scale;
    snapshot.mScale = {s, s};
    // A captured width of 33 at scale 1.5 gives 49.5 and measures 49; a product of 49.9999 still
    // measures 50.
    static_cast<LayoutData&>(layoutData).measured_size = {std::floor(snapshot.mCaptured.width * s + kMeasureEpsilon),
                                                          std::floor(snapshot.mCaptured.height * s + kMeasureEpsilon)};
  }
  static void Align(Core::Object& node, Vantor::Object&) {
    Snapshot& snapshot = static_cast<Snapshot&>(node);
    // Opacity tints the finished picture when it is drawn; the captured pixels stay as they are.
    snapshot.mColour.alpha = snapshot.GetLayoutData().cstyle->GetBlock().opacity;
  }

  void Draw(const Core::Matrix& matrix) const {
    const System::Transform transform{matrix.offset.x + GetPosition().x * matrix.scale.x,
                                      matrix.offset.y + GetPosition().y * matrix.scale.y,
                                      matrix.scale.x * mScale.x,
                                      matrix.scale.y * mScale.y,
                                      static_cast<float>(matrix.reserved),
                                      matrix.opacity};
    mGraphic->Render(transform, mColour);
  }

  void Render(Object& source, System::Canvas* previous);

  Reference<System::Canvas> mBitmap;
  Size mCaptured{0, 0};
  Reference<System::Graphic> mGraphic;
  Scale mScale{1, 1};
  Colour mColour{1, 1, 1, 1};
};

Snapshot::Renderer Snapshot::st_renderer;

void Snapshot::Capture(Object& source) {
  Core::Object::Internal::Refresh(source);
  const Size& rectangle = source.GetSize();
  const Size& measured = source.GetLayoutData().measured_size;
  // The larger value is taken for each side alone: a 100 x 20 rectangle measured at 80 x 30 is
  // captured at 100 x 30.
  mCaptured = {std::max(rectangle.width, measured.width), std::max(rectangle.height, measured.height)};
  // mCaptured is set before this exit, so the snapshot still measures like its source while
  // mGraphic stays the null graphic.
  if (!g_canrendertotexture) return;
  source.SetSize(mCaptured);
  System::Canvas* previous = Core::desktop->GetRenderer().GetCurrent();
  Render(source, previous);
  if (previous) previous->SetCurrent();
}

void Snapshot::Render(Object& source, System::Canvas* previous) {
  const int density = previous ? previous->GetPixelDensity() : static_cast<int>(System::GetMaxDpiFactor());
  // The casts truncate: a side of 63.99995 becomes 64, but 63.5 becomes 63.
  mBitmap->SetSize({static_cast<int>(mCaptured.width + kPixelEpsilon), static_cast<int>(mCaptured.height + kPixelEpsilon)},
                   density);
  const System::Size<int> pixels = mBitmap->GetSize();
  Core::Matrix matrix;
  // Cancels the source's position in its parent: a source at (40, 10) gets the offset (-40, -10),
  // which puts its corner on the bitmap's (0, 0).
  matrix.offset = {-source.GetPosition().x, -source.GetPosition().y};
  matrix.canvas = mBitmap;
  matrix.clip[2] = pixels.width;
  matrix.clip[3] = pixels.height;
  // Clear names no canvas, so the bitmap has to be current before it.
  mBitmap->SetCurrent();
  Core::desktop->GetRenderer().Clear(GetBackgroundColour(source));
  source.GetRenderer().OnDraw(matrix, source, (source.GetDisplayFlags() & kDisplayChanged) != 0);
  source.ClearChanged();
  mBitmap->Flush();
  const Rect whole{0, 0, static_cast<float>(pixels.width), static_cast<float>(pixels.height)};
  mGraphic = &mBitmap->CreateTextures(&whole, &whole, 1);
}

}  // namespace

Object& CreateSnapshot(bool mipmap) {
  // Stays open until the return, so it covers both the bitmap made in the constructor and the
  // capture.
  const Core::Context access;
  return *new (Vantor::Heap{}) Snapshot(mipmap);
}

Object& CreateSnapshot(Object& source, bool mipmap) {
  const Core::Context access;
  Snapshot& snapshot = *new (Vantor::Heap{}) Snapshot(mipmap);
  snapshot.Capture(source);
  return snapshot;
}

}  // namespace Vantor::GLX::Detail
