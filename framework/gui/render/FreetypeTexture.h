#pragma once

#include "framework/core/Array.h"
#include "framework/core/List.h"
#include "framework/core/Reference.h"
#include "framework/gui/render/FreetypeFont.h"

namespace Vantor::GLX::Detail {

/// A live text's link in its font's list of texts, which a consolidation
/// walks to build them again.
class Freetype::TextureToken final : public Item<TextureToken, ListPolicy<false, true>, false> {
 public:
  explicit TextureToken(Texture& texture) noexcept : mTexture(texture) {}
  Texture& GetTexture() const noexcept { return mTexture; }

 private:
  Texture& mTexture;
};

/// The text a Freetype::Font makes: one textured quad per character over the
/// font's atlas. It keeps its font alive and holds one use of each glyph it
/// shows; ending it lets them go.
class Freetype::Texture final : public Detail::Font::Text {
 public:
  Texture(Font& font, Point origin, Size scale);
  ~Texture() override;

  float GetWidth() const override;

  /// Shows characters: every glyph is loaded first (one use each), and only
  /// then are the rectangles taken, since a load that grows the atlas
  /// repacks it and moves the glyphs loaded before. Uploads the atlas when
  /// its pixels changed.
  void Build(WStringView characters);
  /// The same characters again, after a consolidation moved their glyphs:
  /// each as the key its glyph is cached under, so a tab stays a tab.
  void Rebuild();

  TextureToken& GetToken() noexcept { return mToken; }

 private:
  void LetGlyphsGo() noexcept;

  Reference<Font, false> mFont;
  TextureToken mToken{*this};
  Point mOrigin;
  Size mScale;
  Array<Font::Entry*> mGlyphs;
};

}  // namespace Vantor::GLX::Detail
