#pragma once

#include "audio/timestretch/Analysis.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ViewPort.h"

namespace Chrona {

/// The transients of an analysis over a sample display: each one a vertical
/// segment at its position, over its band on a logarithmic axis from 50 Hz
/// (bottom) to 20000 Hz (the view range's height), and a highlight one FFT
/// wide that a Shift-click places on the 128-sample grid. Put it into the
/// content of a view port whose x axis counts samples; its style's layers
/// draw the two graphics it keeps in its bag: the segments (lines) under the
/// empty key, the highlight (triangles) under kHighlightKey. Both are
/// rebuilt at every align. Main thread only.
class TransientsView : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(TransientsView, Vantor::GLX::Object, "Chrona::TransientsView")
 public:
  /// Where the highlight's graphic is kept.
  static constexpr Vantor::Key32 kHighlightKey{0xC17A382Bu};

  /// Retains analysis; the highlight starts far beyond any view.
  explicit TransientsView(const Analysis& analysis);
  ~TransientsView() override;

  float GetHighlightPosition() const noexcept { return highlightPosition; }
  float GetHighlightWidth() const noexcept { return highlightWidth; }
  float GetSnapStep() const noexcept { return snapStep; }
  const Vantor::GLX::ViewPort::View& GetContainingView() const noexcept { return *containingView; }

  /// Applies the style and keeps the view of the enclosing view port.
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  /// Shift and a mouse press move the highlight to the grid step left of
  /// the pointer; everything else goes on bubbling.
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  /// The align function: both graphics, built in the point workspace, then
  /// the renderer's layers.
  static void OnAlign(Vantor::GLX::Core::Object& node, Vantor::Object& layoutData);

 private:
  Vantor::Reference<const Analysis> analysis;
  float highlightWidth = 2048.0f;
  float snapStep = 128.0f;
  Vantor::Reference<Vantor::GLX::ViewPort::View> containingView;
  float highlightPosition = 4294967296.0f;
};

/// A new view of analysis's transients, unretained.
TransientsView* CreateTransientDisplay(const Analysis& analysis);

}  // namespace Chrona
