#include "framework/gui/library/ScrollTo.h"

#include "framework/core/NullInstance.h"

#include <algorithm>
#include <cmath>

namespace Vantor::GLX {

namespace {

float Along(const Size& size, unsigned int axis) noexcept { return axis ? size.height : size.width; }

}  // namespace

template <class Axis>
const float ViewPort::Private::ScrollTo<Axis>::kLogFloor = std::log2(0.01f);

template <class Axis>
const Key32 ViewPort::Private::ScrollTo<Axis>::kKey{Axis::kAxis ? "y" : "x"};

template <class Axis>
void ViewPort::Private::ScrollTo<Axis>::Create(ViewPort& viewPort, float offset) {
  GLX::Play(viewPort, kKey, *new (Vantor::Heap{}) ScrollTo(viewPort, offset));
}

template <class Axis>
void ViewPort::Private::ScrollTo<Axis>::Stop(ViewPort& viewPort) {
  GLX::Stop(viewPort, kKey);
}

template <class Axis>
ViewPort::Private::ScrollTo<Axis>::ScrollTo(ViewPort& viewPort, float offset)
    : mViewPort(viewPort), mView(viewPort.GetView()), mOffset(kAxis ? &mView->GetOffset().y : &mView->GetOffset().x) {
  const float end = Along(mView->GetMaxRange(), kAxis) - Along(mView->GetViewRange(), kAxis);
  mTarget = std::rint(std::min(std::max(offset, 0.0f), end));
  mCurrent = *mOffset;
}

template <class Axis>
bool ViewPort::Private::ScrollTo<Axis>::OnClock(float seconds) {
  const float pixel = Along(mView->GetPixelSize(), kAxis);
  const bool shown = mViewPort->HasWindow();
  if (std::fabs(mTarget - *mOffset) < pixel || !shown) {
    SetOffset(mTarget);
    return false;
  }
  // 2^(log2(0.01) / (100 dt)): no step at all for a frame of no time.
  const float share = std::min(std::exp2(kLogFloor / (seconds * 100)), 1.0f);
  mCurrent += share * (mTarget - mCurrent);
  SetOffset(std::rint(mCurrent));
  return true;
}

template <class Axis>
void ViewPort::Private::ScrollTo<Axis>::OnSkip() {
  SetOffset(mTarget);
}

template <class Axis>
void ViewPort::Private::ScrollTo<Axis>::SetOffset(float along) {
  const Point& now = mView->GetOffset();
  mView->SetOffset(kAxis ? Point{now.x, along} : Point{along, now.y});
}

template class ViewPort::Private::ScrollTo<Detail::XAxis>;
template class ViewPort::Private::ScrollTo<Detail::YAxis>;

const ViewPort::ScrollFn ViewPort::kScrollTo[2] = {&Private::ScrollTo<Detail::XAxis>::Create,
                                                   &Private::ScrollTo<Detail::YAxis>::Create};
const ViewPort::StopScrollFn ViewPort::kStopScrollTo[2] = {&Private::ScrollTo<Detail::XAxis>::Stop,
                                                           &Private::ScrollTo<Detail::YAxis>::Stop};

}  // namespace Vantor::GLX
