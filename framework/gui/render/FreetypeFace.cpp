/*
 * Wraps one FreeType face and turns its loaded glyph into 8-bit coverage. A face is opened first,
 * then sized, then loaded with one character at a time; the metrics and Coverage read the glyph
 * slot that the latest successful Load filled. Coverage takes its own copy of that glyph, so later
 * loads do not disturb it.
 */
#include "framework/gui/render/FreetypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_GLYPH_H

#include <cmath>

namespace Vantor::GLX::Detail {

namespace {

/// One point in 26.6.
constexpr FT_F26Dot6 kOnePoint = 64;

// Rounds to the nearest 1/64: 12.5 becomes 800.
FT_F26Dot6 ToPoints(float size) { return static_cast<FT_F26Dot6>(std::lround(size * 64)); }

}  // namespace

Freetype::Face::Face(Font& font, FontData& data, float spacing) : mFont(font), mData(data), mSpacing(spacing) {}

Freetype::Face::~Face() {
  if (mFace) FT_Done_Face(mFace);
}

bool Freetype::Face::Open(const Freetype& freetype) {
  mFace = freetype.OpenFace(mData->GetValue().GetView());
  return mFace != nullptr;
}

void Freetype::Face::RequestSize(Size size, unsigned int density) {
  FT_F26Dot6 width = ToPoints(size.width);
  FT_F26Dot6 height = ToPoints(size.height);
  // A zero axis takes the other's size; when both are zero, the request below raises each to one
  // point.
  if (width == 0) width = height;
  if (height == 0) height = width;
  // At 72 dots per inch a point is one pixel, so size 12 at density 2 asks for 24 pixels.
  const FT_UInt resolution = 72 * (density == 0 ? 1 : density);
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
  request.width = width < kOnePoint ? kOnePoint : width;
  request.height = height < kOnePoint ? kOnePoint : height;
  request.horiResolution = resolution;
  request.vertResolution = resolution;
  FT_Request_Size(mFace, &request);
}

bool Freetype::Face::Load(wchar_t character, unsigned int loadFlags) {
  const FT_UInt index = FT_Get_Char_Index(mFace, static_cast<FT_ULong>(character));
  // Index 0 is FreeType's missing glyph; refusing it lets the font try its next face.
  if (index == 0 || static_cast<FT_Long>(index) >= mFace->num_glyphs) return false;
  return FT_Load_Glyph(mFace, index, static_cast<FT_Int32>(loadFlags)) == 0;
}

long Freetype::Face::GetBearingY() const noexcept { return mFace->glyph->metrics.horiBearingY; }

long Freetype::Face::GetHeight() const noexcept { return mFace->glyph->metrics.height; }

long Freetype::Face::GetAdvance() const noexcept { return mFace->glyph->metrics.horiAdvance; }

Freetype::Coverage::Coverage(const Face& face) {
  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(face.GetHandle()->glyph, &glyph) != 0) return;
  mGlyph = glyph;
  if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) return;
  // On success FreeType has destroyed the first glyph and put the bitmap glyph in its place, so
  // the member must follow. On failure the first one stays, and the destructor frees it.
  mGlyph = glyph;
  if (glyph->format != FT_GLYPH_FORMAT_BITMAP) return;
  const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
  left = bitmapGlyph->left;
  top = bitmapGlyph->top;
  const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
  // Gray rows that flow downwards are used in place, so pixels points into mGlyph and lasts as
  // long as this object.
  if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch >= 0)
    TakeGray(&bitmap);
  else
    Convert(face, &bitmap);
}

Freetype::Coverage::~Coverage() {
  if (mGlyph) FT_Done_Glyph(mGlyph);
}

void Freetype::Coverage::TakeGray(const void* source) noexcept {
  const FT_Bitmap& bitmap = *static_cast<const FT_Bitmap*>(source);
  width = bitmap.width;
  rows = bitmap.rows;
  pitch = static_cast<unsigned int>(bitmap.pitch);
  pixels = bitmap.buffer;
}

// Rows are copied at their own pitch (an upward flow, negative, starts at
// the bottom row) and levels scaled to full coverage: a monochrome bitmap
// read as width bytes a row would run past its end.
void Freetype::Coverage::Convert(const Face& face, const void* source) {
  FT_Library library = face.GetHandle()->glyph->library;
  FT_Bitmap gray;
  FT_Bitmap_Init(&gray);
  if (FT_Bitmap_Convert(library, static_cast<const FT_Bitmap*>(source), &gray, 1) == 0 && gray.num_grays > 1) {
    // The highest level maps to 255: with 4 grays levels is 3, and a value of 2 becomes 170; with
    // 2 grays a 1 becomes 255.
    const unsigned int levels = static_cast<unsigned int>(gray.num_grays - 1);
    const unsigned int stride = static_cast<unsigned int>(gray.pitch < 0 ? -gray.pitch : gray.pitch);
    mConverted.SetSize(gray.width * gray.rows);
    for (unsigned int row = 0; row < gray.rows; ++row) {
      const unsigned int from = gray.pitch < 0 ? gray.rows - 1 - row : row;
      const unsigned char* line = gray.buffer + from * stride;
      for (unsigned int column = 0; column < gray.width; ++column)
        mConverted[row * gray.width + column] = static_cast<unsigned char>(line[column] * 255u / levels);
    }
    width = gray.width;
    rows = gray.rows;
    pitch = gray.width;
    pixels = mConverted.GetData();
  }
  // Runs on failure too. By now pixels refers to mConverted, not to the bitmap freed here.
  FT_Bitmap_Done(library, &gray);
}

}  // namespace Vantor::GLX::Detail
