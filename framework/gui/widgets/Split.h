#pragma once

#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

/// A container whose inline children (its panes) lie along its flow axis
/// (SetFlow: bit 0 the axis, bit 1 the run from the far end) and whose
/// dividers the user drags. Only a pane whose flag kResizeX (horizontal
/// flow) or kResizeY (vertical flow) is true gets a divider; set it with
/// SetFlag. A drag is reported from the split as a value transaction:
/// "Transaction" begin at the press, perform per drag step and end at the
/// release, with the pane's index among the split's children (oldest
/// first). The size a drag gives stays on the pane as its modifier under
/// the split's class key until SetSplitSize or ClearSplitSize.
/// Main thread only; one divider drag at a time.
class Split : public Object {
  VANTOR_OBJECT_CLASS(Split, Object, "GLX::Split")
 public:
  /// The divider search, the drag arithmetic and their shared state
  /// (SplitPrivate.h).
  struct Private;

  Split() = default;

  /// Gives pane at least size along the split's axis (nothing across); a
  /// repeated size stores nothing.
  void SetSplitSize(Object& pane, float size);
  /// The smallest size along the axis the pane's modifier gives; 0 without one.
  float GetSplitSize(const Object& pane) const;
  /// Removes the pane's modifier, so the layout gives it its natural size again.
  void ClearSplitSize(Object& pane);

  /// Kinds 0 and 1 search the dividers: 2 and the resize cursor over one, 1
  /// over a float or absolute child, else 0 and the arrow. Other kinds answer 1.
  Core::Return OnMouseOver(Core::MouseOver reason, unsigned char buttons) override;
  /// A primary press over a divider begins the transaction and captures; any
  /// other press is an ordinary object's.
  Core::Return OnMouseClick(unsigned char buttons) override;
  /// During a divider drag, resizes the pane and performs the transaction;
  /// otherwise an ordinary object's drag.
  void OnMouseDrag(const Point& offset) override;
  /// Ends a divider drag's transaction (an ordinary release otherwise) and
  /// forgets the pane.
  void OnMouseRelease() override;

 private:
  /// Whether a press on a divider began the transaction that is still open.
  bool IsDragging();
};

}  // namespace Vantor::GLX
