#include "framework/gui/render/FreetypeFont.h"

#include "framework/gui/render/FreetypeTexture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <bit>
#include <cmath>

namespace Vantor::GLX::Detail {

namespace {

/// The BitmapInfo format of the atlas: luminance and alpha.
constexpr int kLuminanceAlpha = 5;

/// The characters that stand for one that no face has, best first.
constexpr wchar_t kMissingCandidates[] = {0xFFFD, 0x25AF, 0x25A1, L'?'};
/// The advance of the blank stand-in when no face has any of them.
constexpr float kBlankAdvance = 4.0f;

constexpr unsigned int kTab = 9;
constexpr wchar_t kSpace = 32;
/// A tab is as wide as this many spaces.
constexpr float kSpacesPerTab = 4.0f;

}  // namespace

// first, count, ascent probe, descent probe
const Freetype::Font::Range Freetype::Font::kKoreanHangul{0x1100, 0x18, 0x1100, 0x1100};
const Freetype::Font::Range Freetype::Font::kJapaneseKanji{0x4E00, 0x51A5, 0x4E0E, 0x4E00};
const Freetype::Font::Range Freetype::Font::kJapaneseKatakana{0x30A1, 0x5F, 0x30AC, 0x30FB};
const Freetype::Font::Range Freetype::Font::kJapaneseHiragana{0x3041, 0x5F, 0x304B, 0x3099};
const Freetype::Font::Range Freetype::Font::kJapanesePunctuation{0x3000, 0x20, 0x3014, 0x301D};
const Freetype::Font::Range Freetype::Font::kWestern{0x20, 0x60, L'A', L'y'};

// The ranges are measured from the last placed to the first, so the
// Western line is measured before the East Asian ones of a fallback list.
Freetype::Font::Font(ArrayViewOfType<const FaceDesc> faces, System::Renderer& renderer, unsigned int density)
    : mFreetype(&Freetype::Aquire()), mAtlas(&renderer.CreateBitmap(true, false)) {
  mAtlasInfo = {0, 0, kLuminanceAlpha, static_cast<int>(density == 0 ? 1 : density)};
  if (faces.GetSize() >= 2)
    mRanges = {kKoreanHangul, kJapaneseKanji, kJapaneseKatakana, kJapaneseHiragana, kJapanesePunctuation};
  mRanges.Append(kWestern);
  for (const FaceDesc& description : faces) AddFace(description);
  if (!HasFaces()) return;
  mHeightAndTail = {mFaces[0]->ascent, mFaces[0]->descent};
  PinMissingGlyph();
  PinTab();
}

// The faces close last to first, before the FreeType library may end.
Freetype::Font::~Font() {
  while (!mFaces.Empty()) mFaces.Pop();
}

void Freetype::Font::AddFace(const FaceDesc& description) {
  mMaxSize = {std::fmax(mMaxSize.width, description.size.width), std::fmax(mMaxSize.height, description.size.height)};
  Reference<Face, false> face(new (Heap{}) Face(*this, *description.data, description.spacing));
  if (!face->Open(*mFreetype)) {
    mLoadFlags = 0;
    return;
  }
  // Font-wide: the last face that opens decides.
  const unsigned int target = description.mode >= 1 && description.mode <= 4 ? FT_LOAD_TARGET_(description.mode) : 0;
  mLoadFlags = target | (description.antialias ? FT_LOAD_FORCE_AUTOHINT : FT_LOAD_NO_AUTOHINT);
  face->RequestSize(description.size, GetDensity());
  mFaces.Append(face);
  MeasureRanges(*face);
}

// A range this face measured with both probes leaves the table, so later
// faces do not measure it again.
void Freetype::Font::MeasureRanges(Face& face) {
  const float density = static_cast<float>(GetDensity());
  for (unsigned int i = mRanges.GetSize(); i-- > 0;) {
    const bool ascent = face.Load(static_cast<wchar_t>(mRanges[i].ascentProbe), mLoadFlags);
    if (ascent) face.ascent = std::fmax(face.ascent, static_cast<float>(face.GetBearingY() >> 6) / density);
    const bool descent = face.Load(static_cast<wchar_t>(mRanges[i].descentProbe), mLoadFlags);
    if (descent)
      face.descent =
          std::fmax(face.descent, static_cast<float>((face.GetHeight() - face.GetBearingY()) >> 6) / density);
    if (!ascent || !descent) continue;
    FitLine(face.ascent + face.descent);
    mRanges.Remove(i);
  }
}

void Freetype::Font::FitLine(float height) {
  const int line = std::max(mRowLimit, static_cast<int>(std::ceil(height)) + 1);
  mAtlasInfo.height = static_cast<int>(std::bit_ceil(static_cast<unsigned int>(line + 2)));
  mRowLimit = mAtlasInfo.height - 2;
}

float Freetype::Font::LoadedHeight(const Face& face) const noexcept {
  const long descent = (face.GetHeight() - face.GetBearingY()) >> 6;
  return static_cast<float>(descent + (face.GetBearingY() >> 6)) / static_cast<float>(GetDensity());
}

void Freetype::Font::PinMissingGlyph() {
  for (const wchar_t candidate : kMissingCandidates)
    for (const Reference<Face, false>& face : mFaces) {
      if (!face->Load(candidate, mLoadFlags)) continue;
      FitLine(LoadedHeight(*face));
      if (Entry* entry = Load(candidate, candidate)) {
        mMissing = entry;
        ++mMissing->value.uses;
        return;
      }
    }
  const unsigned int blank = L'?';
  mGlyphs.Retrieve(blank).advance = kBlankAdvance;
  mMissing = &mGlyphs[mGlyphs.Search(blank)];
  ++mMissing->value.uses;
}

// A font without a space shows its missing glyph for a tab, at its own
// advance.
void Freetype::Font::PinTab() {
  if (mFaces[0]->Load(kSpace, mLoadFlags)) FitLine(LoadedHeight(*mFaces[0]));
  mTab = &GetGlyph(static_cast<wchar_t>(kTab), kSpace);
  ++mTab->value.uses;
  if (mTab->key == kTab) mTab->value.advance *= kSpacesPerTab;
}

float Freetype::Font::GetTextWidth(WStringView text) const {
  Font& self = const_cast<Font&>(*this);
  float width = 0;
  for (const wchar_t character : text) width += self.GetGlyph(character, character).value.advance;
  return width;
}

Font::Text& Freetype::Font::CreateText(WStringView text, Point origin, Size scale) const {
  Font& self = const_cast<Font&>(*this);
  Texture& texture = *new (Heap{}) Texture(self, origin, scale);
  texture.Build(text);
  // Linked only now: a consolidation during its own build would rebuild it
  // half made.
  self.mTexts.Add(texture.GetToken());
  return texture;
}

}  // namespace Vantor::GLX::Detail
