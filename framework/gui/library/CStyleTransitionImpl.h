#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/CStyleImpl.h"

namespace Vantor::GLX::Detail {

/// The compiled style of an object in a morph: it starts as from merged
/// with to (the union of what either gives, the larger render settings) and
/// is blended between them at t every tick by one of 256 routines, chosen by
/// the low byte of its presence mask. A layer list that differs between the
/// ends becomes one MorphLayer that cross-fades them.
///
///   field    meaning
///   -------  ----------------------------------------------------------
///   from     the compiled style left (held)
///   to       the compiled style entered (held)
///   t        the eased position of the last tick, read by MorphLayers
///   cached   1 when cross-faded layers draw through off-screen caches
class CStyleTransitionImpl final : public CStyleImpl {
  VANTOR_OBJECT_CLASS(CStyleTransitionImpl, CStyleImpl, "GLX::Detail::CStyleTransitionImpl")
 public:
  using MorphFn = void (*)(CStyleImpl& morph, const CStyleImpl& from, const CStyleImpl& to, float t,
                           GLX::Object& object);

  /// Blends the groups of flags at t, then marks object for the pass they need.
  template <bool... kFlags>
  static void ApplyMorph(CStyleImpl& morph, const CStyleImpl& from, const CStyleImpl& to, float t,
                         GLX::Object& object);
  struct ApplyMorphBinder {
    using Function = MorphFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &ApplyMorph<kFlags...>;
    }
  };
  static constexpr unsigned int kMorphFlagCount = 8;
  /// The 256 routines in use: until the style renderers install theirs, a
  /// blend changes nothing and marks the object for redraw.
  static const MorphFn* st_morphfns;
  using CachedRendererFn = Core::Renderer& (*)(const CStyleTransitionImpl& morph, GLX::Object& object);
  /// The renderer of a cached cross-fade: until the style renderers install
  /// theirs, the ordinary family's, its stateful layers cross-fading the lists.
  static CachedRendererFn st_cachedrenderer;

  /// The morph of fromStyle into toStyle (whose raw layer lists decide
  /// where layers cross-fade), with the compiled forms of both.
  CStyleTransitionImpl(const Style& fromStyle, const CStyle& from, const Style& toStyle, const CStyle& to);

  /// With cached, one renderer over two cached renderers of the ends
  /// (st_cachedrenderer); else as any compiled style.
  Core::Renderer& CreateRenderer(GLX::Object& object) const override;

  const CStyleImpl& GetFrom() const noexcept { return *mFrom; }
  const CStyleImpl& GetTo() const noexcept { return *mTo; }
  float GetT() const noexcept { return mT; }
  const float* GetTPointer() const noexcept { return &mT; }
  unsigned char GetCached() const noexcept { return mCached; }

  /// One tick at t: the routine of the presence byte, then the colour blend.
  void Morph(float t, GLX::Object& object);

 private:
  void Merge(const CStyle& to);
  void CrossFade(unsigned int list, bool differ);

  Reference<const CStyleImpl> mFrom;
  Reference<const CStyleImpl> mTo;
  float mT = 0;
  unsigned char mCached = 0;
};

}  // namespace Vantor::GLX::Detail
