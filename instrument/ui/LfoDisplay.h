#pragma once

#include "audio/network/ParamComponent.h"
#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/gui/tree/Geometry.h"
#include "instrument/ui/Display.h"

namespace Plexa {

namespace Detail {

/// The LFO shape's edge factor B: 2 up to shape 0.5, then growing through
/// the table exponential to about 101 at shape 1 (edges 2 / B wide).
float LfoBend(float shape) noexcept;

/// Appends one cycle of the LFO curve (x 0..1, y 0..1) at shape and phase,
/// a point every 4 pixels up to shape 0.45 and every pixel above, given one
/// pixel's width in content units; the last point lies past x = 1 so the
/// stroke reaches the edge.
void AddLfoCurve(Vantor::Array<Vantor::GLX::Point>& points, float shape, float phase, float pixelWidth);

}  // namespace Detail

/// The curve content of an LFO: one cycle of the waveform that morphs from
/// triangle (shape 0) through sine (0.5) to square (1), shifted by the
/// phase. Bound to the shape and phase parameters of a parameter component
/// (Connect with the shape's index, the phase the one after), it polls them
/// each frame and edits the shape by a vertical drag (128 pixels per unit)
/// or from a context menu ("Triangle", "Sine", "Square"). Create makes it;
/// the script form binds through the property bag. Main thread.
class LfoDisplay : public Display::Content {
  VANTOR_OBJECT_CLASS(LfoDisplay, Display::Content, "Plexa::LfoDisplay")
 public:
  enum ConnectionType : unsigned int {
    kParameterSet = 0,
    kScriptVM = 1,
  };

  /// Line width of the curve in pixels when the style sets none.
  static constexpr float kDefaultLineWidth = 3.0f;
  /// Eighths of a cycle.
  static constexpr float kGridStep = 0.125f;
  /// Drag distance per unit of shape, in pixels.
  static constexpr float kDragPixels = 128.0f;

  /// An unbound display of the form type names; the parameter-set form for
  /// every type without a form of its own.
  static Vantor::Reference<LfoDisplay> Create(ConnectionType type);

  /// Binds shape (first) and phase (first + 1) of component; the base does nothing.
  virtual void Connect(Nodal::Param::Component& component, unsigned int first);
  virtual void Disconnect() = 0;
  /// The form's own part of unbinding.
  virtual void OnDisconnect() = 0;
  /// Opens a shape edit.
  virtual void OnBeginEdit() = 0;
  /// Applies a shape inside the open edit.
  virtual void OnApplyEdit(float shape) = 0;
  virtual void OnEndEdit() = 0;
};

}  // namespace Plexa
