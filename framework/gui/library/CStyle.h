#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/render/Geometry.h"
#include "framework/gui/tree/Geometry.h"

namespace Vantor::GLX {

class Object;
class Style;

namespace Core {
class Renderer;
}

namespace Detail {

/// A style compiled into the fixed record drawing and layout read: the
/// properties the toolkit itself understands, the two layer lists, and the
/// bits that choose an object's renderer and layout variants. A style keeps
/// its compiled form (Style::kCompiledStyleKey); an object merges its
/// modifiers over it with the combining forms of Create and asks the result
/// for its renderer. A compiled style does not change once made, but for the
/// shared renderer slot. Main thread only.
///
/// The plain block, which the combining forms copy whole:
///
///   #   field           type      default      set by
///   --  --------------  --------  -----------  --------------------------------
///   1   margin          Margin    0, 0, 0, 0   "margin"
///   2   padding         Margin    0, 0, 0, 0   "padding"
///   3   minimum         Size      kSmall       "size"
///   4   maximum         Size      kLarge       "max"
///   5   opacity         float     1            "opacity"
///   6   scale           float     1            scale (code only)
///   7   zIndex          8-bit     0            "z-index"
///   8   render          Render    auto         "render"
///   9   renderPad       Margin    0, 0, 0, 0   "render-pad"
///   10  transition      float     0            "transition"
///   11  hasColour       8-bit     0            "bg-colour"
///   12  colour          Colour    0, 0, 0, 1   "bg-colour"
///   13  present         16-bit    0            every setter (Presence)
///   14  layoutFlags     8-bit     0            padding, max, scale (LayoutFlag)
///   15  rendererFlags   8-bit     0            compilation (RendererFlag)
///   16  renderPending   8-bit     0            opacity, scale, render, render-pad
///
/// Beside it: the shared renderer (not held: the renderer holds the style and
/// empties the slot as it ends) and the background and foreground layers.
class CStyle : public Vantor::Object {
  VANTOR_OBJECT_CLASS(CStyle, Vantor::Object, "GLX::Detail::CStyle")
 public:
  /// The "render" modes; all but auto and false draw through an off-screen
  /// texture, auto only while translucent or scaled.
  enum Render : unsigned char {
    kRenderAuto = 0,
    kRenderTrue = 1,
    kRenderX1 = 2,
    kRenderX2 = 3,
    kRenderX4 = 4,
    kRenderX8 = 5,
    kRenderX16 = 6,
    kRenderFalse = 7,
  };
  /// Which properties a style gives. The low byte indexes the merge table.
  enum Presence : unsigned short {
    kPresentZIndex = 1u << 0,
    kPresentMargin = 1u << 1,
    kPresentPadding = 1u << 2,
    kPresentMinimum = 1u << 3,
    kPresentMaximum = 1u << 4,
    kPresentOpacity = 1u << 5,  ///< opacity below 1
    kPresentScale = 1u << 6,    ///< scale other than 1
    kPresentRender = 1u << 7,
    kPresentBackground = 1u << 8,
    kPresentForeground = 1u << 9,
    kPresentColour = 1u << 10,
  };
  /// Bits 6 and 7 of the object's layout byte.
  enum LayoutFlag : unsigned char {
    kLayoutPadding = 0x40,
    /// The measure pass applies the maximum size and the scale.
    kLayoutBounds = 0x80,
  };
  /// Bits of the renderer variant index; the style holds bits 3 to 7, the
  /// object's opacity and clip flags give bits 0 to 2.
  enum RendererFlag : unsigned char {
    kRendererVisible = 0x01,
    kRendererClipX = 0x02,
    kRendererClipY = 0x04,
    kRendererColour = 0x08,
    kRendererBackground = 0x10,
    kRendererForeground = 0x20,
    kRendererState = 0x40,
    kRendererTexture = 0x80,
  };

  struct Block {
    Margin margin{};
    Margin padding{};
    Size minimum = kSmall;
    Size maximum = kLarge;
    float opacity = 1;
    float scale = 1;
    unsigned char zIndex = 0;
    Render render = kRenderAuto;
    Margin renderPad{};
    float transition = 0;
    unsigned char hasColour = 0;
    Colour colour = kBlack;
    unsigned short present = 0;
    unsigned char layoutFlags = 0;
    unsigned char rendererFlags = 0;
    unsigned char renderPending = 0;
  };
  using Layers = Array<Reference<const Layer>>;
  /// Minimum and maximum size.
  using Bounds = Tuple<Size, Size>;

  // Each Create makes a new compiled style; the caller retains it.

  /// Compiles style.
  static CStyle& Create(const Style& style);
  /// A copy of base with modifier merged over it.
  static CStyle& Create(const CStyle& base, const CStyle& modifier);
  /// The magnification and opacity modifier: a copy of base with scale and
  /// opacity set by their rules and the render mode given.
  static CStyle& Create(const CStyle& base, float scale, float opacity, Render render);
  /// The bounds modifier: a copy of base with bounds as its minimum and maximum.
  static CStyle& Create(const CStyle& base, const Bounds& bounds);

  /// The renderer of object drawn in this style; the caller retains it.
  virtual Core::Renderer& CreateRenderer(GLX::Object& object) const = 0;

  const Block& GetBlock() const noexcept { return mBlock; }
  const Layers& GetBackgroundLayers() const noexcept { return mBackground; }
  const Layers& GetForegroundLayers() const noexcept { return mForeground; }
  /// The renderer shared by the objects of this style, or the null renderer.
  Core::Renderer& GetSharedRenderer() const noexcept { return *mSharedRenderer; }
  void SetSharedRenderer(Core::Renderer& renderer) const noexcept { mSharedRenderer = &renderer; }

 protected:
  CStyle() noexcept;
  /// The foreground layers go, then the background ones, each list from its last.
  ~CStyle() override;

  Block mBlock;
  Layers mBackground;
  Layers mForeground;

 private:
  mutable Core::Renderer* mSharedRenderer;
};

}  // namespace Detail

}  // namespace Vantor::GLX
