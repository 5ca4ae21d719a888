#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/layers/CatalogueLayer.h"
#include "framework/system/Graphic.h"

namespace Vantor::GLX::Detail {

/// What a "BoxGrid" string gives its implementation.
struct BoxGridProperties : LayerProperties {
  /// Where the object keeps its grid record (BoxGridLayer::DynamicData); the
  /// empty key unless "cell" is bound.
  Key32 cellKey{};
  /// 0 × 0 when the cell is bound: the record's cell counts then.
  Size cell{32, 32};
  bool dotted = false;
};

/// "BoxGrid": the inner lines of a grid of equal boxes, one "cell" apart
/// (32 × 32 by default), from one cell in from the near edges; no border.
///
///   property  value                                      index bit
///   --------  -----------------------------------------  ---------
///   indent    a margin, the grid's box inside the object 0
///   cell      one number or width,height (other counts:  -
///             0 × 0); "&name" takes the cell from the
///             object's record under name                 1
///   colour    a literal colour (white)                   -
///   dotted    exactly "true": a dot every 2 units        -
///
/// Every entry keeps state. The measure pass points the state at the
/// object's record, made and stored when missing; the align pass rebuilds
/// the lines when the object's size differs bit for bit from the one they
/// were built for. An axis whose cell is not finite and above 0 gets no
/// lines, and an axis gets at most kMaxLines. Two box grids of one object
/// with one key share the record, so the first aligned builds the lines
/// both draw, each in its own colour.
class BoxGridLayer : public CatalogueLayer<BoxGridProperties> {
  VANTOR_OBJECT_CLASS(BoxGridLayer, Layer, "GLX::Detail::BoxGridLayer")
 public:
  using Record = BoxGridProperties;
  static constexpr unsigned int kFlags = 2;
  static constexpr unsigned char kCellBound = 0x02;
  /// Lines per axis at most: a tiny cell would otherwise build millions.
  static constexpr unsigned int kMaxLines = 4096;

  static constexpr bool NeedsState(unsigned int) noexcept { return true; }

  /// The grid record an object keeps under (its type, the cell key).
  class DynamicData final : public Vantor::Object {
    VANTOR_OBJECT_CLASS(DynamicData, Vantor::Object, "GLX::Detail::BoxGridLayer::DynamicData")
   public:
    /// The cell of the bound entries; 0 × 0, no lines, until SetCell.
    Size cell{0, 0};
    /// The object size the lines were built for; 0 × 0 asks for a build.
    Size builtSize{0, 0};
    Reference<System::Graphic> graphic;
  };

  template <bool kIndent, bool kDynamic>
  class Implementation;

  template <bool... kFlags>
  static const Layer& CreateImplementation(const Record& record);

  using CreateImplementationBinder = ImplementationBinder<BoxGridLayer, Record>;
  template <unsigned int kTable>
  using Binder = CreateImplementationBinder;

  static const Layer& Create(const Style& style, const PropertyTable& properties);

  /// Sets the cell of the grids bound to key on object ("cell: &name"),
  /// making the record when the object has none; their next align rebuilds
  /// the lines. Ask the object for realign and redraw afterwards.
  static void SetCell(GLX::Object& object, Key32 key, Size cell);

  /// Points state at the object's record, made and stored when missing, and
  /// asks the next align for a build. Adds nothing to the object's size.
  void OnAccommodate(GLX::Object& object, Reference<Vantor::Object>& state, Size& needed, bool& flag) const override;
  /// The record's lines in the layer's colour, no clip; nothing for a state
  /// that is no record (an object aligned without being measured).
  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool changed) const override;

 protected:
  using CatalogueLayer::CatalogueLayer;

  /// Builds the lines over size for cell inside margin into record.
  void Build(DynamicData& record, const Size& size, const Size& cell, const Margin& margin, bool indented) const;
};

}  // namespace Vantor::GLX::Detail
