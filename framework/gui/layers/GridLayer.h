#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"
#include "framework/gui/library/Grid.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/render/Font.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX {

/// "Grid": the lines and labels of the Grid the object holds under "id".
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
/// One table of 4. The implementations keep their records; what they draw
/// comes with the layer bodies.
class Grid::Layer : public Detail::Layer {
  VANTOR_OBJECT_CLASS(Layer, Detail::Layer, "GLX::Grid::Layer")
 public:
  static constexpr unsigned int kFlags = 2;
  static constexpr unsigned char kLabels = 0x01;
  static constexpr unsigned char kDotted = 0x02;

  struct Properties {
    Key32 gridKey{};
    Colour colour = kWhite;
    Colour textColour = kWhite;
    float minimumSpacing = 128.0f;
    float indent = 0;
    Reference<Detail::Font> font;
    Point textOffset{};
  };

  /// The per-object state: the shared grid, the two line graphics and the
  /// labels (two references each).
  class ObjectData final : public Vantor::Object {
    VANTOR_OBJECT_CLASS(ObjectData, Vantor::Object, "GLX::Grid::Layer::ObjectData")
   public:
    explicit ObjectData(Grid& grid) noexcept : grid(grid) {}
    ~ObjectData() override;

    Reference<Grid> grid;
    Reference<System::Graphic> lines[2];
    Array<Tuple<Reference<Vantor::Object>, Reference<Vantor::Object>>> labels;
  };

  template <unsigned int kIndex>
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

template <unsigned int kIndex>
class Grid::Layer::Implementation final : public Grid::Layer {
 public:
  explicit Implementation(const Properties& properties) : Layer(properties, kIndex) {}
  void OnDraw(Core::Matrix&, const Size&, Vantor::Object&, bool) const override {}
};

}  // namespace Vantor::GLX
