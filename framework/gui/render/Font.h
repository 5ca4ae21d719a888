#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX::Detail {

/// A whole TrueType file, loaded once per name through the resource pool and
/// shared by every face that uses it.
using FontData = ObjectOf<Array<unsigned char>>;

/// A font of the toolkit: it measures texts and makes drawable texts, all in
/// logical units. Fonts come from Font::Retrieve and live in the GUI
/// library's font table for the library's whole life; a text keeps its font
/// alive beyond that. A font is itself a signal: it notifies each time its
/// glyph pixels reach the renderer, so that layouts built on it can be made
/// again. Main thread, inside graphics access (texts are textures of the
/// library's renderer).
class Font : public ObjectOf<Signal<>> {
  VANTOR_OBJECT_CLASS(Font, ObjectOf<Signal<>>, "GLX::Detail::Font")
 public:
  class Text;
  struct FaceDesc;

  struct HeightAndTail {
    /// Above the baseline.
    float height = 0;
    /// Below the baseline.
    float tail = 0;
  };

  virtual HeightAndTail GetHeightAndTail() const = 0;
  /// The sum of the advances of the text's characters; no kerning.
  virtual float GetTextWidth(WStringView text) const = 0;
  /// A new text (count 0: the caller takes the first reference) whose first
  /// glyph's pen sits at origin on the baseline, its quads scaled by scale.
  virtual Text& CreateText(WStringView text, Point origin, Size scale) const = 0;

  /// The font of a "@Font" rule: the rule's own face, then those of its
  /// "fallback" list. The rule's values as the style reader stores them:
  ///
  ///   property   stored as                       meaning
  ///   path       String (narrow, UTF-8)          the font file's resource name
  ///   size       float array                     x then y; one value for both
  ///   spacing    float array                     added to every advance
  ///   antialias  Key32                           "true" forces auto-hinting
  ///   render     Key32                           smooth, crisp, lcd or lcd-v
  ///   fallback   array of Data::Dynamic          more faces, each as above
  ///
  /// The null font for a rule without "path". The font table owns the result.
  static Font* Retrieve(Data::Dynamic& rule);
  /// The font of the faces, the first one primary: an existing one when an
  /// earlier call had the same faces and settings. The null font for no
  /// faces, and for faces none of which opens (that answer is kept too).
  static Font* Retrieve(ArrayViewOfType<const FaceDesc> faces);
};

/// One face of a font.
struct Font::FaceDesc {
  Reference<FontData> data;
  /// Nominal size in logical pixels, x and y; a zero axis takes the other's.
  Size size{0, 0};
  /// Logical units added to every advance of the face.
  float spacing = 0;
  /// Index into the "render" keys: 0 none, 1 smooth, 2 crisp, 3 lcd, 4 lcd-v.
  unsigned char mode = 0;
  /// Auto-hinting forced when set, switched off when not.
  bool antialias = false;
};

/// A drawable text: its graphic draws the glyphs as textured quads over the
/// font's atlas, placed as CreateText was told. Render the graphic with your
/// own transform and colour.
class Font::Text : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Text, Vantor::Object, "GLX::Detail::Font::Text")
 public:
  /// The sum of the advances of its glyphs, unscaled.
  virtual float GetWidth() const = 0;

  System::Graphic& GetGraphic() const noexcept { return *mGraphic; }

 protected:
  Reference<System::Graphic> mGraphic;
};

/// The whole resource name as one shared byte array, loaded once through
/// the pool (under its file system's lock) and shared by every later
/// caller; empty when the pool cannot find the name. Not retained for the
/// caller.
FontData* RetrieveBlob(File::ResourcePool& pool, WStringView name);

}  // namespace Vantor::GLX::Detail
