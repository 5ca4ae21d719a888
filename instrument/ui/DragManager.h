#pragma once

#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/Object.h"

namespace Plexa {

/// The in-window drags of the instrument's views. A drop target registers
/// how it shows that something is dragged over it; the manager plays that
/// animation on it while the drag stays over it. Main thread.
class DragManager {
 public:
  /// Makes the animation an object plays while something is dragged over it.
  using Visualisation = Vantor::FnOfType<Vantor::GLX::Animation&()>;

  /// Where an object keeps its visualisation in its property bag.
  static constexpr Vantor::Key32 kDragOverKey{"DragOver"};

  /// Keeps visualisation on object, replacing the one kept before.
  static void SetDragOverVisualisation(Vantor::GLX::Object& object, const Visualisation& visualisation);
  /// What object keeps; the empty function when nothing.
  static Visualisation GetDragOverVisualisation(Vantor::GLX::Object& object);
};

}  // namespace Plexa
