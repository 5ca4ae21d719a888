#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/render/Font.h"
#include "framework/gui/render/Freetype.h"

namespace Vantor::GLX::Detail {

/// One FreeType face of a font, over font data it keeps alive. Load a
/// character, then read the loaded glyph's metrics or render it (Coverage).
/// Metrics are FreeType's: 26.6 device pixels at the size requested.
class Freetype::Face final : public Vantor::Object {
 public:
  Face(Font& font, FontData& data, float spacing);
  ~Face() override;
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  /// Opens face 0 of the data; false when FreeType cannot read it.
  bool Open(const Freetype& freetype);
  /// The nominal size: each axis in 26.6 points, a zero axis taking the
  /// other's and each at least 1 point, at 72 × density dots per inch, so
  /// that a point is a logical pixel.
  void RequestSize(Size size, unsigned int density);

  /// Loads the glyph of character with the load flags; false when the face
  /// has none (or FreeType fails on it).
  bool Load(wchar_t character, unsigned int loadFlags);
  long GetBearingY() const noexcept;
  long GetHeight() const noexcept;
  long GetAdvance() const noexcept;

  FT_FaceRec_* GetHandle() const noexcept { return mFace; }
  Font& GetFont() const noexcept { return mFont; }
  float GetSpacing() const noexcept { return mSpacing; }

  /// The largest ascent and descent its range probes found, logical units.
  float ascent = 0;
  float descent = 0;

 private:
  Font& mFont;
  Reference<FontData> mData;
  FT_FaceRec_* mFace = nullptr;
  float mSpacing;
};

/// The loaded glyph of a face rendered to 8-bit coverage (FreeType's normal
/// render mode: the load target changes the hinting only). Owns FreeType's
/// copy of the glyph, freed with it. Rows are pitch bytes apart; a glyph
/// FreeType cannot render shows as 0 by 0.
class Freetype::Coverage {
 public:
  explicit Coverage(const Face& face);
  ~Coverage();
  Coverage(const Coverage&) = delete;
  Coverage& operator=(const Coverage&) = delete;

  /// From the pen to the left edge, and from the baseline up to the top row.
  int left = 0;
  int top = 0;
  unsigned int width = 0;
  unsigned int rows = 0;
  unsigned int pitch = 0;
  const unsigned char* pixels = nullptr;

 private:
  void TakeGray(const void* bitmap) noexcept;
  void Convert(const Face& face, const void* bitmap);

  FT_GlyphRec_* mGlyph = nullptr;
  /// Other pixel modes (embedded monochrome bitmaps) widened to 0 to 255.
  Array<unsigned char> mConverted;
};

}  // namespace Vantor::GLX::Detail
