#include "framework/gui/style/CachedRenderer.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/ObjectHelpers.h"

#include <algorithm>
#include <cstring>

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
      mBlitColour{kWhite.red, kWhite.green, kWhite.blue, style.GetBlock().opacity},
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

void CachedRenderer::Realigned() noexcept {
  mBlitColour.alpha = GetStyle().GetBlock().opacity;
  mRealigned = true;
}

bool CachedRenderer::Prepare(GLX::Object& object) {
  if (mRealigned) Recheck(object);
  return mBitmap->IsSized();
}

void CachedRenderer::Recheck(GLX::Object& object) {
  mRealigned = false;
  CachedBitmap& cache = *mBitmap;
  const CStyle::Block& block = GetStyle().GetBlock();
  const Colour behind = block.hasColour ? block.colour : Detail::GetBackgroundColour(object);
  // Bit for bit: the starting colour and a NaN must count as a change.
  if (std::memcmp(&behind, &mClearColour, sizeof(Colour)) != 0) {
    mClearColour = behind;
    const unsigned char alpha = behind.alpha < 1.0f ? 1 : 0;
    if (alpha != cache.hasAlpha) {
      cache.hasAlpha = alpha;
      cache.canvas = library->GetRenderer().CreateBitmap(alpha != 0, true);
      // The old graphic shows the old canvas: the new one is sized below.
      cache.graphic = NoGraphic();
      cache.size = {0, 0};
    }
  }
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
  if (!cache.canvas->SetSize(points, GetDensity())) {
    cache.size = CachedBitmap::kUncached;
    cache.graphic = NoGraphic();
    return;
  }
  cache.graphic = cache.canvas->CreateTextures(&source, &kNormalRect, 1);
}

Core::Matrix CachedRenderer::BeginRedraw() {
  CachedBitmap& cache = *mBitmap;
  System::Renderer& renderer = library->GetRenderer();
  cache.canvas->SetCurrent();
  renderer.Clear(mClearColour);
  // An opaque cache blends onto its clear colour; one with alpha takes the
  // first background layer's pixels, alpha included.
  renderer.EnableBlend(cache.hasAlpha == 0);
  Core::Matrix matrix;
  matrix.offset = {kOrigin.x - kNormal.width * mPadOrigin.x, kOrigin.y - kNormal.height * mPadOrigin.y};
  matrix.scale = {kNormal.width, kNormal.height};
  matrix.opacity = 1;
  matrix.canvas = cache.canvas.Get();
  const System::Size<int>& extent = cache.canvas->GetSize();
  matrix.clip[2] = extent.width;
  matrix.clip[3] = extent.height;
  return matrix;
}

void CachedRenderer::BlendFromNowOn() { library->GetRenderer().EnableBlend(true); }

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
  mBitmap->graphic->Render(transform, mBlitColour);
}

}  // namespace Vantor::GLX::Detail
