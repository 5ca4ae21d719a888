#pragma once

#include "framework/gui/render/Freetype.h"
#include "framework/gui/tree/Geometry.h"

namespace Vantor::GLX::Detail {

/// A glyph of a font's cache: where it sits in the atlas and how to draw it.
///
/// The atlas is one strip: each glyph owns a span of columns, the full
/// height, with one logical unit of padding around its bitmap:
///
///   rows (device pixels)             columns position ... position + span
///   0 .. d-1                         padding
///   d .. d+rows-1                    d padding | bitmap (width) | d padding
///   d+rows .. 2d+rows-1              padding
///
/// with d the density; padding is transparent white (luminance 255, alpha
/// 0), the bitmap white at its coverage.
struct Freetype::Glyph {
  /// Null for the blank stand-in of a font that has no missing glyph.
  Face* face = nullptr;
  /// The character loaded (a tab's glyph is the space's).
  wchar_t character = 0;
  /// Logical units, the face's spacing included.
  float advance = 0;
  /// The first device column of its span.
  unsigned int position = 0;
  /// Device columns; 0 when the atlas had no room for it.
  unsigned int span = 0;
  /// The glyph slots of live texts that show it, plus one when pinned.
  unsigned int uses = 0;
  /// Its bitmap in the atlas, in the atlas's logical units.
  Rect texture{};
  /// Its bitmap from the pen on the baseline, logical units, y down.
  Rect quad{};
};

/// A glyph as it is loaded, before it has a place.
struct Freetype::GlyphInfo {
  Face* face = nullptr;
  wchar_t character = 0;
  float advance = 0;

  /// Paints coverage into the font's atlas at the glyph's position and
  /// sets its rectangles; rows below the atlas's row limit are cut off,
  /// with a "font clipped" line in the GLX log.
  static void Render(Font& font, Glyph& glyph, const Coverage& coverage);
};

}  // namespace Vantor::GLX::Detail
