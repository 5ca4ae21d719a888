/*
 * Interpolates one axis of a view between the values read at construction and the given end
 * values, writing both to the view at each call.
 */
#include "framework/gui/library/ZoomStep.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/ObjectHelpers.h"

namespace Vantor::GLX::Detail {

ZoomStep::ZoomStep(ViewPort& viewPort, unsigned int axis, float endOffset, float endRange)
    : mViewPort(viewPort), mAxis(axis), mEndOffset(endOffset), mEndRange(endRange) {
  Point offset = viewPort.GetView().GetOffset();
  Size range = viewPort.GetView().GetViewRange();
  mStartOffset = Detail::OnAxis(offset, axis);
  mStartRange = Detail::OnAxis(range, axis);
}

void ZoomStep::operator()(float t) const {
  Core::Object& port = *mViewPort;
  // Tested before the cast, as the null object is no ViewPort.
  if (&port == Vantor::Detail::NullInstance<Core::Object>::instance) return;
  ViewPort::View& view = static_cast<ViewPort&>(port).GetView();
  Point offset = view.GetOffset();
  Size range = view.GetViewRange();
  // Offset 0 to 40 and range 200 to 100 give 10 and 175 at t = 0.25.
  Detail::OnAxis(offset, mAxis) = mStartOffset + (mEndOffset - mStartOffset) * t;
  Detail::OnAxis(range, mAxis) = mStartRange + (mEndRange - mStartRange) * t;
  view.SetView(offset, range);
}

}  // namespace Vantor::GLX::Detail
