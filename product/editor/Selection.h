#pragma once

#include "audio/sampler/Group.h"
#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/render/Geometry.h"

namespace Kerf {

class Engine;

/// A fill over the slice display's waveform: the ranges of the groups it
/// holds, as one triangle list its style's "Graphic" layer draws. With gaps
/// it also fills the silent remainder after every enabled slice with an own
/// length. Lives in the sample view's content, so its x axis counts frames;
/// the rectangles are widened to whole pixels of the view at every align.
/// Building them takes the toolkit's point workspace: no allocation once it
/// has grown. Main thread only.
///
///   Kerf::Selection fill(engine, false);
///   fill.Select(group);   // drawn from the next align
class Selection final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Selection, Vantor::GLX::Object, "Kerf::Selection")
 public:
  Selection(const Engine& engine, bool gaps);
  ~Selection() override;

  /// Lets every group go; an overlay without gaps then draws nothing.
  void Clear();
  void Select(const Sampler::Group& group);

  bool HasGaps() const noexcept { return mGaps; }
  bool IsDrawing() const noexcept { return mDrawing; }
  unsigned int GetCount() const noexcept { return mGroups.GetSize(); }
  /// Whether group is the one group selected.
  bool HoldsOnly(const Sampler::Group& group) const noexcept {
    return mGroups.GetSize() == 1 && mGroups[0].Get() == &group;
  }

  /// The rectangles of what the overlay fills, appended to out, for a view
  /// of pixelSize frames per pixel and an overlay height.
  void AddRectangles(Vantor::Array<Vantor::GLX::Point>& out, float pixelSize, float height) const;

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  /// Keeps the view the overlay is in, whose pixel size the fill snaps to.
  void OnAttachWindow() override;

 private:
  void AddRectangles(Vantor::Array<Vantor::GLX::Point>& out, float pixelSize, float height, bool gaps) const;
  template <bool kGaps>
  static void OnAlign(Vantor::GLX::Core::Object& node, Vantor::Object& layoutData);

  const Engine& mEngine;
  const bool mGaps;
  bool mDrawing;
  Vantor::Array<Vantor::Reference<const Sampler::Group>> mGroups;
  Vantor::Reference<Vantor::GLX::ViewPort::View> mView;
  LayoutFn mStandardAlign;
};

}  // namespace Kerf
