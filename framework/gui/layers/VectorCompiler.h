#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/gui/render/Geometry.h"
#include "framework/gui/render/LayerProperties.h"
#include "framework/system/Graphic.h"

// Vector icons: each icon is a list of shape elements, each element a table
// of text properties. The compiler turns an icon into one graphic in the unit
// square, the elements' triangle lists drawn in order.
//
//   property  read by             value
//   --------  ------------------  --------------------------------------------
//   type      every element       "Border", "Fill", "Circle", "CircleFill",
//                                 "TriangleFill", or a registered name
//   indent,   every element       the layer placement (MakeRect), with the
//   offset,                       alignment words of kLegacyAlignmentKeys
//   size,
//   align
//   rotate    every element       turns about the icon centre, clockwise on
//                                 screen
//   colour,   every element       kept per element; either makes the icon
//   opacity                       coloured, and drawing scales alpha by opacity
//   width     Border (margin,     stroke width
//             default 1), Circle
//             (number, default 1)
//   corner    Border, Fill        corner radii (margin)
//   start,    Circle (sweep),     pie start and length in turns
//   sweep,    CircleFill (range)
//   range
//   direction TriangleFill        an alignment word; another gives "top"

namespace Vantor::GLX::Detail {

/// An element's properties by the key of each name, values parsed on use.
using VectorProperties = PropertyTable;

class VectorCompiler : public Vantor::Object {
  VANTOR_OBJECT_CLASS(VectorCompiler, Vantor::Object, "GLX::Detail::VectorCompiler")
 public:
  using Vantor::Object::operator new;
  using Vantor::Object::operator delete;

  /// Builds an element's graphic for an icon of the size; the caller takes
  /// the first reference.
  using TypeFunction = System::Graphic& (*)(const VectorProperties& properties, const Size& iconSize);

  /// What draws one element.
  struct Element {
    Reference<System::Graphic> graphic;
    float opacity = 1.0f;
    Colour colour = kWhite;
  };

  /// The elements of an icon drawn in order; kColoured scales each element's
  /// alpha by its opacity.
  template <bool kColoured>
  class Graphic final : public System::Graphic {
   public:
    explicit Graphic(Array<Element>&& elements) noexcept : mElements(std::move(elements)) {}
    void Render(const System::Transform& transform, const System::Colour& colour) const override;
    ArrayViewOfType<const Element> GetElements() const noexcept { return mElements.GetView(); }

   private:
    Array<Element> mElements;
  };

  /// The nine alignment words of the icon format, in the order of Alignment.
  static const KeyTable kLegacyAlignmentKeys;

  /// The five built-in types, in their order.
  VectorCompiler();

  /// Stores function under type, replacing an earlier one.
  void Register(Key32 type, TypeFunction function);
  TypeFunction Find(Key32 type) const noexcept;

  static System::Graphic& CreateBorder(const VectorProperties& properties, const Size& iconSize);
  static System::Graphic& CreateFill(const VectorProperties& properties, const Size& iconSize);
  static System::Graphic& CreateCircle(const VectorProperties& properties, const Size& iconSize);
  static System::Graphic& CreateCircleFill(const VectorProperties& properties, const Size& iconSize);
  static System::Graphic& CreateTriangleFill(const VectorProperties& properties, const Size& iconSize);

  /// Rotates points by "rotate" about the icon centre, scales them into the
  /// unit square and makes them a triangle list of the geometry's renderer.
  static System::Graphic& Normalise(const VectorProperties& properties, const Size& iconSize, Array<Point>& points);

 private:
  Sequence<Key32, TypeFunction> mTypes;
};

/// A new compiler with the five built-in types.
Reference<VectorCompiler> CreateVectorCompiler();
void RegisterVectorType(VectorCompiler& compiler, Key32 type, VectorCompiler::TypeFunction function);
/// The icon's graphic: Graphic<true> when an element has "colour" or
/// "opacity", else Graphic<false>. Elements of unregistered types are
/// skipped. The caller takes the first reference.
System::Graphic& CompileVector(const VectorCompiler& compiler, const Size& iconSize,
                               ArrayViewOfType<const VectorProperties> elements);

}  // namespace Vantor::GLX::Detail
