/*
 * Turns a string into counted glyph entries, then into texture and quad rectangles for one graphic
 * on the font's atlas. Each entry in the glyph array stands for one use, which Build adds and
 * LetGlyphsGo returns.
 */
#include "framework/gui/render/FreetypeTexture.h"

namespace Vantor::GLX::Detail {

Freetype::Texture::Texture(Font& font, Point origin, Size scale) : mFont(&font), mOrigin(origin), mScale(scale) {}

Freetype::Texture::~Texture() { LetGlyphsGo(); }

// The sum of the advances, without the scale that Build applies to the quads.
float Freetype::Texture::GetWidth() const {
  float width = 0;
  for (const Font::Entry* entry : mGlyphs) width += entry->value.advance;
  return width;
}

void Freetype::Texture::Build(WStringView characters) {
  Font& font = *mFont;
  mGlyphs.Reserve(characters.GetSize());
  for (const wchar_t character : characters) {
    Font::Entry& entry = font.GetGlyph(character, character);
    // Counted before the next character loads, as that load may repack the atlas and only glyphs
    // in use are sure to stay cached.
    ++entry.value.uses;
    mGlyphs.Append(&entry);
  }

  const unsigned int count = mGlyphs.GetSize();
  Freetype& freetype = font.GetFreetype();
  Buffer& buffer = freetype.TakeBuffer();
  // One array serves both halves: for 3 characters, 0 to 2 are textures and 3 to 5 quads.
  buffer.rectangles.SetSize(2 * count);
  Rect* const textures = buffer.rectangles.GetData();
  Rect* const quads = textures + count;
  float pen = 0;
  for (unsigned int i = 0; i < count; ++i) {
    const Glyph& glyph = mGlyphs[i]->value;
    textures[i] = glyph.texture;
    // The pen is unscaled: x 0.5 at pen 10, scale 2 and origin 100 lands at 121.
    quads[i] = {(glyph.quad.x + pen) * mScale.width + mOrigin.x, glyph.quad.y * mScale.height + mOrigin.y,
                glyph.quad.width * mScale.width, glyph.quad.height * mScale.height};
    pen += glyph.advance;
  }
  font.Upload();
  mGraphic = &font.GetAtlas().CreateTextures(textures, quads, count);
  freetype.PutBack(buffer);
}

// The keys are copied first because letting the glyphs go empties the array they come from. A
// character shown as the missing glyph returns under that glyph's key.
void Freetype::Texture::Rebuild() {
  WString keys;
  keys.Reserve(mGlyphs.GetSize());
  for (const Font::Entry* entry : mGlyphs) keys.Append(static_cast<wchar_t>(entry->key));
  LetGlyphsGo();
  Build(keys.GetView());
}

void Freetype::Texture::LetGlyphsGo() noexcept {
  for (Font::Entry* entry : mGlyphs) mFont->Unuse(*entry);
  mGlyphs.Clear();
}

}  // namespace Vantor::GLX::Detail
