#pragma once

#include "framework/core/WeakReference.h"
#include "framework/gui/library/ViewPort.h"

namespace Vantor::GLX::Detail {

/// One frame of a view port's zoom along one axis (0 x, 1 y): at progress t
/// the offset and the view range lie the share t of the way from where they
/// were when the step was made to the end values, set together. The other
/// axis keeps what the view has; once the view port has gone nothing is set.
class ZoomStep {
 public:
  ZoomStep(ViewPort& viewPort, unsigned int axis, float endOffset, float endRange);

  void operator()(float t) const;

 private:
  Vantor::Detail::WeakReference<Core::Object> mViewPort;
  unsigned int mAxis;
  float mStartOffset;
  float mStartRange;
  float mEndOffset;
  float mEndRange;
};

}  // namespace Vantor::GLX::Detail
