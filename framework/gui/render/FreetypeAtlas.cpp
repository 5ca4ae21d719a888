#include "framework/gui/render/FreetypeFont.h"
#include "framework/gui/render/FreetypeTexture.h"

#include <algorithm>
#include <bit>
#include <cmath>

// The atlas half of the font: loading glyphs into spans, growing the strip
// and repacking it.

namespace Vantor::GLX::Detail {

namespace {

/// The first growth gives room for this many glyphs of the largest face.
constexpr float kGlyphsAtFirst = 26;
constexpr unsigned int kMinimumWidth = 512;
constexpr unsigned int kMaximumWidth = 2048;

}  // namespace

static_assert(sizeof(Freetype::Font::Pixel) == 2, "the atlas is uploaded as two bytes a pixel");

Freetype::Font::Entry& Freetype::Font::GetGlyph(wchar_t key, wchar_t character) {
  const unsigned int position = mGlyphs.Search(static_cast<unsigned int>(key));
  if (position != GlyphCache::kNotFound) return mGlyphs[position];
  Entry* entry = Load(key, character);
  return entry ? *entry : *mMissing;
}

// The coverage is FreeType's own copy, so the consolidation TakeSpan may run
// (which loads other glyphs into the faces) leaves it as it is.
Freetype::Font::Entry* Freetype::Font::Load(wchar_t key, wchar_t character) {
  GlyphInfo info;
  for (const Reference<Face, false>& face : mFaces) {
    if (!face->Load(character, mLoadFlags)) continue;
    info = {face.Get(), character,
            face->GetSpacing() + static_cast<float>(face->GetAdvance() >> 6) / static_cast<float>(GetDensity())};
    break;
  }
  if (!info.face) return nullptr;
  const Coverage coverage(*info.face);
  const unsigned int width = coverage.width + 2 * GetDensity();
  unsigned int position = 0;
  if (!TakeSpan(width, position)) return nullptr;
  mGlyphs.Insert(static_cast<unsigned int>(key));
  Entry& entry = mGlyphs[mGlyphs.Search(static_cast<unsigned int>(key))];
  entry.value.face = info.face;
  entry.value.character = info.character;
  entry.value.advance = info.advance;
  entry.value.position = position;
  entry.value.span = width;
  mDirty = true;
  GlyphInfo::Render(*this, entry.value, coverage);
  return &entry;
}

void Freetype::Font::Unuse(Entry& entry) noexcept {
  if (entry.value.uses == 0) return;
  if (--entry.value.uses == 0) mConsolidationWanted = true;
}

void Freetype::Font::Upload() {
  if (!mDirty) return;
  mDirty = false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(mPixels.GetData());
  mAtlas->Write(mAtlasInfo, {bytes, mPixels.GetSize() * static_cast<unsigned int>(sizeof(Pixel))});
  Notify();
}

bool Freetype::Font::TakeSpan(unsigned int width, unsigned int& position) {
  if (FindSpan(width, position)) return true;
  if (mConsolidationWanted) {
    Consolidate();
    if (FindSpan(width, position)) return true;
  }
  if (!Grow()) return false;
  Consolidate();
  return FindSpan(width, position);
}

// Spans are searched from the last and filled from their right end.
bool Freetype::Font::FindSpan(unsigned int width, unsigned int& position) {
  for (unsigned int i = mSpans.GetSize(); i-- > 0;) {
    unsigned int& free = mSpans[i].value;
    if (free < width) continue;
    free -= width;
    position = mSpans[i].key + free;
    return true;
  }
  return false;
}

// The old pixels stay where they were; the consolidation that follows
// paints every glyph again in the new layout.
bool Freetype::Font::Grow() {
  const unsigned int old = static_cast<unsigned int>(mAtlasInfo.width);
  const float columns = std::fmin(kGlyphsAtFirst * std::trunc(mMaxSize.width), static_cast<float>(kMaximumWidth));
  const unsigned int width =
      std::min(std::max({std::bit_ceil(static_cast<unsigned int>(columns)), kMinimumWidth, 2 * old}), kMaximumWidth);
  if (width <= old) return false;
  mAtlasInfo.width = static_cast<int>(width);
  mAtlas->SetSize({mAtlasInfo.width, mAtlasInfo.height}, mAtlasInfo.density);
  mPixels.SetSize(GetStride() * static_cast<unsigned int>(mAtlasInfo.height) * GetDensity());
  return true;
}

// Glyphs no live text shows go; the others are packed from column 0 in
// reverse key order and every live text is built again over them, oldest
// first.
void Freetype::Font::Consolidate() {
  const unsigned int capacity = GetStride();
  unsigned int used = 0;
  mSpans.Clear();
  for (unsigned int i = mGlyphs.GetSize(); i-- > 0;) {
    if (mGlyphs[i].value.uses == 0) {
      mGlyphs.Remove(i);
      continue;
    }
    Repaint(mGlyphs[i].value, used, capacity);
  }
  for (TextureToken& token : mTexts) token.GetTexture().Rebuild();
  mSpans.Insert(used, capacity - used);
  mDirty = !mGlyphs.Empty();
  mConsolidationWanted = false;
}

// A glyph that no longer fits keeps its old rectangles, with no span. Its
// advance stays: a tab keeps its four spaces.
void Freetype::Font::Repaint(Glyph& glyph, unsigned int& used, unsigned int capacity) {
  if (!glyph.face || !glyph.face->Load(glyph.character, mLoadFlags)) return;
  const Coverage coverage(*glyph.face);
  const unsigned int width = coverage.width + 2 * GetDensity();
  if (used + width > capacity) {
    glyph.span = 0;
    return;
  }
  glyph.position = used;
  glyph.span = width;
  used += width;
  GlyphInfo::Render(*this, glyph, coverage);
}

}  // namespace Vantor::GLX::Detail
