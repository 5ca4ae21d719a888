/*
 * Compiles a style node's number arrays into one shared object of colours, widths and a ready-made
 * shading graphic. Of returns the object kept in the node or builds one, and the constructor
 * gathers the pieces group by group, skipping the cursor, loop or trim settings when their colour
 * is missing. The flags collected on the way are later masked by each layer to choose its
 * drawable.
 */
#include "audio/dsp/MarkersCStyle.h"

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/render/Gradient.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/system/Renderer.h"

#include <cmath>

namespace DSP {

namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Numbers = Vantor::Data::Detail::Setter<Vantor::Array<float>>;

constexpr Key32 kFillKey{"fill"};
constexpr Key32 kCursorColourKey{"cursor-colour"};
constexpr Key32 kCursorWidthKey{"cursor-width"};
constexpr Key32 kCursorIndentKey{"cursor-indent"};
constexpr Key32 kExcludeFromKey{"exclude-from"};
constexpr Key32 kExcludeToKey{"exclude-to"};
constexpr Key32 kExcludeKey{"exclude"};
constexpr Key32 kLoopColourKey{"loop-colour"};
constexpr Key32 kLoopFillKey{"loop-fill"};
constexpr Key32 kLoopWidthKey{"loop-width"};
constexpr Key32 kLoopIndentKey{"loop-indent"};
constexpr Key32 kTrimColourKey{"trim-colour"};
constexpr Key32 kTrimWidthKey{"trim-width"};
constexpr Key32 kTrimIndentKey{"trim-indent"};

/// The numbers style holds under key; none when it holds no number array.
Vantor::ArrayViewOfType<const float> Read(GLX::Style& style, Key32 key) {
  const auto* numbers = Numbers::Find(style, Numbers::AddressOf(key));
  if (!numbers) return {};
  return numbers->GetValue().GetView();
}

// An empty array counts as absent, and numbers after the first are ignored.
float NumberOr(GLX::Style& style, Key32 key, float absent) {
  const auto numbers = Read(style, key);
  return numbers.GetSize() ? numbers[0] : absent;
}

/// The low 8 bits of value cut to an integer, over 255: 256 reads as 0 and
/// -1 as 1.0. fmod is exact on doubles, where a cast to int overflows for
/// large values; what is not a number reads as 0.
float Channel(float value) {
  // 300.7 is cut to 300, leaves 44 and reads as 44/255, about 0.17.
  const double low = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
  // fmod turns an infinite value into NaN, so one test covers both; it must precede the cast,
  // which is undefined for NaN.
  if (!std::isfinite(low)) return 0;
  const unsigned int byte = static_cast<unsigned int>(low < 0 ? low + 256.0 : low);
  return static_cast<float>(byte) * (1.0f / 255.0f);
}

// An empty view also ends in the default case, which is how a missing "exclude-to" or "loop-fill"
// becomes opaque black. The numbers 128 and 64 give grey 0.5 with alpha 0.25.
GLX::Colour ColourOf(Vantor::ArrayViewOfType<const float> numbers) {
  switch (numbers.GetSize()) {
    case 1:
      return {Channel(numbers[0]), Channel(numbers[0]), Channel(numbers[0]), 1.0f};
    case 2:
      return {Channel(numbers[0]), Channel(numbers[0]), Channel(numbers[0]), Channel(numbers[1])};
    case 3:
      return {Channel(numbers[0]), Channel(numbers[1]), Channel(numbers[2]), 1.0f};
    case 4:
      return {Channel(numbers[0]), Channel(numbers[1]), Channel(numbers[2]), Channel(numbers[3])};
    default:
      return GLX::kBlack;
  }
}

GLX::Colour ColourOf(GLX::Style& style, Key32 key) { return ColourOf(Read(style, key)); }

}  // namespace

MarkersCStyle::MarkersCStyle() noexcept = default;

// kLoop is set whatever the style holds, so the layer's own flag decides whether the loop piece is
// chosen; without "loop-colour" it keeps opaque black and width 0. The cursor width of 2 stays
// only when kCursor is off.
MarkersCStyle::MarkersCStyle(GLX::Style& style) : flags(kLoop), cursorWidth(2.0f) {
  if (const auto fill = Read(style, kFillKey); fill.GetSize()) {
    flags |= kFill;
    fillColour = ColourOf(fill);
  }
  ReadCursor(style);
  ReadExclude(style);
  ReadLoop(style);
  ReadTrim(style);
}

MarkersCStyle::~MarkersCStyle() = default;

void MarkersCStyle::ReadCursor(GLX::Style& style) {
  const auto colour = Read(style, kCursorColourKey);
  if (!colour.GetSize()) return;
  flags |= kCursor;
  cursorColour = ColourOf(colour);
  cursorWidth = NumberOr(style, kCursorWidthKey, 1.0f);
  cursorIndent = NumberOr(style, kCursorIndentKey, 0.0f);
}

void MarkersCStyle::ReadExclude(GLX::Style& style) {
  if (const auto from = Read(style, kExcludeFromKey); from.GetSize()) {
    flags |= kExclude;
    // The "from" colour is the top one, so it goes second: "exclude-from" of 255 alone fades from
    // white at the top to black at y = 0.
    SetExclude(ColourOf(style, kExcludeToKey), ColourOf(from));
  } else if (const auto flat = Read(style, kExcludeKey); flat.GetSize()) {
    flags |= kExclude;
    const GLX::Colour colour = ColourOf(flat);
    SetExclude(colour, colour);
  }
}

void MarkersCStyle::ReadLoop(GLX::Style& style) {
  const auto colour = Read(style, kLoopColourKey);
  if (!colour.GetSize()) return;
  flags |= kLoop;
  loopColour = ColourOf(colour);
  loopFillColour = ColourOf(style, kLoopFillKey);
  loopWidth = NumberOr(style, kLoopWidthKey, 1.0f);
  loopIndent = NumberOr(style, kLoopIndentKey, 0.0f);
}

// Trim has no flag of its own: a style without "trim-colour" leaves its width at 0 instead.
void MarkersCStyle::ReadTrim(GLX::Style& style) {
  const auto colour = Read(style, kTrimColourKey);
  if (!colour.GetSize()) return;
  trimColour = ColourOf(colour);
  trimWidth = NumberOr(style, kTrimWidthKey, 1.0f);
  trimIndent = NumberOr(style, kTrimIndentKey, 0.0f);
}

void MarkersCStyle::SetExclude(const GLX::Colour& bottom, const GLX::Colour& top) {
  Vantor::Array<Vantor::System::ColouredPoint>& points = GLX::Detail::TakeColourPointWorkspace();
  // Built at unit size, not in a layer's pixels, because layers of one style share this graphic.
  GLX::Detail::AddGradient(points, bottom, top, 0, 0, GLX::kNormal.width, GLX::kNormal.height, true);
  excludeGraphic = &GLX::Detail::GetGeometryRenderer().CreatePrimitives(Vantor::System::kPrimitiveTriangles,
                                                                         points.GetView(), 0, 1.0f);
}

Vantor::Reference<const MarkersCStyle> MarkersCStyle::Of(GLX::Style& style) {
  using Setter = Vantor::Data::Detail::Setter<MarkersCStyle>;
  // A kept form is returned as it is, so numbers changed in the style later are not read while it
  // stays there.
  if (MarkersCStyle* cached = Setter::Get(style, kCacheKey)) return Vantor::Reference<const MarkersCStyle>(cached);
  // Held here: a style that keeps nothing (the null style) does not keep it either.
  const Vantor::Reference<MarkersCStyle> made(new (Vantor::Heap{}) MarkersCStyle(style));
  Setter::Set(style, kCacheKey, *made);
  return Vantor::Reference<const MarkersCStyle>(made.Get());
}

// Dereferences the instance unchecked, so the sample library must be alive; this holds for
// constructing a Markers layer too, whose mStyle starts from here.
const MarkersCStyle& MarkersCStyle::GetDefault() noexcept {
  return *Vantor::Detail::NullInstance<MarkersCStyle>::instance;
}

}  // namespace DSP

namespace Vantor::Detail {
// Null at start-up, before the library has made the default style.
template <>
DSP::MarkersCStyle* NullInstance<DSP::MarkersCStyle>::instance = nullptr;
}  // namespace Vantor::Detail
