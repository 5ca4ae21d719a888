#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/style/CachedBitmap.h"
#include "framework/gui/style/DrawObject.h"
#include "framework/gui/style/RendererWithState.h"
#include "framework/gui/style/ZOrder.h"
#include "framework/gui/tree/Matrix.h"

namespace Vantor::GLX::Detail {

/// The unit rectangle a cache's texture is drawn onto; the composite's
/// transform places and stretches it over the object.
inline constexpr Rect kNormalRect{0, 0, 1, 1};

/// The renderer of one object whose style draws through an off-screen cache:
/// the object's layers and children are drawn into a mipmapped bitmap only
/// in frames that redraw the object, and every frame the bitmap is drawn
/// back as one textured rectangle. Build or reuse it through Share; the
/// object's renderer reference owns it. The cache lives in the object's bag
/// under the key the renderer was made with (the empty key for a style's own
/// renderer), so a rebuilt renderer keeps using it.
///
/// A cached object looks as it does drawn uncached: the bitmap starts
/// transparent and takes the style's colour, layers and children at opacity 1
/// as the window would, so that it holds their picture weighed by its
/// coverage; it is drawn back premultiplied, weighed by the style's opacity
/// times the caller's. So the opacity weighs the picture as a whole, and a
/// fade's steps draw the bitmap back without drawing into it; where the
/// object's own pieces overlap, they show as one picture does.
///
/// A draw, by phase:
///
///   phase  when                  what
///   -----  --------------------  -----------------------------------------------------
///   1      after a realign       the canvas made once, with alpha; the size in points
///                                (object + pad, biased by kSizeBias, truncated)
///                                resizes it and makes its graphic
///   2      the redraw flag, or   into the bitmap at the pad's offset, scale 1 and
///          no picture held       opacity 1: cleared transparent, the style's colour
///                                over the object, background layers, children,
///                                foreground layers; then the caller's canvas and clip
///                                back, also when a layer or child throws
///   3      every draw            the graphic over object + pad, premultiplied, weighed
///                                by the style's opacity times the caller's
///
/// An object more than kMaxSide points across, or one whose bitmap the
/// canvas cannot size at the density, is drawn as the stateful renderer
/// draws it, until a realign finds a size that fits.
class CachedRenderer : public RendererWithState {
  VANTOR_OBJECT_CLASS(CachedRenderer, RendererWithState, "GLX::Detail::CachedRenderer")
 public:
  static constexpr Key32 kKind{0x20767351u};
  /// The widest and tallest cache, in points.
  static constexpr int kMaxSide = 8191;
  /// The largest oversampling a cache is drawn with.
  static constexpr int kMaxDensity = 8;
  /// Added to the object's size before truncation, so that a size a rounding
  /// error short of a whole point still reaches it.
  static constexpr float kSizeBias = 0.0001f;

  template <bool kBackground, bool kForeground>
  class Variant;

  /// The variant of style for object whose layer lists the flags name: its
  /// current renderer when that is a cached renderer of this variant made
  /// from this style, else a new one on the cache under the empty key. The
  /// caller retains it.
  template <bool kBackground, bool kForeground>
  static Core::Renderer& Share(const CStyle& style, GLX::Object& object);

  const CachedBitmap& GetCache() const noexcept { return *mBitmap; }
  /// The oversampling the cache is sized with: the render mode's density
  /// times the smallest power of two not below the style's scale, 1 to kMaxDensity.
  int GetDensity() const noexcept;

 protected:
  CachedRenderer(const CStyle& style, GLX::Object& object, Key32 key, bool background, bool foreground);
  ~CachedRenderer() override;

  /// After the base's align pass: the next draw checks the size.
  void Realigned() noexcept { mRealigned = true; }
  /// Whether the style fills the object with its colour.
  bool HasColour() const noexcept;
  /// Phase 1 when a realign asks for it; false while the object is not
  /// cached.
  bool Prepare(GLX::Object& object);
  /// Phase 2's start: the bitmap current and cleared; the draw state into it.
  Core::Matrix BeginRedraw();
  /// The style's colour over the object, as the uncached renderer fills it.
  void FillColour(Core::Matrix& matrix, const Size& size) const;
  /// Phase 2's end: the bitmap flushed, the caller's canvas current and its
  /// clip set again.
  void EndRedraw(Core::Matrix& caller);
  /// Phase 3.
  void Composite(const Core::Matrix& matrix, const Core::Object& node) const;

  static void DrawLayer(const LayerBinding& binding, Core::Matrix& matrix, const Size& size) {
    binding.layer->OnDraw(matrix, size, **binding.state, true);
  }

 private:
  void Recheck(GLX::Object& object);
  void Resize(CachedBitmap& cache, const Size& size) const;

  Point mPadOrigin;
  Size mPadSize;
  int mDensity;
  bool mRealigned = false;
  Reference<CachedBitmap> mBitmap;
};

template <bool kBackground, bool kForeground>
class CachedRenderer::Variant final : public CachedRenderer {
 public:
  /// The stateful variant the object is drawn with while it is not cached.
  static constexpr unsigned int kUncachedVariant = CStyle::kRendererVisible |
                                                   (kBackground ? CStyle::kRendererBackground + 0u : 0u) |
                                                   (kForeground ? CStyle::kRendererForeground + 0u : 0u);

  Variant(const CStyle& style, GLX::Object& object, Key32 key)
      : CachedRenderer(style, object, key, kBackground, kForeground) {}

  void OnAlign(Core::Object& node, Vantor::Object& layoutData) override {
    Align(node, layoutData, static_cast<DrawFn>(&Variant::Draw<false>), static_cast<DrawFn>(&Variant::Draw<true>));
    Realigned();
  }

  /// The children in z order (true) or sibling order (false).
  template <bool kZOrdered>
  void Draw(Core::Matrix& matrix, Core::Object& node, bool changed) {
    if (!Prepare(static_cast<GLX::Object&>(node))) {
      if (HasColour())
        return DrawObject<kUncachedVariant | CStyle::kRendererColour>(matrix, node, changed, GetStyle(),
                                                                      Parts<kZOrdered>{*this});
      return DrawObject<kUncachedVariant>(matrix, node, changed, GetStyle(), Parts<kZOrdered>{*this});
    }
    if (changed || !mBitmap->holdsPicture) Redraw<kZOrdered>(matrix, node);
    Composite(matrix, node);
  }

 private:
  template <bool kZOrdered>
  void Redraw(Core::Matrix& caller, Core::Object& node) {
    Core::Matrix matrix = BeginRedraw();
    try {
      Fill<kZOrdered>(matrix, node);
    } catch (...) {
      EndRedraw(caller);
      throw;
    }
    EndRedraw(caller);
  }

  template <bool kZOrdered>
  void Fill(Core::Matrix& matrix, Core::Object& node) {
    const Size& size = node.GetSize();
    FillColour(matrix, size);
    if constexpr (kBackground) {
      for (const LayerBinding& binding : GetBackgroundBindings()) DrawLayer(binding, matrix, size);
    }
    if constexpr (kZOrdered) {
      // The standard renderer's list under the empty key, refilled with every redraw.
      bool made = false;
      ZOrderList& list = AquireZOrder(node, Key32(), made);
      FillZOrder(list, node);
      DrawZOrder(matrix, list);
    } else {
      DrawSiblings(matrix, node);
    }
    if constexpr (kForeground) {
      for (const LayerBinding& binding : GetForegroundBindings()) DrawLayer(binding, matrix, size);
    }
  }
};

template <bool kBackground, bool kForeground>
Core::Renderer& CachedRenderer::Share(const CStyle& style, GLX::Object& object) {
  constexpr unsigned int kVariant = (kBackground ? 1u : 0u) + (kForeground ? 2u : 0u);
  Core::Renderer& current = object.GetRenderer();
  if (Matches(current, kKind, kVariant, &style)) return current;
  return *new (Heap{}) Variant<kBackground, kForeground>(style, object, Key32());
}

}  // namespace Vantor::GLX::Detail
