#include "framework/gui/library/CoordinatesImpl.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Vantor::GLX {

namespace {

/// value on the nearest whole multiple of step, halves to the even multiple.
/// Steps that are not positive, and multiples beyond a 32-bit count, leave
/// the value as it is: the bounds applied next still hold it.
float Snap(float value, float step) noexcept {
  const float steps = value / step;
  if (!(step > 0) || !(std::fabs(steps) < 2147483520.0f)) return value;
  return static_cast<float>(static_cast<std::int32_t>(std::nearbyint(steps))) * step;
}

/// At least 0 (a value that is not a number becomes 0), then at most limit.
float Bound(float value, float limit) noexcept { return std::min(value > 0 ? value : 0.0f, limit); }

bool IsNullObject(const Core::Object& object) noexcept {
  return &object == Vantor::Detail::NullInstance<Core::Object>::instance;
}

}  // namespace

AbstractViewImpl::Batch::Batch(AbstractViewImpl& view) noexcept : mView(view) {
  // A listener may drop the last other reference while the batch runs.
  mView.Retain();
  ++mView.mBatchDepth;
}

AbstractViewImpl::Batch::~Batch() {
  if (--mView.mBatchDepth == 0 && mView.mPending) mView.Notify();
  mView.Release();
}

AbstractViewImpl::AbstractViewImpl(bool invertX, bool invertY) noexcept
    : mContent(Vantor::Detail::NullInstance<Core::Object>::instance), mInversion{invertX, invertY} {}

const Size& AbstractViewImpl::GetMaxRange() {
  const Batch batch(*this);
  UpdateRange();
  return mMaxRange;
}

void AbstractViewImpl::SetView(const Point& offset, const Size& range) {
  const Batch batch(*this);
  SetViewRange(range);
  SetOffset(offset);
}

void AbstractViewImpl::SetOffset(const Point& offset) {
  const Batch batch(*this);
  UpdateRange();
  const Point bounded{Bound(Snap(offset.x, mPixelSize.width), mMaxRange.width - mViewRange.width),
                      Bound(Snap(offset.y, mPixelSize.height), mMaxRange.height - mViewRange.height)};
  if (bounded == mOffset) return;
  mOffset = bounded;
  Announce();
}

void AbstractViewImpl::SetContent(GLX::Object& content) { mContent = &content; }

void AbstractViewImpl::UpdateRange() {
  Core::Object& content = *mContent;
  // Without content the range stays what it was: nothing is measured.
  if (IsNullObject(content)) return;
  Core::Object::Internal::Refresh(content);
  // Only styled objects are made content.
  const Size measured = static_cast<GLX::Object&>(content).GetLayoutData().measured_size;
  if (measured == mMaxRange) return;
  const Size oldMax = mMaxRange;
  mMaxRange = measured;
  SetViewRange(RangeForNewMax(oldMax));
  Announce();
}

void AbstractViewImpl::Announce() {
  mPending = true;
  if (mBatchDepth == 0) Notify();
}

void AbstractViewImpl::Notify() {
  // An announcement outside a batch (SetViewSize) needs the same hold.
  const Reference<AbstractViewImpl, false> self(this);
  Core::Object& content = *mContent;
  if (!IsNullObject(content)) content.GetParent().Realign();
  mPending = false;
  Signal<>::Notify();
  mPending = false;
}

void AbstractViewImpl::UpdatePixelScale() noexcept {
  mPixelScale = {mViewSize.width / mViewRange.width, mViewSize.height / mViewRange.height};
  mPixelSize = {1 / mPixelScale.width, 1 / mPixelScale.height};
}

template <bool kZoomable>
void CoordinatesImpl<kZoomable>::SetMinRange(const Size& range) {
  if constexpr (kZoomable) mMinRange = range;
}

template <bool kZoomable>
void CoordinatesImpl<kZoomable>::SetViewRange(const Size& range) {
  const Batch batch(*this);
  UpdateRange();
  Size bounded{std::min(range.width, mMaxRange.width), std::min(range.height, mMaxRange.height)};
  // The upper bound wins over a minimum above the max range.
  if constexpr (kZoomable)
    bounded = {std::min(std::max(range.width, mMinRange.width), mMaxRange.width),
               std::min(std::max(range.height, mMinRange.height), mMaxRange.height)};
  if (bounded == mViewRange) return;
  mViewRange = bounded;
  if constexpr (kZoomable) UpdatePixelScale();
  const Point offset = mOffset;
  SetOffset(offset);
  Announce();
}

template <bool kZoomable>
void CoordinatesImpl<kZoomable>::SetViewSize(const Size& size) {
  const Size kept{size.width != 0 && size.width == size.width ? size.width : mViewSize.width,
                  size.height != 0 && size.height == size.height ? size.height : mViewSize.height};
  if (kept == mViewSize) return;
  mViewSize = kept;
  if constexpr (kZoomable) UpdatePixelScale();
  Announce();
}

template <bool kZoomable>
Size CoordinatesImpl<kZoomable>::RangeForNewMax(const Size& oldMax) const {
  if constexpr (!kZoomable) return mViewRange;
  // The same share of the content stays visible; content that had no
  // extent on an axis shows whole.
  const auto scaled = [](float range, float newMax, float oldMax) {
    return oldMax > 0 ? range * newMax / oldMax : newMax;
  };
  return {scaled(mViewRange.width, mMaxRange.width, oldMax.width),
          scaled(mViewRange.height, mMaxRange.height, oldMax.height)};
}

template class CoordinatesImpl<true>;
template class CoordinatesImpl<false>;

}  // namespace Vantor::GLX
