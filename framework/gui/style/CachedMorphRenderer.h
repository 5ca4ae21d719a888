#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/CStyleTransitionImpl.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"

namespace Vantor::GLX::Detail {

/// The renderer of an object whose morph cross-fades layer lists and draws
/// through off-screen caches: each end of the morph draws through a cached
/// renderer of its own, on a bitmap of its own in the object's bag (under
/// "from" and "to"; the object's own cache is under the empty key). A draw
/// fills the object with the morph's background colour when the morph has
/// one, then draws the left end at opacity 1 - t and the entered end at t,
/// each replacing the caller's opacity, which is put back afterwards. The
/// measure and align passes go to the left end, then to the entered one.
/// Build or reuse it through Share; the object's renderer reference owns it.
class CachedMorphRenderer final : public Core::Renderer {
  VANTOR_OBJECT_CLASS(CachedMorphRenderer, Core::Renderer, "GLX::Detail::CachedMorphRenderer")
 public:
  static constexpr Key32 kKind{0xAA80235Au};
  /// Where the two ends keep their bitmaps.
  static constexpr Key32 kFromKey{0x7C96F1D9u};
  static constexpr Key32 kToKey{0x005979A8u};

  using CreateFn = Core::Renderer& (*)(const CStyleImpl& style, GLX::Object& object, Key32 key);

  /// A new cached renderer of one end for object, its bitmap under key;
  /// the flags name the layer lists it draws. The caller retains it.
  template <bool kBackground, bool kForeground>
  static Core::Renderer& CreateCachedRenderer(const CStyleImpl& style, GLX::Object& object, Key32 key);
  struct CreateCachedRendererBinder {
    using Function = CreateFn;
    template <bool kBackground, bool kForeground>
    static constexpr Function Bind() noexcept {
      return &CreateCachedRenderer<kBackground, kForeground>;
    }
  };
  static constexpr unsigned int kCreateCachedRendererFlagCount = 2;

  /// object's current renderer when it is one made for morph, else a new
  /// one over two new cached renderers of the lists the morph's presence
  /// bits 8 and 9 name. The caller retains it.
  static Core::Renderer& Share(const CStyleTransitionImpl& morph, GLX::Object& object);

  const CStyleTransitionImpl& GetMorph() const noexcept { return *mMorph; }
  Core::Renderer& GetFrom() const noexcept { return *mFrom; }
  Core::Renderer& GetTo() const noexcept { return *mTo; }

  /// The morph's background colour, blended every tick.
  Core::BackgroundColour GetBackgroundColour() const override;
  void OnAccommodate(Core::Object& node, Vantor::Object& layoutData) override;
  void OnAlign(Core::Object& node, Vantor::Object& layoutData) override;
  void OnDraw(Core::Matrix& matrix, Core::Object& node, bool changed) override { (this->*mDraw)(matrix, node, changed); }

 private:
  using DrawFn = void (CachedMorphRenderer::*)(Core::Matrix& matrix, Core::Object& node, bool changed);

  CachedMorphRenderer(const CStyleTransitionImpl& morph, Core::Renderer& from, Core::Renderer& to) noexcept;

  void DrawEnds(Core::Matrix& matrix, Core::Object& node, bool changed);
  void DrawFilled(Core::Matrix& matrix, Core::Object& node, bool changed);

  // Let go in reverse: the entered end, the left end, the morph.
  Reference<const CStyleTransitionImpl> mMorph;
  Reference<Core::Renderer> mFrom;
  Reference<Core::Renderer> mTo;
  DrawFn mDraw;
};

}  // namespace Vantor::GLX::Detail
