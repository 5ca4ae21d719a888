#pragma once

#include "framework/core/Function.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "instrument/ui/Display.h"
#include "instrument/ui/SamplerSelection.h"

#include <cstdint>

namespace Sampler {

/// The frame of a view of one modulator (an envelope or LFO) of the
/// focused group: the modulator's curve in a zoomable display above a row
/// of parameter controls that the derived view fills. Dragged away, it
/// shows a copy of its curve under the mouse (the "DragCursor" function in
/// its bag). The owner calls Connect whenever the selection or the shown
/// modulator changes; the view does not listen itself. Main thread.
class ModulatorView : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(ModulatorView, Vantor::GLX::Object, "Sampler::ModulatorView")
 public:
  /// What the drag manager calls for the image that follows the mouse.
  using DragCursorFactory = Vantor::FnOfType<Vantor::Reference<Vantor::GLX::Object>()>;
  static constexpr Vantor::Key32 kDragCursor{"DragCursor"};

  ModulatorView(Selection& selection, Vantor::GLX::Style& style);

  /// Shows modulator index from the next update on.
  void Connect(std::uint8_t index);
  /// A display styled "DragCursor", unclipped throughout, showing a copy of
  /// this view's curve; without a curve, an empty display.
  Vantor::Reference<Vantor::GLX::Object> CreateDragCursor();

  Selection& GetSelection() const noexcept { return *mSelection; }
  Plexa::Display& GetDisplay() const noexcept { return *mDisplay; }
  Vantor::GLX::Object& GetParameters() const noexcept { return *mParameters; }
  std::uint8_t GetIndex() const noexcept { return mIndex; }

 private:
  Vantor::Reference<Selection> mSelection;
  Vantor::Reference<Plexa::Display> mDisplay;
  Vantor::Reference<Vantor::GLX::Object> mParameters;
  std::uint8_t mIndex = 0;
};

}  // namespace Sampler
