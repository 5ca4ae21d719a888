#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/NaturalObject.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/widgets/Split.h"

#include <string>

// Panes for split tests, made as an application makes them: a styled object
// whose content gives it its natural size, with the resize flag set.

namespace Vantor::GLX::Testing {

/// One pane, along the split's axis.
struct PaneShape {
  float natural = 0;  ///< the content's length
  bool resizable = false;
  bool fit = false;  ///< stretches into the remaining space
  float lead = 0;    ///< margin at the axis's near end (left or top)
  float trail = 0;   ///< margin at the far end (right or bottom)
  float maximum = kLarge.width;
};

/// A pane for a split along y (or x) made from shape, the newest child of split.
inline Object& AddPane(Split& split, bool y, const PaneShape& shape) {
  Reference<Style> style = MakeStyle();
  PutNumbers(*style, "margin", {shape.lead, shape.lead, shape.trail, shape.trail});
  if (shape.maximum < kLarge.width) PutNumbers(*style, "max", {shape.maximum, shape.maximum});
  Object& pane = *new (Vantor::Heap{}) Object();
  pane.SetStyle(*style);
  auto& content = *new (Vantor::Heap{}) NaturalObject(y ? Size{10, shape.natural} : Size{shape.natural, 10});
  content.SetParent(pane);
  if (shape.resizable) SetFlag(pane, y ? kResizeY : kResizeX, true);
  EnableFlex(pane, shape.fit);
  pane.SetParent(split);
  return pane;
}

/// A float child of split at along..along + length on the axis, across all of it.
inline Object& AddOverlay(Split& split, bool y, float along, float length) {
  auto& overlay = *new (Vantor::Heap{}) NaturalObject(y ? Size{1000, length} : Size{length, 1000});
  overlay.SetAlignment(kPositioningAbsolute, kOrientationNear, kOrientationNear);
  overlay.SetParent(split);
  overlay.SetPosition(y ? Point{0, along} : Point{along, 0});
  return overlay;
}

/// Writes each transaction stage and index that reaches owner as "stage:index ".
inline void LogTransactions(Object& owner, std::string& log) {
  SetDelegate<TransactionMsg>(owner, [&log](Object&, TransactionMsg& msg) {
    log += std::to_string(msg.GetStage()) + ":" + std::to_string(static_cast<int>(msg.GetIndex())) + " ";
    return true;
  });
}

/// An owner that places nothing: its children keep the rectangles a test gives them.
class Holder final : public Object {
 public:
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
};

}  // namespace Vantor::GLX::Testing
