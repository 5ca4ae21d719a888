#include "framework/gui/style/CachedRenderer.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/ObjectHelpers.h"

#include <algorithm>

namespace Vantor::GLX::Detail {

namespace {

/// A side of the cache in points: negative and NaN sizes count as 0.
int CacheSide(float side) noexcept {
  const std::int32_t points = TruncateEdge(side + CachedRenderer::kSizeBias);
  return points < 0 ? 0 : points;
}

/// The graphic that draws nothing, for a cache without a drawing to show.
System::Graphic& NoGraphic() noexcept { return *Vantor::Detail::NullInstance<System::Graphic>::instance; }

}  // namespace

CachedRenderer::CachedRenderer(const CStyle& style, GLX::Object& object, Key32 key, bool background, bool foreground)
    : RendererWithState(style, object, kKind, (background ? 1u : 0u) + (foreground ? 2u : 0u), background, foreground),
      mPadOrigin{-style.GetBlock().renderPad.left, -style.GetBlock().renderPad.top},
      mPadSize{style.GetBlock().renderPad.left + style.GetBlock().renderPad.right,
               style.GetBlock().renderPad.top + style.GetBlock().renderPad.bottom},
      mDensity(Library::kRenderDensity[style.GetBlock().render & 7u]),
      mBitmap(CachedBitmap::Aquire(object, key)) {}

CachedRenderer::~CachedRenderer() = default;

int CachedRenderer::GetDensity() const noexcept {
  // Past kMaxDensity the product is capped anyway: stopping there keeps a
  // huge or infinite scale from overflowing the truncation.
  const float scale = GetStyle().GetBlock().scale;
  float oversampling = 1;
  while (oversampling < scale && oversampling < kMaxDensity) oversampling *= 2;
  const int density = static_cast<int>(oversampling) * mDensity;
  if (density < 1) return 1;
  return density > kMaxDensity ? kMaxDensity : density;
}

bool CachedRenderer::HasColour() const noexcept {
  return (GetStyle().GetBlock().rendererFlags & CStyle::kRendererColour) != 0;
}

bool CachedRenderer::Prepare(GLX::Object& object) {
  if (mRealigned) Recheck(object);
  return mBitmap->IsSized();
}

void CachedRenderer::Recheck(GLX::Object& object) {
  mRealigned = false;
  CachedBitmap& cache = *mBitmap;
  // Whatever lies behind the object shows through where it draws nothing.
  if (!cache.HasCanvas()) cache.canvas = library->GetRenderer().CreateBitmap(true, true);
  Resize(cache, object.GetSize());
}

void CachedRenderer::Resize(CachedBitmap& cache, const Size& size) const {
  const Rect source{0, 0, std::max(0.0f, size.width + mPadSize.width), std::max(0.0f, size.height + mPadSize.height)};
  const System::Size<int> points{CacheSide(source.width), CacheSide(source.height)};
  if (points.width > kMaxSide || points.height > kMaxSide) {
    cache.size = CachedBitmap::kUncached;
    cache.graphic = NoGraphic();
    return;
  }
  if (points == cache.size) return;
  cache.size = points;
  cache.holdsPicture = false;
  if (!cache.canvas->SetSize(points, GetDensity())) {
    cache.size = CachedBitmap::kUncached;
    cache.graphic = NoGraphic();
    return;
  }
  cache.graphic = cache.canvas->CreateTextures(&source, &kNormalRect, 1);
}

Core::Matrix CachedRenderer::BeginRedraw() {
  CachedBitmap& cache = *mBitmap;
  cache.holdsPicture = true;
  cache.canvas->SetCurrent();
  // The render buffer the bitmap borrows may be larger than it: only the
  // bitmap's part is cleared.
  const System::Size<int>& extent = cache.canvas->GetSize();
  cache.canvas->SetClip(0, 0, extent.width, extent.height);
  library->GetRenderer().Clear(kTransparent);
  Core::Matrix matrix;
  matrix.offset = {kOrigin.x - kNormal.width * mPadOrigin.x, kOrigin.y - kNormal.height * mPadOrigin.y};
  matrix.scale = {kNormal.width, kNormal.height};
  matrix.opacity = 1;
  matrix.canvas = cache.canvas.Get();
  matrix.clip[2] = extent.width;
  matrix.clip[3] = extent.height;
  return matrix;
}

void CachedRenderer::FillColour(Core::Matrix& matrix, const Size& size) const {
  if (HasColour()) FillBackground(matrix, size, GetStyle().GetBlock().colour);
}

void CachedRenderer::EndRedraw(Core::Matrix& caller) {
  mBitmap->canvas->Flush();
  caller.canvas->SetCurrent();
  // The bitmap left its own clip in force: the caller's is set again, first
  // narrowed to everything from its offset on, then as it was.
  const ClipRect kept{{caller.clip[0], caller.clip[1], caller.clip[2], caller.clip[3]}};
  NarrowClip(caller, kLarge, kept, kClipXY);
  RestoreClip(caller, kept);
}

void CachedRenderer::Composite(const Core::Matrix& matrix, const Core::Object& node) const {
  const Point& position = node.GetPosition();
  const Scale& own = node.GetScale();
  const Size& size = node.GetSize();
  System::Transform transform = TransformOf(matrix);
  transform.offsetX = (position.x + mPadOrigin.x) * matrix.scale.x + matrix.offset.x;
  transform.offsetY = (position.y + mPadOrigin.y) * matrix.scale.y + matrix.offset.y;
  transform.scaleX = own.x * matrix.scale.x * (size.width + mPadSize.width);
  transform.scaleY = own.y * matrix.scale.y * (size.height + mPadSize.height);
  // A premultiplied picture is weighed in all four channels.
  const float weight = GetStyle().GetBlock().opacity * matrix.opacity;
  transform.opacity = 1;
  System::Renderer& renderer = library->GetRenderer();
  renderer.SetBlending(System::Blending::kPremultiplied);
  mBitmap->graphic->Render(transform, {weight, weight, weight, weight});
  renderer.SetBlending(System::Blending::kStraight);
}

}  // namespace Vantor::GLX::Detail
