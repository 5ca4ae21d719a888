#pragma once

#include "framework/core/Array.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/gui/layers/TextLayerProperties.h"

namespace Vantor::GLX::Detail {

/// What a "Text" string gives its implementation.
struct TextProperties : TextLayerProperties {
  /// "clip": right, left, path or wrap; anything else none.
  Text::Clip clip = Text::kClipNone;
  /// "blur": the halo's strength, as written.
  float blur = 0;
};

/// "Text": one text in the object's rectangle: the object's own (no
/// "value"), the one it keeps under a name ("value: &name") or the layer's
/// literal, measured in the measure pass, cut or wrapped into lines in the
/// align pass and drawn from those lines. One table of 64, every entry with
/// per-object state (ObjectProperties):
///
///   bit  flag       set by                    changes
///   ---  ---------  ------------------------  ------------------------------
///   0    Indent     "indent" or "offset"      measure adds the indents; the
///                                             box is inset
///   1    Width      a "size" width            the box's width
///   2    Height     a "size" height           the box's height
///   3    Colour     "colour: &name"           colour read at every align
///   4    Uppercase  "uppercase: true"         upper-cased before measuring
///                                             and laying out
///   5    Blur       "blur" (any number)       a halo of 16 passes per line
///
/// The clip of a laid-out text is the text's own, or the layer's when the
/// text's is none: a text that asks for a cut keeps it whatever the style.
/// A one-line text whose clip so found is wrap tells the measure pass that
/// its height depends on the width it gets; a multi-line text never does.
class TextLayer : public CatalogueLayer<TextProperties> {
  VANTOR_OBJECT_CLASS(TextLayer, Layer, "GLX::Detail::TextLayer")
 public:
  using Record = TextProperties;
  using Properties = TextProperties;
  static constexpr unsigned int kFlags = 6;
  static constexpr unsigned char kUppercaseFlag = 0x10;
  static constexpr unsigned char kBlurFlag = 0x20;

  static constexpr bool NeedsState(unsigned int) noexcept { return true; }

  /// The halo's four diagonal directions, in drawing order.
  static const Point kShift[4];

  class ObjectProperties;
  template <bool kUppercase>
  class CaseImplementation;
  template <bool kIndent, bool kWidth, bool kHeight, bool kColour, bool kUppercase>
  class Implementation;
  template <bool kIndent, bool kWidth, bool kHeight, bool kColour, bool kUppercase, bool kBlur>
  class DrawImplementation;

  /// Implementation kFeatures, made from record; built in the four files of
  /// the table's quarters.
  template <bool... kFeatures>
  static const Layer& CreateImplementation(const Record& record);

  using CreateImplementationBinder = ImplementationBinder<TextLayer, Record>;
  template <unsigned int kTable>
  using Binder = CreateImplementationBinder;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

  /// Prepares line with font at baseline (its left end) and appends it to
  /// state's lines.
  static void AddLine(const Font& font, ObjectProperties& state, WStringView line, Point baseline);

 protected:
  using CatalogueLayer::CatalogueLayer;

  /// The text object shows under the layer's value key, else the layer's
  /// literal (the null text without one); stored in state.
  const Text& FindText(GLX::Object& object, ObjectProperties& state) const;
  /// The clip the text is laid out with.
  unsigned int EffectiveClip(const Text& text) const noexcept;
};

/// What a text layer keeps per object: a copy of the layer's properties
/// (of which only the colour changes, from object data, with the Colour
/// flag), the text the last measure found and the lines the last align made,
/// top first. It reports the class of its boxed properties.
class TextLayer::ObjectProperties final : public ObjectOf<TextProperties> {
 public:
  explicit ObjectProperties(const TextProperties& properties);
  ~ObjectProperties() override;

  Reference<Text> text;
  /// Keeps its storage from one align to the next.
  Array<Reference<Font::Text>> lines;
};

}  // namespace Vantor::GLX::Detail
