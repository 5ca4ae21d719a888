#pragma once

#include "framework/core/Array.h"
#include "framework/gui/render/Geometry.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/ide/PropertyEditor.h"
#include "framework/ide/StylePath.h"

namespace Vantor::IDE {

/// The property editor's back end over live GUI objects, for inspection:
/// a node is a GLX::Object, its children are the object's children oldest
/// first, and its attributes are twelve texts read from its class, text,
/// style, layout and compiled style. It creates, moves, removes, watches and
/// snapshots nothing; the one attribute it takes back is "Clip". The UI
/// inspector's Objects page hands one to its editor with the root object.
///
/// The read-outs, in order (all kCString):
///
///   name          value
///   ------------  ------------------------------------------------------------
///   type          the object's class name (Debug::GetTypeName)
///   id            the main text (the empty key) as UTF-8
///   Style         where its style was written (StylePathText): the sheet and
///                 the path of blocks the Builder's Track opens it at
///   Positioning   the alignment's name (GetAlignmentName)
///   Axis          "true" when the children flow along y
///   Margin        the compiled style's margin, ToString
///   Padding       the compiled style's padding, ToString
///   Opacity       the compiled style's opacity, three decimals
///   Position      the position, ToString
///   Size          the size, ToString
///   Scale         the scale, ToString
///   Clip          "true" or "false" for x, a comma, the same for y
///
/// The compiled style is the one cached in the object's effective style
/// (its base style under its active states), compiled into it on the first
/// read, so every object of that style shares it.
class ObjectsInterface final : public Detail::PropertyEditor::Interface {
  VANTOR_OBJECT_CLASS(ObjectsInterface, Detail::PropertyEditor::Interface, "IDE::ObjectsInterface")
 public:
  /// The names of the positionings, by value; anchored has none.
  static const CStringView kAlignModes[4];
  /// The separator of number lists.
  static constexpr CStringView kComma{", ", 2};

  unsigned int GetFlags() const override { return 3; }
  /// The null GLX::Object.
  Data::Dynamic& GetNull() const override;
  Children GetChildren(Data::Dynamic& node) const override;
  /// "Clip" only, from exactly two comma-separated pieces, each true only when exactly "true".
  void SetAttribute(Data::Dynamic& node, Type type, CStringView name,
                    ArrayViewOfType<const unsigned char> value) const override;
  Array<Attribute> GetAttributes(Data::Dynamic& node) const override;

  /// Whole numbers (halves to even) joined by kComma: one when left equals
  /// right and top bottom (compared bit for bit) and left equals top, two
  /// (left, top) when only the pairs match, else all four.
  static CString ToString(const GLX::Margin& margin);
  /// Both values with two decimals, joined by kComma.
  static CString ToString(const GLX::Size& size);
  /// The name of an alignment byte: bits 0-1 positioning, 2-3 x, 4-5 y orientation.
  static CStringView GetAlignmentName(unsigned char alignFlags);

 private:
  /// Keeps the last sheet's tree, so that showing objects of one sheet
  /// reads its names once.
  mutable Detail::StylePathText mStylePaths;
};

}  // namespace Vantor::IDE
