#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Grid.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/system/Graphic.h"

namespace Plexa {

/// The view port curves are shown in (envelopes, LFO shapes, step tables):
/// zoomable, content y growing upwards, no view bars. Give it a
/// Display::Content as its content. Main thread only.
class Display : public Vantor::GLX::ViewPort {
  VANTOR_OBJECT_CLASS(Display, Vantor::GLX::ViewPort, "Plexa::Display")
 public:
  class Content;

  Display();
};

/// The base of every curve: an object as wide as its content width (in the
/// curve's own units, milliseconds for an envelope) and one unit high, level
/// 0 at the bottom. Each align inside a real view port rebuilds the curve with
/// OnRefresh and keeps it in the bag under (Graphic, the empty key), where the
/// style's graphic layer draws it; the ruler grid sits under (Grid, the empty
/// key) for the style's grid layer.
class Display::Content : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Content, Vantor::GLX::Object, "Plexa::Display::Content")
 public:
  /// What every unbound value of a content reads: 0.
  static const float kNull;

  Content();
  ~Content() override;

  /// Re-measures only when width changes.
  void SetContentSize(float width);
  float GetContentSize() const noexcept { return mWidth; }
  void SetGridStep(float step);
  Vantor::GLX::Grid& GetGrid() const noexcept { return *mGrid; }
  /// A new content of the same kind bound to the same data, as wide as this
  /// one: the copy of a curve a drag shows under the mouse.
  Vantor::Reference<Content> Clone() const;

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;

 protected:
  virtual Vantor::Reference<Content> OnClone() const = 0;
  /// The curve in content coordinates for view. A content may answer the
  /// graphic it answered before, refilled in place, so that rebuilding at
  /// every zoom step allocates nothing once warmed up.
  virtual Vantor::Reference<Vantor::System::Graphic> OnRefresh(const Vantor::GLX::ViewPort::View& view) = 0;

 private:
  static void Measure(Vantor::GLX::Core::Object& node, Vantor::Object& layoutData);
  static void Align(Vantor::GLX::Core::Object& node, Vantor::Object& layoutData);

  /// The enclosing view port's view as of the last measure; the null view
  /// outside one.
  Vantor::GLX::ViewPort::View* mView;
  float mWidth = 1.0f;
  Vantor::Reference<Vantor::GLX::Grid> mGrid;
};

}  // namespace Plexa
