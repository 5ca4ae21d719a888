#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/List.h"
#include "framework/core/Object.h"
#include "framework/gui/tree/Geometry.h"

// FreeType's handles, so that no FreeType header leaves the font engine's
// sources.
struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_GlyphRec_;

namespace Vantor::GLX::Detail {

/// FreeType for the whole process: one library, made with the first font and
/// ended with the last (a Detail::The that every font holds a reference to),
/// and the scratch rectangles every text build shares. The font engine's
/// classes are its members: Font, the one implementation of Detail::Font,
/// with its Faces and its glyph cache of Glyphs over one atlas texture, and
/// Texture, the drawable text. Main thread.
class Freetype : public Vantor::Object {
 public:
  class Font;
  class Face;
  class Coverage;
  class Texture;
  class TextureToken;
  class Buffer;
  struct Glyph;
  struct GlyphInfo;

  /// The instance, made when there is none; the caller retains it.
  static Freetype& Aquire();

  Freetype();
  ~Freetype() override;
  Freetype(const Freetype&) = delete;
  Freetype& operator=(const Freetype&) = delete;

  FT_LibraryRec_* GetLibrary() const noexcept { return mLibrary; }
  /// Face 0 of a font file in memory, or null when FreeType cannot read it.
  /// The bytes must outlive the face.
  FT_FaceRec_* OpenFace(ArrayViewOfType<const unsigned char> bytes) const;

  /// The buffer at the head of the pool (a new one when the pool is empty),
  /// out of the pool and retained for the caller until PutBack.
  Buffer& TakeBuffer();
  /// Back at the head of the pool, with the caller's retain.
  void PutBack(Buffer& buffer) noexcept;

 private:
  using BufferList = Vantor::List<Buffer, ListPolicy<true, false>>;

  FT_LibraryRec_* mLibrary = nullptr;
  BufferList mBuffers;
};

/// The rectangles of one text build: the texture rectangles of its n glyphs,
/// then their quads.
class Freetype::Buffer final : public Item<Buffer, ListPolicy<true, false>> {
 public:
  Array<Rect> rectangles;
};

}  // namespace Vantor::GLX::Detail
