/*
 * Paints one glyph's coverage into its font's pixel array and derives the two rectangles a text
 * draws it with. The glyph's position must already be set, with width plus twice the density
 * columns free from there. Only memory changes here; the pixels reach the renderer through the
 * font's Upload.
 */
#include "framework/gui/render/FreetypeGlyph.h"

#include "framework/gui/render/FreetypeFont.h"
#include "framework/gui/tree/Log.h"
#include "framework/system/DebugPrint.h"

#include <algorithm>

namespace Vantor::GLX::Detail {

namespace {

using Pixel = Freetype::Font::Pixel;

void Clear(Pixel* row, unsigned int count) noexcept { std::fill(row, row + count, Pixel{}); }

// Only the low byte of the character is printed, so 0x4E0E shows as the byte 0x0E; rows counts the
// device rows cut off.
void ReportClipped(wchar_t character, unsigned int rows) {
  const char low[2] = {static_cast<char>(character & 0xFF), 0};
  Debug::Detail::Print(log, Debug::kLogTrace, "font clipped", low, rows);
}

}  // namespace

void Freetype::GlyphInfo::Render(Font& font, Glyph& glyph, const Coverage& coverage) {
  const unsigned int density = font.GetDensity();
  const unsigned int stride = font.GetStride();
  // The clamp keeps a negative limit from turning into a huge unsigned count. At density 2 a limit
  // of 30 leaves 60 device rows, so a glyph of 64 loses its bottom 4.
  const unsigned int available = density * static_cast<unsigned int>(std::max(font.GetRowLimit(), 0));
  const unsigned int rows = std::min(coverage.rows, available);
  if (coverage.rows > available) ReportClipped(glyph.character, coverage.rows - available);

  Pixel* const span = font.GetPixels().GetData() + glyph.position;
  const unsigned int width = coverage.width;
  for (unsigned int row = 0; row < density; ++row) Clear(span + row * stride, width + 2 * density);
  for (unsigned int row = density + rows; row < 2 * density + rows; ++row)
    Clear(span + row * stride, width + 2 * density);
  for (unsigned int row = 0; row < rows; ++row) {
    Pixel* const line = span + (density + row) * stride;
    const unsigned char* const source = coverage.pixels + row * coverage.pitch;
    Clear(line, density);
    for (unsigned int column = 0; column < width; ++column) line[density + column] = Pixel{255, source[column]};
    Clear(line + density + width, density);
  }

  const float unit = 1.0f / static_cast<float>(density);
  // The added 1 steps over the left padding: at density 2, position 40 gives x = 21.
  glyph.texture = {static_cast<float>(glyph.position) * unit + 1, 1, static_cast<float>(width) * unit,
                   static_cast<float>(rows) * unit};
  // FreeType counts top upwards from the baseline while y runs down here, hence the minus.
  glyph.quad = {static_cast<float>(coverage.left) * unit, -static_cast<float>(coverage.top) * unit,
                static_cast<float>(width) * unit, static_cast<float>(rows) * unit};
}

}  // namespace Vantor::GLX::Detail
