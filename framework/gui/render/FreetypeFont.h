#pragma once

#include "framework/core/Array.h"
#include "framework/core/List.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/gui/render/Font.h"
#include "framework/gui/render/Freetype.h"
#include "framework/gui/render/FreetypeFace.h"
#include "framework/gui/render/FreetypeGlyph.h"
#include "framework/system/BitmapInfo.h"
#include "framework/system/Canvas.h"
#include "framework/system/Renderer.h"

namespace Vantor::GLX::Detail {

/// The font engine's font: FreeType faces, the first one primary, whose
/// glyphs are rasterised on first use into one atlas texture the font owns,
/// and every text of the font drawn from that texture.
///
/// The atlas is a strip of glyph spans (Glyph), as high as the tallest line
/// the faces measured, that starts 0 wide, grows by doubling from at least
/// 512 logical units up to 2048, and is repacked (Consolidate) only when a
/// new glyph finds no room. Glyphs stay cached while a live text shows them;
/// the missing glyph and the tab are pinned for the font's life. Pixels go
/// to the renderer when a text is built after they changed, and each upload
/// notifies the font's signal.
class Freetype::Font final : public Detail::Font {
 public:
  using GlyphCache = Sequence<unsigned int, Glyph>;
  /// A cache entry: the key a glyph is cached under, and the glyph.
  using Entry = GlyphCache::Item;
  using TextList = Vantor::List<TextureToken, ListPolicy<false, true>>;

  /// A luminance-alpha pixel of the atlas.
  struct Pixel {
    unsigned char luminance = 255;
    unsigned char alpha = 0;
  };

  /// Opens, sizes and measures the faces that FreeType can read, in order,
  /// then pins the missing glyph and the tab when one opened. The atlas is a
  /// bitmap of renderer at density.
  Font(ArrayViewOfType<const FaceDesc> faces, System::Renderer& renderer, unsigned int density);
  ~Font() override;

  bool HasFaces() const noexcept { return !mFaces.Empty(); }

  HeightAndTail GetHeightAndTail() const override { return mHeightAndTail; }
  /// Loads the glyphs it has not seen into the atlas on the way.
  float GetTextWidth(WStringView text) const override;
  Text& CreateText(WStringView text, Point origin, Size scale) const override;

  /// The glyph cached under key, with character loaded into the atlas under
  /// it first when there is none; the missing glyph when no face has the
  /// character (nothing is cached then) or the full atlas has no room.
  Entry& GetGlyph(wchar_t key, wchar_t character);
  /// A live text's slot lets the glyph go.
  void Unuse(Entry& entry) noexcept;
  /// Writes the atlas pixels to the bitmap and notifies when they changed
  /// since the last upload.
  void Upload();

  System::Canvas& GetAtlas() const noexcept { return *mAtlas; }
  TextList& GetTexts() noexcept { return mTexts; }
  Freetype& GetFreetype() const noexcept { return *mFreetype; }

  // What rendering a glyph into the atlas reads.
  unsigned int GetDensity() const noexcept { return static_cast<unsigned int>(mAtlasInfo.density); }
  /// Glyph rows the atlas has room for, logical.
  int GetRowLimit() const noexcept { return mRowLimit; }
  /// Device pixels from one atlas row to the next.
  unsigned int GetStride() const noexcept { return static_cast<unsigned int>(mAtlasInfo.width) * GetDensity(); }
  Array<Pixel>& GetPixels() noexcept { return mPixels; }

 private:
  /// Characters whose glyphs measure a script's line: only the two probes
  /// are read.
  struct Range {
    unsigned int first;
    unsigned int count;
    unsigned int ascentProbe;
    unsigned int descentProbe;
  };

  static const Range kKoreanHangul;
  static const Range kJapaneseKanji;
  static const Range kJapaneseKatakana;
  static const Range kJapaneseHiragana;
  static const Range kJapanesePunctuation;
  static const Range kWestern;

  void AddFace(const FaceDesc& description);
  void MeasureRanges(Face& face);
  /// Makes the atlas tall enough for a line of height logical units.
  void FitLine(float height);
  /// The full height of the glyph face loaded last, logical units.
  float LoadedHeight(const Face& face) const noexcept;
  void PinMissingGlyph();
  void PinTab();

  /// The new glyph's entry, or null.
  Entry* Load(wchar_t key, wchar_t character);
  /// A span of width device columns: its first column.
  bool TakeSpan(unsigned int width, unsigned int& position);
  bool FindSpan(unsigned int width, unsigned int& position);
  bool Grow();
  void Consolidate();
  void Repaint(Glyph& glyph, unsigned int& used, unsigned int capacity);

  Reference<Freetype, false> mFreetype;
  unsigned int mLoadFlags = 0;
  Size mMaxSize{0, 0};
  Array<Reference<Face, false>> mFaces;
  HeightAndTail mHeightAndTail;
  int mRowLimit = 0;
  System::BitmapInfo mAtlasInfo;
  Array<Pixel> mPixels;
  Reference<System::Canvas> mAtlas;
  bool mDirty = false;
  GlyphCache mGlyphs;
  /// Free device columns: start to length.
  Sequence<unsigned int, unsigned int, StandardCompare, true> mSpans;
  bool mConsolidationWanted = false;
  TextList mTexts;
  Entry* mTab = nullptr;
  Entry* mMissing = nullptr;
  Array<Range> mRanges;
};

}  // namespace Vantor::GLX::Detail
