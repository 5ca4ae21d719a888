#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/style/DrawObject.h"
#include "framework/gui/tree/Renderer.h"

namespace Vantor::GLX::Detail {

/// The renderer of a compiled style for objects without stateful layers and
/// without an off-screen texture. It holds the style, and one is shared by
/// every object of that style and variant through the style's shared
/// renderer slot (Share), which it empties again as it ends.
///
/// Variants by the six low renderer flags (DrawObject.h tells what each
/// adds). Every layer draws with the shared empty object as its state. The
/// children come oldest first, or, while one has a z-index, in the order of
/// the object's z-order list under the empty key, filled again whenever the
/// object is drawn with its changed mark and when the list is new.
///
/// Its kind and variant, with the style, tell a renderer apart for reuse;
/// the stateful renderers derive from it and share its teardown.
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
  /// What the renderer was made from, which it draws.
  const CStyle& GetStyle() const noexcept { return *mStyle; }

  /// Whether renderer is one of kind and variant made from style.
  static bool Matches(const Core::Renderer& renderer, Key32 kind, unsigned int variant, const CStyle* style) noexcept;

  /// The style's background colour.
  Core::BackgroundColour GetBackgroundColour() const override;
  void OnAccommodate(Core::Object&, Vantor::Object&) override {}
  void OnAlign(Core::Object&, Vantor::Object&) override {}

 protected:
  StandardRenderer(const CStyle& style, Key32 kind, unsigned int variant) noexcept;
  /// Empties the style's shared slot, whatever it holds by now: the next
  /// request of the style makes a fresh shared renderer.
  ~StandardRenderer() override;

 private:
  /// What the family hands to DrawObject.
  struct Parts {
    const CStyle& style;
    void Background(Core::Matrix& matrix, const Size& size, bool changed) const;
    void Foreground(Core::Matrix& matrix, const Size& size, bool changed) const;
    void Children(Core::Matrix& matrix, Core::Object& node, bool changed) const;
  };

  Key32 mKind;
  unsigned int mVariant;
  Reference<const CStyle> mStyle;
};

template <unsigned int kVariant>
class StandardRenderer::Variant final : public StandardRenderer {
 public:
  explicit Variant(const CStyle& style) noexcept : StandardRenderer(style, kKind, kVariant) {}

  void OnDraw(Core::Matrix& matrix, Core::Object& node, bool changed) override {
    DrawObject<kVariant>(matrix, node, changed, GetStyle(), Parts{GetStyle()});
  }
};

template <unsigned int kVariant>
Core::Renderer& StandardRenderer::Share(const CStyle& style) {
  static_assert(kVariant < kVariantCount);
  Core::Renderer& shared = style.GetSharedRenderer();
  if (Matches(shared, kKind, kVariant, nullptr)) return shared;
  Core::Renderer& made = *new (Heap{}) Variant<kVariant>(style);
  style.SetSharedRenderer(made);
  return made;
}

}  // namespace Vantor::GLX::Detail
