#include "framework/gui/library/ZoomStep.h"

#include "framework/core/NullInstance.h"

namespace Vantor::GLX::Detail {

namespace {

float& Along(Point& point, unsigned int axis) noexcept { return axis ? point.y : point.x; }
float& Along(Size& size, unsigned int axis) noexcept { return axis ? size.height : size.width; }

}  // namespace

ZoomStep::ZoomStep(ViewPort& viewPort, unsigned int axis, float endOffset, float endRange)
    : mViewPort(viewPort), mAxis(axis), mEndOffset(endOffset), mEndRange(endRange) {
  Point offset = viewPort.GetView().GetOffset();
  Size range = viewPort.GetView().GetViewRange();
  mStartOffset = Along(offset, axis);
  mStartRange = Along(range, axis);
}

void ZoomStep::operator()(float t) const {
  Core::Object& port = *mViewPort;
  if (&port == Vantor::Detail::NullInstance<Core::Object>::instance) return;
  ViewPort::View& view = static_cast<ViewPort&>(port).GetView();
  Point offset = view.GetOffset();
  Size range = view.GetViewRange();
  Along(offset, mAxis) = mStartOffset + (mEndOffset - mStartOffset) * t;
  Along(range, mAxis) = mStartRange + (mEndRange - mStartRange) * t;
  view.SetView(offset, range);
}

}  // namespace Vantor::GLX::Detail
