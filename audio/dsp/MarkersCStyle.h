#pragma once

#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/TBinder.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX {
class Style;
namespace Core {
class Renderer;
}  // namespace Core
}  // namespace Vantor::GLX

namespace DSP {

/// The look of a sample display's marker layer, read once from a style node
/// and kept in it, so every layer of that style shares one: colours, widths
/// and insets (widths and insets in screen pixels), and the shading of the
/// excluded regions already made into a graphic. flags says which pieces the
/// style defines; the layer ANDs it with what it allows and draws with the
/// member of the drawable family at that index:
///
///   const Vantor::Reference<const MarkersCStyle> style = MarkersCStyle::Of(styleNode);
///   layer.SetRenderer(MarkersCStyle::GetDrawable(style->flags & layerFlags), 0);
///
/// The drawables draw a SampleDisplay::Markers and nothing else. Main thread only.
///
/// Style keys, all float arrays; a colour is 1 to 4 numbers (grey, grey and
/// alpha, RGB, RGBA), each cut to its low 8 bits and scaled by 1/255; any
/// other count is opaque black:
///
///   key              sets                          absent
///   ---------------  ----------------------------  -------------------------------
///   "fill"           kFill, fillColour
///   "cursor-colour"  kCursor, cursorColour         "cursor-width", "-indent" unread
///   "cursor-width"   cursorWidth                   1
///   "cursor-indent"  cursorIndent                  0
///   "exclude-from"   kExclude, top shading colour  "exclude" tried instead
///   "exclude-to"     bottom shading colour         opaque black
///   "exclude"        kExclude, flat shading
///   "loop-colour"    loopColour                    loop keys unread
///   "loop-fill"      loopFillColour                opaque black
///   "loop-width"     loopWidth                     1
///   "loop-indent"    loopIndent (also the fill's)  0
///   "trim-colour"    trimColour                    trim width and indent stay 0
///   "trim-width"     trimWidth                     1
///   "trim-indent"    trimIndent                    0
class MarkersCStyle final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(MarkersCStyle, Vantor::Object, "DSP::MarkersCStyle")
 public:
  /// Bits of flags, and of the drawable family's index.
  enum Flag : unsigned char {
    kFill = 1,
    kCursor = 2,
    kExclude = 4,
    kLoop = 8,
  };
  /// Where a style node keeps its compiled marker style, beside this type.
  static constexpr Vantor::Key32 kCacheKey{0xAA4845B9u};
  /// The number of flags the drawable family is specialised over.
  static constexpr unsigned int kDrawableFlags = 4;

  /// The default look: no pieces, opaque black, widths 0: nothing visible.
  MarkersCStyle() noexcept;
  /// Compiles style.
  explicit MarkersCStyle(Vantor::GLX::Style& style);
  ~MarkersCStyle() override;

  /// The compiled form kept in style, compiled and kept there when absent.
  static Vantor::Reference<const MarkersCStyle> Of(Vantor::GLX::Style& style);
  /// The sample library's shared default; layers use it until styled.
  static const MarkersCStyle& GetDefault() noexcept;

  /// The drawable of one combination of pieces; it holds nothing of its own
  /// and lives until the process ends.
  template <bool kFill, bool kCursor, bool kExclude, bool kLoop>
  static Vantor::GLX::Core::Renderer& GetDrawable();
  struct GetDrawableBinder {
    using Function = Vantor::GLX::Core::Renderer& (*)();
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &GetDrawable<kFlags...>;
    }
  };
  using Drawables = Vantor::Detail::TBinder<GetDrawableBinder, kDrawableFlags>;
  /// The member for the pieces in flags (bits above kLoop ignored).
  static Vantor::GLX::Core::Renderer& GetDrawable(unsigned int flags) { return Drawables::kFunctions[flags & 15u](); }

  unsigned char flags = 0;
  /// Coloured triangles over the unit square: the bottom colour along y = 0.
  Vantor::Reference<Vantor::System::Graphic> excludeGraphic;
  Vantor::GLX::Colour fillColour = Vantor::GLX::kBlack;
  Vantor::GLX::Colour cursorColour = Vantor::GLX::kBlack;
  float cursorWidth = 0;
  float cursorIndent = 0;
  Vantor::GLX::Colour trimColour = Vantor::GLX::kBlack;
  float trimWidth = 0;
  float trimIndent = 0;
  Vantor::GLX::Colour loopColour = Vantor::GLX::kBlack;
  Vantor::GLX::Colour loopFillColour = Vantor::GLX::kBlack;
  float loopWidth = 0;
  float loopIndent = 0;

 private:
  void ReadCursor(Vantor::GLX::Style& style);
  void ReadExclude(Vantor::GLX::Style& style);
  void ReadLoop(Vantor::GLX::Style& style);
  void ReadTrim(Vantor::GLX::Style& style);
  /// Replaces the shading with a vertical gradient, bottom at y = 0.
  void SetExclude(const Vantor::GLX::Colour& bottom, const Vantor::GLX::Colour& top);
};

}  // namespace DSP

namespace Vantor::Detail {
template <>
DSP::MarkersCStyle* NullInstance<DSP::MarkersCStyle>::instance;
}  // namespace Vantor::Detail
