#pragma once

#include "framework/core/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/render/Geometry.h"

namespace Plexa::Detail {

/// What a parameter control takes from its style, per widget kind (the
/// parameter type: 0 knob, 1 drag field, 2 enum popup, 3 switch): the child
/// style "poti", "dragedit", "popup" or "button" and the orientations its
/// "align" gives the widget. "align" is one alignment word (its column and
/// row), or a list whose first word is the horizontal orientation and whose
/// last the vertical one (near, center, far, fit; another word fits). Without
/// it the knob and the switch sit centred at the top, and the popup and the
/// drag field as the switch does. Shared by every control of one style: Of
/// caches it in the style. Main thread.
class ControlStyle : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ControlStyle, Vantor::Object, "Plexa::Detail::ControlStyle")
 public:
  static constexpr unsigned int kRows = 4;

  struct Row {
    Vantor::GLX::Orientation horizontal;
    Vantor::GLX::Orientation vertical;
    /// Not held: a child of the style this record is cached in.
    Vantor::GLX::Style* style;
  };

  /// Parsed from style's children.
  explicit ControlStyle(Vantor::GLX::Style& style);

  /// The one cached in style, parsed and cached there on first use.
  static ControlStyle& Of(Vantor::GLX::Style& style);

  /// kind below kRows.
  const Row& GetRow(unsigned int kind) const noexcept { return mRows[kind]; }
  /// The row a widget of kind takes; a style without its child is noted as a
  /// miss then, not when the record is parsed (a style holds only the kinds
  /// its controls are).
  const Row& Take(unsigned int kind) const;

 private:
  /// Not held: the record is cached in it.
  Vantor::GLX::Style* mStyle;
  Row mRows[kRows];
};

}  // namespace Plexa::Detail
