#pragma once

#include "framework/core/Address.h"
#include "framework/core/Array.h"
#include "framework/core/Sequence.h"
#include "framework/gui/library/CStyle.h"

namespace Vantor::GLX::Detail {

/// The compiled style the toolkit makes: compilation, the combining forms
/// and the choice of renderer.
///
/// Compiling runs the setter of every value of the style that has one
/// (Setters, by value type and key), in ascending address order: over the
/// style's own entries, or for a state style, which answers what it lacks
/// from its parent, over the setter table. Then renderer bit 6 tells whether
/// a layer needs per-object state, and when a render setting was given the
/// render-enable bit 7 is worked out (FinaliseRender).
///
/// The renderer index is the style's renderer bits 3 to 7, visible (opacity
/// not 0) as bit 0 and the object's clip flags as bits 1 and 2, ANDed with
/// kCreateRendererFlags; it picks one of the 256 ApplyCreateRenderer
/// routines. A merge picks one of the 256 ApplyModifyBy routines by the low
/// byte of the modifier's presence mask. Both families live with the style
/// renderers, which install their tables in the slots here; until then every
/// object gets the null renderer and a merge changes nothing.
class CStyleImpl : public CStyle {
  VANTOR_OBJECT_CLASS(CStyleImpl, CStyle, "GLX::Detail::CStyleImpl")
 public:
  /// Sets what value means for one property and value type.
  using Setter = void (*)(CStyleImpl& style, const Vantor::Object& value);
  using Setters = Sequence<Address, Setter, StandardCompare, true>;
  using CreateRendererFn = Core::Renderer& (*)(const CStyleImpl& style, GLX::Object& object);
  using ModifyByFn = void (*)(CStyleImpl& style, const CStyle& modifier);

  /// The renderer family, one routine per renderer index (defined with the
  /// style renderers).
  template <bool... kFlags>
  static Core::Renderer& ApplyCreateRenderer(const CStyleImpl& style, GLX::Object& object);
  /// The merge family, one routine per combination of the eight groups of
  /// the presence mask's low byte (defined with the style renderers).
  template <bool... kFlags>
  static void ApplyModifyBy(CStyleImpl& style, const CStyle& modifier);

  struct ApplyCreateRendererBinder {
    using Function = CreateRendererFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &ApplyCreateRenderer<kFlags...>;
    }
  };
  struct ApplyModifyByBinder {
    using Function = ModifyByFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &ApplyModifyBy<kFlags...>;
    }
  };
  static constexpr unsigned int kCreateRendererFlagCount = 8;
  static constexpr unsigned int kModifyByFlagCount = 8;

  /// The 256 renderer routines and the 256 merge routines in use.
  static const CreateRendererFn* st_createrendererfns;
  static const ModifyByFn* st_modifybyfns;

  /// Whether each render mode draws through an off-screen texture; auto
  /// does while translucent or scaled (RendersToTexture).
  static constexpr unsigned char kRenderEnable[8] = {0, 1, 1, 1, 1, 1, 1, 0};
  /// The render enable of a render mode under the presence bits, the one
  /// rule of compilation, merge and morph. Pure: nothing shared is written,
  /// so any thread may ask.
  static constexpr bool RendersToTexture(Render render, unsigned int present) noexcept {
    const unsigned int mode = render & 7u;
    if (mode == kRenderAuto) return (present & (kPresentOpacity | kPresentScale)) != 0;
    return kRenderEnable[mode] != 0;
  }
  /// The style being compiled: the string setters read its scale, the layer
  /// creators get it.
  static const Style* st_current_style;
  /// Set while compiling when a layer needs per-object state.
  static bool st_layer_state;

  /// A new style with the defaults.
  CStyleImpl() noexcept = default;

  /// A new style holding base's block and layer lists; the caller retains it.
  static CStyleImpl& CopyOf(const CStyle& base);

  /// Enters the 27 property setters into setters.
  static void InitaliseSetters(Setters& setters);

  Core::Renderer& CreateRenderer(GLX::Object& object) const override;

  /// Writable access for compilation, the combining forms and the families
  /// that work on a style nobody holds yet.
  Block& Edit() noexcept { return mBlock; }
  Layers& EditLayers(unsigned int list) noexcept { return list == 0 ? mBackground : mForeground; }

  /// v below 1 is translucent (at least 0); 1 and above, and NaN, opaque.
  void SetOpacity(float v) noexcept;
  /// v other than 1 magnifies (at least 0.0001); 1 and NaN do not. The
  /// layout bounds bit follows.
  void SetScale(float v) noexcept;
  /// Layout bit 7 := a maximum size or a scale given.
  void UpdateBoundsFlag() noexcept;
  /// The layers of the layer strings into list 0 (background) or 1
  /// (foreground), replacing what it held: strings without a name are left
  /// out, unknown names give the null layer.
  void SetLayers(unsigned int list, const Array<CString>& strings);
  /// Render enable: clears the pending flag and sets renderer bit 7 by
  /// RendersToTexture.
  void FinaliseRender() noexcept;

 private:
  friend class CStyle;

  void Compile(const Style& style);
  void RunSetters(const Style& style);
};

/// The setter of the addresses without one of their own: nothing.
void CStyleImplSetterFallback(CStyleImpl& style, const Vantor::Object& value);

}  // namespace Vantor::GLX::Detail
