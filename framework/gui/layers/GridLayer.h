#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"
#include "framework/gui/library/Grid.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/render/Font.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX {

/// "Grid": ruler lines across an object inside a view port, at multiples of
/// the unit of the Grid the object holds under "id", the step doubled until
/// lines lie at least "minpx" screen pixels apart; every second line (the
/// minor ones) fades out as the zoom brings them closer than twice that.
/// Vertical-line grids label their lines along the bottom of the view.
///
///   property     value                             index bit
///   -----------  --------------------------------  ---------------------
///   id           "&name" (or the older "{name}",   -
///                logged); else the empty key
///   colour       lines and labels                  -
///   minpx        least line spacing, pixels (128)  -
///   indent       a number                          -
///   font         a font resource name              0 labels
///   text-offset  x[, y]; only with a font          -
///   text-colour  only with a font                  -
///   dotted       exactly "true"                    1
///
/// One table of 4. The align pass builds every line of one kind into one
/// graphic (major and minor: two draw calls) and the labels' texts; the draw
/// only renders them. Outside a view port nothing is built.
class Grid::Layer : public Detail::Layer {
  VANTOR_OBJECT_CLASS(Layer, Detail::Layer, "GLX::Grid::Layer")
 public:
  static constexpr unsigned int kFlags = 2;
  static constexpr unsigned char kLabels = 0x01;
  static constexpr unsigned char kDotted = 0x02;
  /// The most lines one build makes: a zero spacing or a view wider than
  /// its pixels could otherwise ask for millions.
  static constexpr unsigned int kMaxLines = 4096;

  struct Properties {
    Key32 gridKey{};
    Colour colour = kWhite;
    Colour textColour = kWhite;
    float minimumSpacing = 128.0f;
    float indent = 0;
    Reference<Detail::Font> font;
    Point textOffset{};
  };

  /// The per-object state: the shared grid, the major and the minor lines,
  /// the minor lines' alpha factor and the labels.
  class ObjectData final : public Vantor::Object {
    VANTOR_OBJECT_CLASS(ObjectData, Vantor::Object, "GLX::Grid::Layer::ObjectData")
   public:
    /// One labelled line's text.
    struct Label {
      /// 0 on a major line, 1 on a minor one.
      unsigned int parity = 0;
      Reference<Detail::Font::Text> text;
      Reference<System::Graphic> graphic;
    };

    explicit ObjectData(Grid& grid) noexcept : grid(grid) {}
    ~ObjectData() override;

    /// Lets every label go, the last first.
    void ClearLabels() noexcept;

    Reference<Grid> grid;
    /// Lines at even multiples of the step, then at odd ones.
    Reference<System::Graphic> lines[2];
    float minorWeight = 1;
    Array<Label> labels;
  };

  template <bool kLabelled>
  class ImplementationBase;
  template <bool kLabelled, bool kDots>
  class Implementation;

  static const Detail::Layer& Create(const Style& style, const Detail::PropertyTable& properties);

  /// The object's grid under the layer's key, made (along x) and stored
  /// there first when it has none.
  Vantor::Object& CreateState(GLX::Object& object) const override;

  const Properties& GetProperties() const noexcept { return mProperties; }
  /// The index of its implementation: labels and dotted.
  unsigned int GetIndex() const noexcept { return mIndex; }

 protected:
  Layer(const Properties& properties, unsigned int index) : Detail::Layer(true), mProperties(properties), mIndex(index) {}

 private:
  Properties mProperties;
  unsigned int mIndex;
};

}  // namespace Vantor::GLX
