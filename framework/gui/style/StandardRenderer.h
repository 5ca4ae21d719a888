#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/tree/Renderer.h"

namespace Vantor::GLX::Detail {

/// The renderer of a compiled style for objects without stateful layers and
/// without an off-screen texture. It holds the style, and one is shared by
/// every object of that style and variant through the style's shared
/// renderer slot (Share), which it empties again as it ends.
///
/// Variants by six flags, the low bits of the renderer index:
///
///   bit  flag                 drawing
///   ---  -------------------  ------------------------------------------------
///   0    visible              the children, oldest first, each with its
///                             changed mark, cleared after it is drawn, at the
///                             object's place and scale and the style's opacity
///   1    clip x               -
///   2    clip y               -
///   3    background colour    - (answered by GetBackgroundColour)
///   4    background layers    -
///   5    foreground layers    -
///
/// Without the visible flag nothing is drawn.
class StandardRenderer : public Core::Renderer {
  VANTOR_OBJECT_CLASS(StandardRenderer, Core::Renderer, "GLX::Detail::StandardRenderer")
 public:
  /// With the variant, what tells a shared renderer of this kind apart.
  static constexpr Key32 kKind{"StandardRenderer"};
  static constexpr unsigned int kVariantCount = 64;

  template <unsigned int kVariant>
  class Variant;

  /// The renderer of variant kVariant for style: the one in its shared
  /// renderer slot when that is a standard renderer of this variant, else a
  /// new one, which takes the slot. The caller retains it.
  template <unsigned int kVariant>
  static Core::Renderer& Share(const CStyle& style);

  Key32 GetKind() const noexcept { return mKind; }
  unsigned int GetVariant() const noexcept { return mVariant; }
  const CStyle& GetStyle() const noexcept { return *mStyle; }

  /// The style's background colour.
  Core::BackgroundColour GetBackgroundColour() const override;
  void OnAccommodate(Core::Object&, Vantor::Object&) override {}
  void OnAlign(Core::Object&, Vantor::Object&) override {}

 protected:
  StandardRenderer(const CStyle& style, unsigned int variant) noexcept;
  /// Empties the style's slot when it still holds this renderer.
  ~StandardRenderer() override;

  /// What the visible variants draw.
  void DrawChildren(Core::Matrix& matrix, Core::Object& node) const;

 private:
  /// Whether renderer is a standard renderer of variant.
  static bool IsShared(const Core::Renderer& renderer, unsigned int variant) noexcept;

  Key32 mKind;
  unsigned int mVariant;
  Reference<const CStyle> mStyle;
};

template <unsigned int kVariant>
class StandardRenderer::Variant final : public StandardRenderer {
 public:
  static constexpr bool kVisible = (kVariant & CStyle::kRendererVisible) != 0;

  explicit Variant(const CStyle& style) noexcept : StandardRenderer(style, kVariant) {}

  void OnDraw(Core::Matrix& matrix, Core::Object& node, bool) override {
    if constexpr (kVisible) DrawChildren(matrix, node);
  }
};

template <unsigned int kVariant>
Core::Renderer& StandardRenderer::Share(const CStyle& style) {
  static_assert(kVariant < kVariantCount);
  Core::Renderer& shared = style.GetSharedRenderer();
  if (IsShared(shared, kVariant)) return shared;
  Core::Renderer& made = *new (Heap{}) Variant<kVariant>(style);
  style.SetSharedRenderer(made);
  return made;
}

}  // namespace Vantor::GLX::Detail
