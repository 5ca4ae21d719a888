#pragma once

#include "framework/gui/library/ClipFrame.h"
#include "framework/gui/library/WeakObject.h"

namespace Vantor::GLX {

/// A frame that scales its content (its newest child) down to fit its size
/// on its flow axis, to 1/1024 at the least; never up. It measures as its
/// content does, kSmall without children.
class ZoomFit final : public Object {
  VANTOR_OBJECT_CLASS(ZoomFit, Object, "GLX::ZoomFit")
 public:
  ZoomFit() = default;
  ~ZoomFit() override;

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;

  /// The object scaled, or null.
  Object* GetContent() const noexcept { return mContent.Get(); }

 private:
  static void Measure(Core::Object& node, Vantor::Object& layoutData);
  static void Align(Core::Object& node, Vantor::Object& layoutData);

  Detail::WeakObject mContent;
  Detail::LayoutPair mStandard{};
};

/// A new zoom frame.
ZoomFit& CreateZoomFrame();

}  // namespace Vantor::GLX
