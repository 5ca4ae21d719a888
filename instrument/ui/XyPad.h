#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/system/Geometry.h"

namespace Nodal::Param {
class Component;
}

namespace Plexa {

/// A two-dimensional control: a grid of up to 8 × 8 labelled cells and a
/// position (x to the right, y downwards, each 0..1) that the user drags
/// continuously (morph) or snaps to a cell. Bound to a parameter component
/// it edits two consecutive parameters (x the first) in one undo step "Set
/// XY" per gesture and shows their values; unbound it keeps the position
/// itself and reports each gesture to its owner as value-transaction
/// messages. A right press emits kCellMenu for the owner to fill the menu.
/// Its look is the style layer "XyPad". Scripts make pads and call them by
/// key (operator()). Main thread only.
class XyPad : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(XyPad, Vantor::GLX::Object, "Plexa::XyPad")
 public:
  using Cell = Vantor::System::Point<unsigned int>;

  /// Emitted on a right press, with the opened context menu under "menu"
  /// and the cell pressed under "x" and "y" (unsigned).
  static constexpr Vantor::Key32 kCellMenu{0x65BD8C29u};
  /// Columns and rows each lie in 1..kMaxCells.
  static constexpr int kMaxCells = 8;

  /// An unbound 2 × 2 pad in morph mode at (0.5, 0.5), its four cells used.
  static Vantor::Reference<XyPad> Create();

  /// Columns and rows, each clamped to 1..kMaxCells; new cells are unused.
  virtual void SetGrid(const Vantor::System::Size<int>& grid) = 0;
  virtual Vantor::System::Size<int> GetGrid() const = 0;
  /// The cell at index (row × columns + column); an index past the cells does nothing.
  virtual void SetCellInfo(unsigned int index, bool used, const Vantor::GLX::Colour& colour,
                           Vantor::WStringView label) = 0;
  /// Continuous positioning, or snapping to cells.
  virtual void EnableMorph(bool morph) = 0;
  /// Binds parameter first (x) and, with count 2, the next (y) of component.
  virtual void Connect(Nodal::Param::Component& component, unsigned int first, unsigned int count) = 0;
  /// Unbinds and centres the position.
  virtual void Disconnect() = 0;
  virtual void SetPosition(const Vantor::GLX::Point& position) = 0;
  virtual Vantor::GLX::Point GetPosition() const = 0;
  /// The cell (column, row) holding the position.
  virtual Cell GetIntegerPosition() const = 0;
};

}  // namespace Plexa
